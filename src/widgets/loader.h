#pragma once
// Progress indicators and the loading overlay that covers a busy screen.

#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>
#include <gtkmm/spinner.h>

namespace vorlix {

// A child that can be covered by a translucent light layer with a large
// spinning indicator 20 pixels below its top while the screen is busy. The
// layer also takes the clicks, so nothing is pressed twice meanwhile.
class LoaderBox : public Gtk::Overlay {
 public:
  LoaderBox();
  explicit LoaderBox(Gtk::Widget& child);

  void setBusy(bool busy);
  [[nodiscard]] bool isBusy() const { return _busy; }

 private:
  Gtk::EventBox _layer;
  Gtk::Spinner _spinner;
  bool _busy = false;
};

struct Widgets {
  static constexpr int kLoaderSize = 25;
  static constexpr int kLoaderLargeSize = 40;

  // The child in a (managed) LoaderBox, busy or not.
  static LoaderBox* loaderBox(Gtk::Widget& child, bool busy);
  // Running spinning indicators (managed) of 25 and 40 pixels.
  static Gtk::Spinner* loader();
  static Gtk::Spinner* loaderLarge();
};

}  // namespace vorlix
