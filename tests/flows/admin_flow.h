#pragma once
// Administration against the local server with its demo data: a wallet
// registered as the demo's administrator of the group "verein", the
// administered-event list opened from the home screen, and events and
// votings of the test's own made on the server.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "registered_flow.h"
#include "ui/admin/admin_event_controller.h"
#include "ui/admin/admin_event_list_controller.h"

namespace vorlix::test {

class AdminFlow : public RegisteredFlowTest {
 public:
  // Opens the list through the home screen's "organisieren" card and waits
  // for its first load.
  std::shared_ptr<AdminEventListController> openList();
  // Waits until the screen is no longer busy.
  void settle(const ServerResponse& response);
  // Defines an event in the group with votings of those titles; its id.
  std::string defineEvent(const std::string& groupId, const std::string& name,
                          const std::vector<std::string>& votingTitles);
  // Sends a signed administration message as the wallet's account.
  ServerResponse sendSigned(Map message);
  // Opens the overview of the listed event and waits for its details.
  std::shared_ptr<AdminEventController> openEvent(const std::string& eventId);

  std::shared_ptr<AdminEventListController> list;

 protected:
  [[nodiscard]] const nlohmann::json& registrant() const override { return local->demo()["admin"]; }
};

}  // namespace vorlix::test
