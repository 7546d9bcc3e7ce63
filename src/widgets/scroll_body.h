#pragma once
// A vertically scrolling column with an always-visible scroll bar. The
// scroll position is kept per key for the run, so a screen built again
// opens where the person left it.

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <string>

namespace vorlix {

class ScrollBody : public Gtk::ScrolledWindow {
 public:
  // An empty key remembers nothing.
  explicit ScrollBody(std::string key = "", int spacing = 0);

  // The column to put the children in.
  [[nodiscard]] Gtk::Box& content() { return _content; }

  // The remembered position of a key (0 when none).
  [[nodiscard]] static double rememberedPosition(const std::string& key);

 private:
  void onValueChanged();
  void onRangeChanged();

  std::string _key;
  Gtk::Box _content;
  double _restoreTo = 0;
  bool _restoring = false;
  bool _settingValue = false;
};

}  // namespace vorlix
