#pragma once
// The event text editor: the group, the general data (name, date, short
// description) and the rendered description with its editor; the submit
// button and the error of the last exchange in the footer.

#include <gtkmm/box.h>
#include <gtkmm/frame.h>
#include <gtkmm/image.h>

#include <memory>
#include <string>

#include "ui/admin/admin_event_edit_text_controller.h"
#include "ui/admin/gtk/admin_form_widgets.h"
#include "ui/gtk/page.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/markdown_html_view.h"
#include "widgets/page_frame.h"
#include "widgets/text_field_widget.h"

namespace vorlix {

class AdminEventEditTextPage : public Page {
 public:
  explicit AdminEventEditTextPage(std::shared_ptr<AdminEventEditTextController> controller);
  void redraw() override;

 private:
  template <class Action>
  void runOnScreen(Action action);

  PageFrame _frame;
  ButtonIcon _refresh;

  CardWidget _groupCard;
  Gtk::Image _groupIcon;
  ListTile* _groupTile = nullptr;
  std::unique_ptr<ReadOnlyMark> _groupMark;

  CardWidget _generalCard;
  Gtk::Box _generalColumn;
  TextFieldWidget _name;
  Gtk::Box _dateRow;
  TextFieldWidget _date;
  ButtonIcon _dateEdit;
  TextFieldWidget _shortDescription;

  CardWidget _descriptionCard;
  ButtonIcon _descriptionAction;
  Gtk::Frame _descriptionFrame;
  MarkdownHtmlView _description;
  std::string _shownDescription;
  bool _descriptionShown = false;

  SubmitButton _submit;
};

}  // namespace vorlix
