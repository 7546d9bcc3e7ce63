#pragma once
// The information screen ("Device Info"): one card "Client Info" with the
// operating-system flags and the package data.

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <memory>

#include "ui/gtk/page.h"
#include "ui/info/info_page_controller.h"
#include "widgets/card_widget.h"
#include "widgets/my_app_bar.h"
#include "widgets/scroll_body.h"

namespace vorlix {

class InfoPage : public Page {
 public:
  explicit InfoPage(std::shared_ptr<InfoPageController> controller);
  void redraw() override;

 private:
  MyAppBar _appBar;
  ScrollBody _body;
  CardWidget _card;
  Gtk::Box _rows;
};

}  // namespace vorlix
