// The registration screen against the local server with its demo data: the
// manual key submission accepted and refused, and the home screen's
// registration check afterwards.

#include <algorithm>
#include <memory>
#include <string>

#include "flow_fixture.h"
#include "support/devserver_fixture.h"
#include "ui/server_user_manager/server_user_manager_controller.h"
#include "ui/voting_server/server_url_controller.h"

namespace vorlix::test {
namespace {

using K = IndexCardKind;

class RegistrationFlow : public LocalServerFlowTest {
 public:
  RegistrationFlow() : LocalServerFlowTest(true) {}

  // Both read the index-th demo participant; the code is the one the server expects for that id.
  [[nodiscard]] std::string participantId(int index) const {
    return local->demo()["participants"][index]["participantId"];
  }
  [[nodiscard]] std::string verificationCode(int index) const {
    return local->demo()["participants"][index]["verificationCode"];
  }

  // Opens a fresh wallet (with the given user id) and connects it to the
  // local server, as the server screen does.
  std::shared_ptr<Wallet> connectedWallet(std::optional<std::string> userId = std::nullopt) {
    mc->forgetKey();
    auto wallet = makeUnlockedWallet("Anna", "pw");
    // Set before opening, so the wallet starts with that id as if it had been registered before.
    wallet->account->userId = std::move(userId);
    openWallet(wallet);
    auto servers = ServerUrlController::create();
    runSync(servers->initController());
    // EXPECT rather than ASSERT, so a missing server fails the test but the wallet is still
    // returned.
    EXPECT_FALSE(servers->servers.empty());
    if (!servers->servers.empty()) runSync(servers->checkServer(servers->servers.front()));
    EXPECT_NE(mc->server, nullptr);
    return wallet;
  }

  // A fresh screen with both fields filled; nothing is submitted yet.
  std::shared_ptr<ServerUserManagerController> typed(const std::string& id,
                                                     const std::string& code) {
    auto screen = ServerUserManagerController::create();
    screen->participantIdController.setText(id);
    screen->verificationCodeController.setText(code);
    return screen;
  }

