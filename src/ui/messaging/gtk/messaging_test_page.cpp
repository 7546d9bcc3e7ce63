/*
 * Draws the messaging test screen from its controller. The constructor builds a fixed column
 * inside a scrolling body: status rows, a connect button, a caption and a traffic label. Each
 * redraw refills their values from the controller, and the button runs the controller's connect as
 * screen work.
 */
#include "ui/messaging/gtk/messaging_test_page.h"

#include "ui/gtk/page_registry.h"
#include "widgets/selectable_text.h"

namespace vorlix {
namespace {

// Registration runs during static initialisation and links this page to its controller class.
[[maybe_unused]] const bool registered =
    registerScreen<MessagingTestPage, MessagingTestController>();

}  // namespace

MessagingTestPage::MessagingTestPage(std::shared_ptr<MessagingTestController> controller)
    : Page(std::move(controller)),
      _appBar(MessagingTestController::kTitle, false, [this] { goBack(); }),
      _body("messaging_test"),
      _state("Status", ""),
      _endpoint("Adresse", ""),
      _close("Letzte Trennung", ""),
      _connect("Verbinden") {
  pack_start(_appBar, Gtk::PACK_SHRINK);
  pack_start(_body, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Box& column = _body.content();
  column.set_margin_start(20);
  column.set_margin_end(20);
  column.set_margin_top(20);
  column.set_margin_bottom(20);
  _trafficCaption.set_text("Letzte Stanzas");
  _trafficCaption.set_xalign(0);
  _trafficCaption.get_style_context()->add_class("text-label-caption");
  _trafficCaption.set_margin_top(20);
  _traffic.set_xalign(0);
  makeSelectableText(_traffic);
  _traffic.set_line_wrap(true);
  _traffic.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  _traffic.get_style_context()->add_class("monospace");
  for (Gtk::Widget* row : std::initializer_list<Gtk::Widget*>{
           &_state, &_endpoint, &_close, &_connect, &_trafficCaption, &_traffic}) {
    column.pack_start(*row, Gtk::PACK_SHRINK);
  }
  show_all_children();
}

void MessagingTestPage::redraw() {
  auto* c = controllerAs<MessagingTestController>();
  if (!c) return;
  _state.setValue(c->stateText());
  _endpoint.setValue(c->endpoint());
  _close.setValue(c->closeText());
  // The handler looks the controller up again at click time, so a click after the controller is
  // gone does nothing.
  _connect.update(c->canConnect(), false, [this] {
    if (auto* controller = controllerAs<MessagingTestController>())
      controller->run(controller->connect());
  });
  std::string lines;
  for (const std::string& line : c->trafficLines()) {
    if (!lines.empty()) lines += "\n";
    lines += line;
  }
  // The lines are joined by newlines with no trailing one. With no traffic the label shows a dash
  // instead of staying empty.
  _traffic.set_text(lines.empty() ? "–" : lines);
}

}  // namespace vorlix
