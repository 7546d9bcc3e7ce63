#pragma once
// The server screen: the access-code card and the card listing the servers
// to connect to (and, when the directory failed, why and a way to ask it
// again), with the error panel below and the loading cover while a
// server is asked.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>

#include "ui/gtk/page.h"
#include "ui/voting_server/server_url_controller.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/empty_state.h"
#include "widgets/page_frame.h"
#include "widgets/text_field_widget.h"

namespace vorlix {

class VotingServerPage : public Page {
 public:
  explicit VotingServerPage(std::shared_ptr<ServerUrlController> controller);
  void redraw() override;

 private:
  void rebuildServerRows(const ServerUrlController& controller);
  void connect(const std::shared_ptr<VotingServer>& server);

  PageFrame _frame;
  CardWidget _codeCard;
  Gtk::Box _codeColumn;
  Gtk::Label _codeText;
  TextFieldWidget _accessCode;
  SubmitButton _continue;
  CardWidget _serverCard;
  Gtk::Box _serverColumn;
  Gtk::Label _serverText;
  Gtk::Box _serverRows;
  EmptyState _listFailure;
  std::string _rowsSignature;
};

}  // namespace vorlix
