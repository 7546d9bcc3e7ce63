#pragma once
// The information card above a ballot or a result: the title, the short
// description (when there is one) and, when there is a description, a
// right-aligned "Details" that hands title and description to onDetails
// (the screen opens its view of them).

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

#include "widgets/card_widget.h"

namespace vorlix {

class InfoWidget : public CardWidget {
 public:
  static constexpr const char* kDetails = "Details";
  using OnDetails = std::function<void(const std::string& title, const std::string& description)>;

  InfoWidget(const std::string& description, const std::string& shortDescription,
             const std::string& title, OnDetails onDetails);

  void set(const std::string& description, const std::string& shortDescription,
           const std::string& title);

 private:
  OnDetails _onDetails;
  std::string _title;
  std::string _description;
  Gtk::Box _column;
  Gtk::Label _shortDescription;
  Gtk::Button _details;
};

// A managed card, as pages put it above their content.
InfoWidget* infoWidget(const std::string& description, const std::string& shortDescription,
                       const std::string& title, InfoWidget::OnDetails onDetails);

}  // namespace vorlix
