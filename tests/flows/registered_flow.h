#pragma once
// A wallet against the local server with its demo data: unlocked, connected
// to the listed server and registered by hand with the first demo
// participant, as a person does before taking part in an event.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flow_fixture.h"
#include "objects/wallet.h"

namespace vorlix::test {

class RegisteredFlowTest : public LocalServerFlowTest {
 public:
  RegisteredFlowTest() : LocalServerFlowTest(true) {}

  void SetUp() override;

  // The demo printout's entry for the event of that name.
  [[nodiscard]] const nlohmann::json& demoEvent(const std::string& name) const;

  std::shared_ptr<Wallet> wallet;
  // The connected server.
  std::shared_ptr<VotingServer> server;

 protected:
  // The demo printout's entry the wallet registers as.
  [[nodiscard]] virtual const nlohmann::json& registrant() const {
    return local->demo()["participants"][0];
  }
};

}  // namespace vorlix::test
