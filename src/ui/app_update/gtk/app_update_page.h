#pragma once
// The update screen ("App Info"): package name, installed revision and app
// directory; the published revision and its download address; "Check for
// updates".

#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <memory>

#include "ui/app_update/app_update_controller.h"
#include "ui/gtk/page.h"
#include "widgets/buttons.h"
#include "widgets/my_app_bar.h"
#include "widgets/scroll_body.h"
#include "widgets/text_label.h"

namespace vorlix {

// A caption with a value below it in which web and e-mail addresses are
// links that open in the system's browser; "Not set" for an empty value.
class LinkedValueRow : public Gtk::Box {
 public:
  LinkedValueRow(const std::string& caption, std::function<void(const std::string&)> onLink);
  void setValue(const std::string& value);

 private:
  Gtk::Label _caption;
  Gtk::Label _value;
  std::string _shown;
  std::function<void(const std::string&)> _onLink;
};

class AppUpdatePage : public Page {
 public:
  explicit AppUpdatePage(std::shared_ptr<AppUpdateController> controller);
  void redraw() override;

 private:
  void openLink(const std::string& url);

  MyAppBar _appBar;
  ScrollBody _body;
  LinkedValueRow _packageName;
  LinkedValueRow _installed;
  LinkedValueRow _appDirectory;
  Gtk::Separator _divider1;
  LinkedValueRow _available;
  LinkedValueRow _appUrl;
  Gtk::Separator _divider2;
  ButtonMain _check;
  Gtk::Separator _divider3;
};

}  // namespace vorlix
