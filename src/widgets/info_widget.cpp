/*
 * Fills a card with a column holding the trimmed short description and a "Details" button. set can
 * run again at any time: it stores the title and description that the button's handler reads when
 * clicked, and hides each part that has nothing to show.
 */
#include "widgets/info_widget.h"

#include <atkmm/object.h>

#include "utils/s_utils.h"
#include "widgets/wrapped_label.h"
#include "widgets/selectable_text.h"

namespace vorlix {

InfoWidget::InfoWidget(const std::string& description, const std::string& shortDescription,
                       const std::string& title, OnDetails onDetails)
    : CardWidget(title), _onDetails(std::move(onDetails)), _column(Gtk::ORIENTATION_VERTICAL, 6) {
  wrapText(_shortDescription);
  makeSelectableText(_shortDescription);
  // Keeps the selectable short description out of the Tab order.
  _shortDescription.set_can_focus(false);
  _details.set_label(kDetails);
  _details.set_relief(Gtk::RELIEF_NONE);
  _details.set_halign(Gtk::ALIGN_END);
  _details.get_style_context()->add_class("button-icon");
  _details.get_accessible()->set_name(kDetails);
  // Title and description are read when the button is clicked, not when it is connected, so a
  // later set changes what is handed over. Without onDetails the click does nothing.
  _details.signal_clicked().connect([this] {
    if (_onDetails) _onDetails(_title, _description);
  });
  _column.pack_start(_shortDescription, Gtk::PACK_SHRINK);
  _column.pack_start(_details, Gtk::PACK_SHRINK);
  // Both parts start unaffected by a parent's show_all, so the visibility set() gives them holds.
  _shortDescription.set_no_show_all(true);
  _details.set_no_show_all(true);
  setChild(_column);
  set(description, shortDescription, title);
}

void InfoWidget::set(const std::string& description, const std::string& shortDescription,
                     const std::string& title) {
  _title = title;
  _description = description;
  setTitle(title);
  // Text made only of whitespace counts as empty after trimming and hides the label.
  const std::string shortText = SUtils::trim(shortDescription);
  _shortDescription.set_text(shortText);
  _shortDescription.set_visible(!shortText.empty());
  // Visibility depends on the full description, not the short one: a card with only a short
  // description has no button.
  _details.set_visible(!description.empty());
}

InfoWidget* infoWidget(const std::string& description, const std::string& shortDescription,
                       const std::string& title, InfoWidget::OnDetails onDetails) {
  // Made with make_managed, so the container it is added to deletes it.
  return Gtk::make_managed<InfoWidget>(description, shortDescription, title, std::move(onDetails));
}

}  // namespace vorlix
