#pragma once
// The information card above a ballot or a result: the title, the short
// description (when there is one) and, when there is a description, a
// right-aligned "Details" that opens it in the Markdown view.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string>

#include "widgets/card_widget.h"

namespace vorlix {

class InfoWidget : public CardWidget {
 public:
  static constexpr const char* kDetails = "Details";

  InfoWidget(const std::string& description, const std::string& shortDescription,
             const std::string& title);

  void set(const std::string& description, const std::string& shortDescription,
           const std::string& title);

 private:
  // Opens the Markdown view above the screen this card is on.
  void openDetails();

  std::string _title;
  std::string _description;
  Gtk::Box _column;
  Gtk::Label _shortDescription;
  Gtk::Button _details;
};

// A managed card, as pages put it above their content.
InfoWidget* infoWidget(const std::string& description, const std::string& shortDescription,
                       const std::string& title);

}  // namespace vorlix
