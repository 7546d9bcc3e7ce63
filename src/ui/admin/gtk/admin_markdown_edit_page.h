#pragma once
// The description editor: nine formatting buttons above one multi-line text
// view that fills the screen; save and preview in the title bar. A button
// works on the view's current selection: the page hands the selection to
// the controller first and afterwards shows the cursor where the
// controller put it.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/textview.h>

#include <memory>
#include <vector>

#include "ui/admin/admin_markdown_controller.h"
#include "ui/gtk/page.h"
#include "widgets/buttons.h"
#include "widgets/my_app_bar.h"

namespace vorlix {

class AdminMarkdownEditPage : public Page {
 public:
  explicit AdminMarkdownEditPage(std::shared_ptr<AdminMarkdownController> controller);
  void redraw() override;

  // For tests: the text view and the formatting buttons in their order.
  [[nodiscard]] Gtk::TextView& textView() { return _view; }
  [[nodiscard]] const std::vector<Gtk::Button*>& formatButtons() const { return _buttons; }

 private:
  // The view's text and selection, in characters.
  [[nodiscard]] TextInput viewInput();
  void onFormat(std::size_t index);

  MyAppBar _appBar;
  ButtonIcon _save;
  ButtonIcon _preview;
  Gtk::ScrolledWindow _barScroll;
  Gtk::Box _bar;
  std::vector<Gtk::Button*> _buttons;
  Gtk::Separator _divider;
  Gtk::ScrolledWindow _viewScroll;
  Gtk::TextView _view;
  bool _updating = false;
};

}  // namespace vorlix
