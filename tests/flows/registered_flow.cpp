/*
 * Brings a fresh wallet to a registered state before each test: it is unlocked and opened,
 * connected to the first listed server, and then registered by a manual submission of the
 * registrant's id and code. demoEvent finds a demo event's entry by its name.
 */
#include "registered_flow.h"

#include <stdexcept>

#include "async/run_sync.h"
#include "objects/voting_server.h"
#include "ui/server_user_manager/server_user_manager_controller.h"
#include "ui/voting_server/server_url_controller.h"

namespace vorlix::test {

void RegisteredFlowTest::SetUp() {
  LocalServerFlowTest::SetUp();
  wallet = makeUnlockedWallet("Anna", "pw");
  openWallet(wallet);
  auto servers = ServerUrlController::create();
  runSync(servers->initController());
  // A fatal failure in SetUp keeps the test body from running.
  ASSERT_FALSE(servers->servers.empty());
  runSync(servers->checkServer(servers->servers.front()));
  server = mc->server;
  ASSERT_NE(server, nullptr);
  auto registration = ServerUserManagerController::create();
  // Virtual, so a subclass can register another demo participant.
  const auto& participant = registrant();
  registration->participantIdController.setText(participant["participantId"]);
  registration->verificationCodeController.setText(participant["verificationCode"]);
  runSync(registration->onManualRegistration());
  ASSERT_TRUE(registration->registered);
}

const nlohmann::json& RegisteredFlowTest::demoEvent(const std::string& name) const {
  for (const auto& entry : local->demo()["events"]) {
    if (entry["name"] == name) return entry;
  }
  // With no match it throws, which fails the test and names the event.
  throw std::runtime_error("no demo event " + name);
}

}  // namespace vorlix::test
