#pragma once
// Code generation: the event card, the count field and, in the footer, the
// refusal of the last request, the progress of a generation in several
// requests and "Codes erzeugen".

#include <gtkmm/image.h>
#include <gtkmm/progressbar.h>

#include <memory>

#include "ui/admin/admin_event_lots_reg_controller.h"
#include "ui/admin/gtk/admin_form_widgets.h"
#include "ui/gtk/page.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/page_frame.h"

namespace vorlix {

class AdminEventLotsRegPage : public Page {
 public:
  explicit AdminEventLotsRegPage(std::shared_ptr<AdminEventLotsRegController> controller);
  void redraw() override;

 private:
  void submit();

  PageFrame _frame;
  CardWidget _eventCard;
  Gtk::Image _eventIcon;
  ListTile* _eventTile = nullptr;
  CardWidget _countCard;
  Gtk::Image _countIcon;
  TableTextField _count;
  Gtk::ProgressBar _progress;
  SubmitButton _submit;
};

}  // namespace vorlix