  // The saved form of the wallet, or an empty string when none is stored.
  [[nodiscard]] std::string storedWallet(const Wallet& wallet) const {
    return mc->getYamlWallet(wallet.walledId()).value_or("");
  }
};

TEST_F(RegistrationFlow, ManualRegistrationIsAcceptedAndConfirmedByTheCheck) {
  LogCapture log;
  auto wallet = connectedWallet();
  // Before registering, the home screen shows the registration card.
  EXPECT_EQ(cardKinds(), (std::vector<K>{K::connected, K::registration, K::events}));

  auto screen = typed(participantId(0), verificationCode(0));
  runSync(screen->onManualRegistration());
  ASSERT_FALSE(screen->response.hasError()) << *screen->response.errorMessage();
  EXPECT_TRUE(screen->registered);
  EXPECT_FALSE(screen->response.isBusy);
  EXPECT_EQ(wallet->account->userId, participantId(0));
  EXPECT_EQ(wallet->account->pubKeysOnServerValid, true);
  EXPECT_FALSE(wallet->account->credential.has_value());
  EXPECT_TRUE(screen->verificationCodeController.text.empty()) << "the code is wiped";
  EXPECT_NE(storedWallet(*wallet).find(participantId(0)), std::string::npos) << "saved";
  // Afterwards the registration card is gone and newCodes follows events.
  EXPECT_EQ(cardKinds(), (std::vector<K>{K::connected, K::events, K::newCodes}));

  // The server now holds this wallet's keys under the participant id.
  wallet->account->pubKeysOnServerValid.reset();
  runSync(index->_checkUsersPubKeyOnServer());
  EXPECT_EQ(wallet->account->pubKeysOnServerValid, true);

  EXPECT_TRUE(log.contains("onManualSubmit()"));
  // The verification code is never written to the log.
  EXPECT_FALSE(log.contains(verificationCode(0))) << log.all();
}

TEST_F(RegistrationFlow, RefusedRegistrationKeepsTheAccountAndTheFields) {
  const struct {
    const char* name;
    std::optional<std::string> userIdBefore;
  } cases[] = {{"first registration", std::nullopt}, {"re-registration", "p-alt-0001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    auto wallet = connectedWallet(c.userIdBefore);
    const std::string storedBefore = storedWallet(*wallet);
    // The wrong code is the second participant's right code with a prefix added.
    const std::string wrongCode = "falsch-" + verificationCode(1);

    auto screen = typed(participantId(1), wrongCode);
    runSync(screen->onManualRegistration());
    EXPECT_TRUE(screen->response.hasError());
    EXPECT_NE(screen->response.statusCode, 200);
    EXPECT_FALSE(screen->registered);
    EXPECT_FALSE(screen->response.isBusy);
    EXPECT_EQ(wallet->account->userId, c.userIdBefore) << "the earlier id survives";
    EXPECT_FALSE(wallet->account->credential.has_value()) << "the credential is dropped";
    EXPECT_EQ(screen->participantIdController.text, participantId(1));
    EXPECT_EQ(screen->verificationCodeController.text, wrongCode);
    EXPECT_EQ(storedWallet(*wallet), storedBefore) << "nothing saved";
    EXPECT_FALSE(log.contains(wrongCode)) << log.all();
  }
}

TEST_F(RegistrationFlow, SubmitsOnlyWithLongEnoughFieldsAndOnlyOnceAtATime) {
  auto wallet = connectedWallet();
  // Each field needs at least four characters, counted as characters rather than bytes: "äöü" is
  // six bytes in UTF-8 yet refused, while "äöüß" is accepted.
  const struct {
    const char* id;
    const char* code;
    bool allowed;
  } lengths[] = {{"abc", "abcd", false},
                 {"abcd", "abc", false},
                 {"abcd", "abcd", true},
                 {"äöü", "abcd", false},
                 {"äöüß", "abcd", true}};
  for (const auto& c : lengths) {
    EXPECT_EQ(typed(c.id, c.code)->allowManualRegister(), c.allowed) << c.id << " / " << c.code;
  }

  // Too short: nothing is sent.
  LogCapture log;
  auto tooShort = typed("abc", verificationCode(0));
  runSync(tooShort->onManualRegistration());
  EXPECT_FALSE(log.contains("onManualSubmit()"));

  // A second press while the first submission runs sends nothing.
  auto screen = typed(participantId(0), verificationCode(0));
  // run() starts the submission without waiting, so the screen is still busy when the second press
  // comes.
  screen->run(screen->onManualRegistration());
  ASSERT_TRUE(screen->response.isBusy);
  // The second press returns at once and sends nothing.
  runSync(screen->onManualRegistration());
  EXPECT_TRUE(screen->response.isBusy) << "the running submission goes on";
  // Allows up to 500 pumps for the first submission to end.
  for (int i = 0; i < 500 && screen->response.isBusy; ++i) pump(10);
  EXPECT_TRUE(screen->registered);
  // Only one submission is logged for the two presses.
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& line) {
                            return line.find("onManualSubmit()") != std::string::npos;
                          }),
            1);
  EXPECT_EQ(wallet->account->userId, participantId(0));
}

TEST_F(RegistrationFlow, RegistrationCheckAnswersTrueFalseOrNothing) {
  // Another wallet registers the participant id first: its keys are on the
  // server, not this wallet's.
  auto first = connectedWallet();
  // The first wallet registers participant 1, so that id's keys on the server are the first
  // wallet's.
  auto screen = typed(participantId(1), verificationCode(1));
  runSync(screen->onManualRegistration());
  ASSERT_TRUE(screen->registered) << screen->response.errorMessage().value_or("");
  runSync(index->_checkUsersPubKeyOnServer());
  EXPECT_EQ(first->account->pubKeysOnServerValid, true);

  // The second wallet claims the same id but holds other keys, so the check answers false and the
  // re-registration card shows.
  auto second = connectedWallet(participantId(1));
  runSync(index->_checkUsersPubKeyOnServer());
  EXPECT_EQ(second->account->pubKeysOnServerValid, false);
  EXPECT_EQ(cardKinds(), (std::vector<K>{K::connected, K::reRegistration, K::events}));

  // No answer at all is no mismatch: no re-registration card.
  second->account->pubKeysOnServerValid.reset();
  // With the local server stopped, the check gets no answer and leaves the value unset.
  local->stop();
  runSync(index->_checkUsersPubKeyOnServer());
  EXPECT_FALSE(second->account->pubKeysOnServerValid.has_value());
  EXPECT_EQ(cardKinds(), (std::vector<K>{K::connected, K::events}));
}

}  // namespace
}  // namespace vorlix::test
