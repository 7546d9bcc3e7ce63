#pragma once
// Reports the size of its child after layout whenever it differs from the
// size reported last.

#include <gtkmm/box.h>

#include <functional>

namespace vorlix {

class MeasureSize : public Gtk::Box {
 public:
  using OnChange = std::function<void(int width, int height)>;
  MeasureSize(Gtk::Widget& child, OnChange onChange);

 private:
  OnChange _onChange;
  int _width = -1;
  int _height = -1;
};

}  // namespace vorlix
