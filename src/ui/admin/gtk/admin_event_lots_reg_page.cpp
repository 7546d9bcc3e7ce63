/*
 * Builds the code-generation screen for an AdminEventLotsRegController: the event card, a card
 * with the count field, and a footer with a progress bar and the submit button. Typing goes to the
 * controller's onCount, Enter goes to onEnter, and the submit button runs onCodesRequest. redraw,
 * called once at the end of the constructor, copies all state from the controller, including when
 * the field is editable and when the progress bar shows.
 */
#include "ui/admin/gtk/admin_event_lots_reg_page.h"

#include <atkmm/object.h>

#include "ui/gtk/page_registry.h"

namespace vorlix {
namespace {

// Evaluated during static initialization; the bool only keeps the result.
[[maybe_unused]] const bool registered =
    registerScreen<AdminEventLotsRegPage, AdminEventLotsRegController>();

using C = AdminEventLotsRegController;

}  // namespace

AdminEventLotsRegPage::AdminEventLotsRegPage(
    std::shared_ptr<AdminEventLotsRegController> controller)
    : Page(controller),
      _frame(*this, {.title = C::kTitle,
                     .onBack = [this] { goBack(); },
                     .spacing = 8,
                     .error = PageFrameOptions::ErrorPlace::footer,
                     .footer = true}),
      _count(C::kCount, C::kCountMaxLength, true) {
  Gtk::Box& content = _frame.content();
  _eventIcon.set_from_icon_name("x-office-calendar-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  _eventTile = CardWidget::listTileTitle(controller->eventName(), "", &_eventIcon, nullptr, true);
  _eventCard.setTitleWidget(*_eventTile);
  content.pack_start(_eventCard, Gtk::PACK_SHRINK);

  _countIcon.set_from_icon_name("view-list-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  _countCard.setTitleWidget(*CardWidget::listTileTitle(C::kCardTitle, "", &_countIcon));
  _count.onChanged = [this](const TextInput& value) {
    if (auto* screen = controllerAs<C>()) screen->onCount(value);
  };
  _count.onSubmitted = [this] {
    if (auto* screen = controllerAs<C>()) screen->onEnter();
  };
  _countCard.setChild(_count);
  content.pack_start(_countCard, Gtk::PACK_SHRINK);

  _progress.set_show_text(true);
  _progress.get_accessible()->set_name("Fortschritt");
  // Kept out of the show_all below, so the bar stays hidden until redraw finds progress to show.
  _progress.set_no_show_all(true);
  _frame.footer().pack_start(_progress, Gtk::PACK_SHRINK);
  _frame.footer().pack_start(_submit, Gtk::PACK_SHRINK);
  show_all();
  redraw();
}

void AdminEventLotsRegPage::submit() {
  if (auto* screen = controllerAs<C>()) screen->run(screen->onCodesRequest());
}

void AdminEventLotsRegPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  showResponse(_frame, screen->response);
  _eventTile->setTitle(screen->eventName());
  _eventTile->setSubtitle(screen->eventDate() + "\n" + screen->createdLine());
  // The field is editable only while the event is administrable and no request is running.
  _count.update(screen->countField, screen->administrable() && !screen->response.isBusy);
  const bool progress = screen->showProgress();
  _progress.set_visible(progress);
  // Fraction and text are set only while the bar is visible.
  if (progress) {
    _progress.set_fraction(screen->progressFraction());
    _progress.set_text(screen->progressText());
  }
  _submit.update(screen->allowRequest(), screen->response.isBusy, [this] { submit(); }, C::kSubmit);
  _submit.get_accessible()->set_name(C::kSubmit);
}

}  // namespace vorlix
