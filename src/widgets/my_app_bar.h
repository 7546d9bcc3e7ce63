#pragma once
// The title bar of every screen: 56 pixels high, the title and the screen's
// actions; on the start page the application logo leads, elsewhere a back
// button.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

namespace vorlix {

class MyAppBar : public Gtk::Box {
 public:
  static constexpr int kHeight = 56;

  // onBack runs when the back button is pressed (not on the start page).
  MyAppBar(const std::string& title, bool isStartPage, std::function<void()> onBack = {});

  void setTitle(const std::string& title);
  // Adds an action at the right end, after the earlier ones.
  void addAction(Gtk::Widget& action);

 private:
  Gtk::Image _logo;
  Gtk::Button _back;
  Gtk::Label _title;
  Gtk::Box _actions;
  std::function<void()> _onBack;
};

}  // namespace vorlix
