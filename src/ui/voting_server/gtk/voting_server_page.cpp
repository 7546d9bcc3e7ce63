/*
 * Builds the GTK server page from fixed widgets at construction and refreshes it from the
 * ServerUrlController in redraw. The access-code card writes its text into the controller, but its
 * button stays disabled. The server card's rows are rebuilt only when the urls, titles or
 * communities of the list change, which a signature string tracks. A click on a row or on the
 * retry panel hands a task to the controller. The controller then fills servers, listFailure and
 * response, and redraw shows them.
 */
#include "ui/voting_server/gtk/voting_server_page.h"

#include <atkmm/object.h>
#include <gtkmm/image.h>
#include <gtkmm/separator.h>

#include "ui/gtk/page_registry.h"
#include "widgets/wrapped_label.h"

namespace vorlix {
namespace {

// The call runs while this variable is initialised, tying the page type to its controller type in
// the page registry.
[[maybe_unused]] const bool registered = registerScreen<VotingServerPage, ServerUrlController>();

TextFieldOptions accessCodeField() {
  TextFieldOptions options;
  options.label = ServerUrlController::kAccessCodeLabel;
  // The label text also serves as the hint shown in the empty field.
  options.hint = ServerUrlController::kAccessCodeLabel;
  return options;
}

}  // namespace

VotingServerPage::VotingServerPage(std::shared_ptr<ServerUrlController> controller)
    : Page(controller),
      _frame(*this, {.title = ServerUrlController::kTitle,
                     .onBack = [this] { goBack(); },
                     .scrollKey = "voting_server"}),
      _codeColumn(Gtk::ORIENTATION_VERTICAL, 12),
      _codeText(ServerUrlController::kAccessCodeText),
      _accessCode(accessCodeField()),
      _continue(ServerUrlController::kContinue),
      _serverColumn(Gtk::ORIENTATION_VERTICAL, 12),
      _serverText(ServerUrlController::kChooseServer),
      _serverRows(Gtk::ORIENTATION_VERTICAL, 0),
      _listFailure([this] {
        // The click is ignored when no ServerUrlController can be reached.
        if (auto* screen = controllerAs<ServerUrlController>()) screen->run(screen->retryList());
      }) {
  auto& content = _frame.content();

  // The access code has no action yet: the field takes text, "Weiter" stays
  // disabled and Enter does nothing.
  wrapText(_codeText);
  // Every edit is written back into the controller, so the update in redraw hands the same text
  // back to the field.
  _accessCode.onChanged = [this](const TextInput& value) {
    if (auto* screen = controllerAs<ServerUrlController>()) screen->accessCodeController = value;
  };
  _continue.update(false, false, {});
  _continue.get_accessible()->set_name(ServerUrlController::kContinue);
  _continue.set_margin_top(8);
  _codeColumn.pack_start(_codeText, Gtk::PACK_SHRINK);
  _codeColumn.pack_start(_accessCode, Gtk::PACK_SHRINK);
  _codeColumn.pack_start(_continue, Gtk::PACK_SHRINK);
  _codeCard.setChild(_codeColumn);
  content.pack_start(_codeCard, Gtk::PACK_SHRINK);

  wrapText(_serverText);
  _serverColumn.pack_start(_serverText, Gtk::PACK_SHRINK);
  _serverColumn.pack_start(_serverRows, Gtk::PACK_SHRINK);
  _serverCard.setChild(_serverColumn);
  content.pack_start(_serverCard, Gtk::PACK_SHRINK);
  content.pack_start(_listFailure, Gtk::PACK_SHRINK);
  show_all();
}

void VotingServerPage::redraw() {
  auto* screen = controllerAs<ServerUrlController>();
  if (!screen) return;
  // Pushing the controller's input into the field lets a wipe done in the controller clear the
  // field as well.
  _accessCode.update(screen->accessCodeController);
  rebuildServerRows(*screen);
  _listFailure.update(screen->listFailure);
  showResponse(_frame, screen->response);
}

void VotingServerPage::rebuildServerRows(const ServerUrlController& controller) {
  // The signature joins url, title and community of every server in list order, with separator
  // characters between fields and entries. An unchanged signature means the rows on screen already
  // show this list, so they are kept.
  std::string drawn;
  for (const auto& server : controller.servers) {
    drawn += server->url + '\x1f' + ServerUrlController::entryTitle(*server) + '\x1f' +
             server->community + '\x1e';
  }
  if (drawn == _rowsSignature) return;
  _rowsSignature = std::move(drawn);
  // The old rows and separators are removed and freed before the new ones are packed.
  for (Gtk::Widget* child : _serverRows.get_children()) {
    _serverRows.remove(*child);
    delete child;
  }
  for (const auto& server : controller.servers) {
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("insert-link-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    const std::string title = ServerUrlController::entryTitle(*server);
    // The callback holds its own shared pointer to the server, so the entry lives as long as the
    // row does.
    auto* row = CardWidget::listTileTitle(title, server->community, icon, nullptr, false,
                                          [this, server] { connect(server); });
    row->get_accessible()->set_name(server->name);
    // The community is added on a second line only when it is not empty.
    row->get_accessible()->set_description(title + (server->community.empty() ? "" : "\n") +
                                           server->community);
    _serverRows.pack_start(*row, Gtk::PACK_SHRINK);
    // Every row is followed by a separator, the last one too.
    _serverRows.pack_start(*Gtk::manage(new Gtk::Separator(Gtk::ORIENTATION_HORIZONTAL)),
                           Gtk::PACK_SHRINK);
  }
  _serverRows.show_all();
}

void VotingServerPage::connect(const std::shared_ptr<VotingServer>& server) {
  // The page only forwards the click; the controller runs the check and its busy guard.
  if (auto* screen = controllerAs<ServerUrlController>()) screen->run(screen->checkServer(server));
}

}  // namespace vorlix
