#pragma once
// The "Messaging Test" screen: the channel's state, address and last close,
// the last stanzas in and out, and a button to connect.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>

#include "ui/gtk/page.h"
#include "ui/messaging/messaging_test_controller.h"
#include "widgets/buttons.h"
#include "widgets/my_app_bar.h"
#include "widgets/scroll_body.h"
#include "widgets/text_label.h"

namespace vorlix {

class MessagingTestPage : public Page {
 public:
  explicit MessagingTestPage(std::shared_ptr<MessagingTestController> controller);
  void redraw() override;

 private:
  MyAppBar _appBar;
  ScrollBody _body;
  TextLabel _state;
  TextLabel _endpoint;
  TextLabel _close;
  SubmitButton _connect;
  Gtk::Label _trafficCaption;
  Gtk::Label _traffic;
};

}  // namespace vorlix
