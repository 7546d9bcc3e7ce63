/*
 * Builds spinning indicators and LoaderBox, an overlay whose cover layer and top-centred spinner
 * appear only while setBusy(true) is in force. The Widgets factories return managed widgets, which
 * belong to the GTK container they are packed into.
 */
#include "widgets/loader.h"

namespace vorlix {
namespace {

Gtk::Spinner* spinner(int size) {
  auto* indicator = Gtk::make_managed<Gtk::Spinner>();
  indicator->set_size_request(size, size);
  indicator->get_style_context()->add_class("vorlix-loader");
  indicator->start();
  return indicator;
}

}  // namespace

LoaderBox::LoaderBox() {
  _layer.get_style_context()->add_class("loader-layer");
  _layer.set_halign(Gtk::ALIGN_FILL);
  _layer.set_valign(Gtk::ALIGN_FILL);
  // no_show_all keeps show_all on a parent from revealing the cover; only setBusy shows it.
  _layer.set_no_show_all(true);
  _spinner.set_size_request(50, 50);
  _spinner.set_halign(Gtk::ALIGN_CENTER);
  _spinner.set_valign(Gtk::ALIGN_START);
  _spinner.set_margin_top(20);
  _spinner.get_style_context()->add_class("vorlix-loader");
  _spinner.set_no_show_all(true);
  add_overlay(_layer);
  add_overlay(_spinner);
}

LoaderBox::LoaderBox(Gtk::Widget& child) : LoaderBox() { add(child); }

void LoaderBox::setBusy(bool busy) {
  // Repeated calls with the same state do nothing, so start and stop always pair up.
  if (busy == _busy) return;
  _busy = busy;
  if (busy) {
    _layer.show();
    _spinner.show();
    _spinner.start();
  } else {
    _spinner.stop();
    _spinner.hide();
    _layer.hide();
  }
}

LoaderBox* Widgets::loaderBox(Gtk::Widget& child, bool busy) {
  auto* box = Gtk::make_managed<LoaderBox>(child);
  box->setBusy(busy);
  return box;
}

Gtk::Spinner* Widgets::loader() { return spinner(kLoaderSize); }
Gtk::Spinner* Widgets::loaderLarge() { return spinner(kLoaderLargeSize); }

}  // namespace vorlix
