#pragma once
// The votings of one event: the open ones to answer and the ended ones to
// read the results of.

#include <memory>
#include <string>

#include "objects/account.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "ui/screen_controller.h"

namespace vorlix {

class VotingListController : public Screen<VotingListController> {
 public:
  // The participant's event account; none when the event was entered without one.
  std::shared_ptr<Account> account;
  std::shared_ptr<VotingServer> server;
  VotingEvent event;
  bool previewOnly = false;

  // The list of the event on the server, answered as account (or by nobody).
  static std::shared_ptr<VotingListController> create(std::shared_ptr<Account> account,
                                                      std::shared_ptr<VotingServer> server,
                                                      VotingEvent event,
                                                      bool previewOnly = false);

  // "[Vorschau] " in preview mode, else "".
  [[nodiscard]] std::string titlePrefix() const;
};

}  // namespace vorlix
