#pragma once
// The event settings editor: the estimated turnout and two panels of rules
// (participant ids, participation codes), each with "Werte zurücksetzen";
// the submit button and the error of the last exchange in the footer.

#include <gtkmm/box.h>
#include <gtkmm/expander.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <array>
#include <memory>
#include <vector>

#include "ui/admin/admin_event_edit_settings_controller.h"
#include "ui/admin/gtk/admin_form_widgets.h"
#include "ui/gtk/page.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/page_frame.h"

namespace vorlix {

class AdminEventEditSettingsPage : public Page {
 public:
  explicit AdminEventEditSettingsPage(
      std::shared_ptr<AdminEventEditSettingsController> controller);
  void redraw() override;

 private:
  using Field = AdminEventEditSettingsController::Field;
  struct Panel {
    Gtk::Expander expander;
    Gtk::Box header{Gtk::ORIENTATION_HORIZONTAL, 8};
    Gtk::Image icon;
    Gtk::Label title;
    Gtk::Box column{Gtk::ORIENTATION_VERTICAL, 8};
    ButtonSub reset;
    AdminEventEditSettingsPage* page = nullptr;
    std::size_t index = 0;
  };
  // A click or the keyboard on a panel's header asks the controller; the
  // redraw then opens or closes the panel.
  static void onPanelActivate(GtkExpander* expander, gpointer data);
  TableTextField& addField(Gtk::Box& column, Field field, const char* label, bool bold = false);
  void buildPanel(Panel& panel, std::size_t index, const char* title,
                  std::array<std::pair<Field, const char*>, 3> rows);

  PageFrame _frame;
  ButtonIcon _refresh;
  CardWidget _eventCard;
  Gtk::Image _eventIcon;
  ListTile* _eventTile = nullptr;
  std::unique_ptr<ReadOnlyMark> _eventMark;
  CardWidget _turnoutCard;
  std::vector<std::pair<Field, std::unique_ptr<TableTextField>>> _fields;
  std::array<Panel, 2> _panels;
  SubmitButton _submit;
};

}  // namespace vorlix
