// The home screen: its cards and menu in every state, the stored-wallet
// list, locking, deleting, the administrator switch and reconnecting.

#include <functional>
#include <typeindex>

#include "async/completion.h"
#include "flow_fixture.h"
#include "ui/app_update/app_update_controller.h"
#include "ui/info/info_page_controller.h"
#include "ui/messaging/messaging_test_controller.h"
#include "ui/screen_routes.h"
#include "ui/voting_server/server_url_controller.h"
#include "ui/wallet/decrypt_wallet_controller.h"
#include "utils/date_time.h"

namespace vorlix::test {
namespace {

using K = IndexCardKind;

// Refuses connections at once: a server that cannot be reached.
constexpr const char* kDeadUrl = "https://127.0.0.1:1/vorlix";

// Each case starts from an empty store with no key and no new version, then builds its own state;
// the card kinds must match in order.
TEST_F(FlowTest, CardsFollowWalletServerAndRegistration) {
  const struct {
    const char* name;
    std::function<void(FlowTest&)> setUp;
    std::vector<IndexCardKind> expected;
  } cases[] = {
      {"empty store", [](FlowTest&) {}, {K::welcome, K::createWallet, K::importWallet}},
      {"one stored wallet, locked",
       [](FlowTest& t) {
         t.openWallet(makeUnlockedWallet("Anna", "pw"));
         // Storing the wallet and then forgetting the key leaves a locked wallet in the store.
         t.mc->forgetKey();
       },
       {K::walletList, K::createWallet, K::importWallet}},
      {"wallet open, no server",
       [](FlowTest& t) { t.openWallet(makeUnlockedWallet("Anna", "pw")); },
       {K::connect}},
      {"connected, no user id",
       [](FlowTest& t) {
         t.openWallet(makeUnlockedWallet("Anna", "pw"));
         // Setting the server directly counts as connected, and no request is made.
         t.mc->server = makeServer(kDeadUrl, "Demo");
       },
       {K::connected, K::registration, K::events}},
      {"connected, no user id, administrator tools",
       [](FlowTest& t) {
         t.openWallet(makeUnlockedWallet("Anna", "pw"));
         t.mc->server = makeServer(kDeadUrl, "Demo");
         // Administrator tools add the moderator card after the events card.
         t.mc->setModeratorTools(true);
       },
       {K::connected, K::registration, K::events, K::moderator}},
      {"connected, keys not checked",
       [](FlowTest& t) {
         t.openWallet(makeUnlockedWallet("Anna", "pw"));
         // With a user id the registration card goes away; keys that are still unchecked add no
         // card.
         t.mc->wallet->account->userId = "p-1";
         t.mc->server = makeServer(kDeadUrl, "Demo");
       },
       {K::connected, K::events}},
      {"connected, keys not this wallet's",
       [](FlowTest& t) {
         t.openWallet(makeUnlockedWallet("Anna", "pw"));
         t.mc->wallet->account->userId = "p-1";
         // Keys known not to match the server's add the re-registration card.
         t.mc->wallet->account->pubKeysOnServerValid = false;
         t.mc->server = makeServer(kDeadUrl, "Demo");
       },
       {K::connected, K::reRegistration, K::events}},
      {"connected, keys confirmed, new version",
       [](FlowTest& t) {
         t.openWallet(makeUnlockedWallet("Anna", "pw"));
         t.mc->wallet->account->userId = "p-1";
         t.mc->wallet->account->pubKeysOnServerValid = true;
         t.mc->server = makeServer(kDeadUrl, "Demo");
         t.mc->setModeratorTools(true);
         // Confirmed keys add the new-codes card, and the update flag adds its card last.
         t.index->newVersionAvailable = true;
       },
       {K::connected, K::events, K::moderator, K::newCodes, K::newVersion}},
      {"no wallet, new version",
       [](FlowTest& t) { t.index->newVersionAvailable = true; },
       {K::welcome, K::createWallet, K::importWallet, K::newVersion}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case's state before this case's setup runs.
    mc->forgetKey();
    ASSERT_TRUE(mc->walletsBox->clear());
    index->newVersionAvailable = false;
    c.setUp(*this);
    EXPECT_EQ(cardKinds(), c.expected);
  }
}

// Checks the titles and buttons of the three connected cards, then presses the connected card's
// button.
TEST_F(FlowTest, CardTextsOfTheConnectedState) {
  openWallet(makeUnlockedWallet("Anna", "pw"));
  mc->server = makeServer(kDeadUrl, "Demo-Server");
  auto cards = index->cards();
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].title, "Verbunden");
  EXPECT_EQ(cards[0].subtitle, "Server: Demo-Server");
  EXPECT_EQ(cards[0].buttonText, "trennen");
  EXPECT_EQ(cards[1].title, "Registrierung erforderlich");
  EXPECT_EQ(cards[1].buttonText, "registrieren");
  EXPECT_EQ(cards[2].title, "Veranstaltungen");
  EXPECT_EQ(cards[2].buttonText, "abstimmen");

  // "trennen" keeps the wallet open and offers "Verbinden" again.
  runSync(index->onCardAction(K::connected));
  EXPECT_EQ(mc->server, nullptr);
  EXPECT_EQ(cardKinds(), std::vector<IndexCardKind>{K::connect});
  EXPECT_EQ(index->title(), "Vorlix Client (Anna)");
}

TEST_F(FlowTest, StoredWalletsNewestFirstAndLockingReturnsToTheList) {
  // Anna is first used on 5.3 and Bert on 6.3, so Bert is newer and leads the list.
  setDateTimeNowForTesting([] { return localDateTime(2024, 3, 5, 10, 0); });
  auto anna = makeUnlockedWallet("Anna", "pw-a");
  openWallet(anna);
  setDateTimeNowForTesting([] { return localDateTime(2024, 3, 6, 10, 0); });
  openWallet(makeUnlockedWallet("Bert", "pw-b"));
  mc->forgetKey();

  auto cards = index->cards();
  ASSERT_EQ(cards[0].kind, K::walletList);
  EXPECT_EQ(cards[0].title, "Vorhandenen Schlüsselbund verwenden:");
  ASSERT_EQ(cards[0].wallets.size(), 2u);
  EXPECT_EQ(cards[0].wallets[0]->account->title(), "Bert");
  EXPECT_EQ(cards[0].wallets[1]->account->title(), "Anna");
  // For de_DE, dates show as day.month.two-digit year without leading zeros.
  EXPECT_EQ(IndexController::walletRowSubtitle(*cards[0].wallets[1], "de_DE"),
            "Erstellt am 5.3.24 - zulätzt verwendet 5.3.24");

  // Unlocking Anna a day later makes her the most recently used.
  setDateTimeNowForTesting([] { return localDateTime(2024, 3, 7, 9, 30); });
  // The unlock screen must be Anna's; a failing ASSERT inside the hook returns only from the hook.
  window.onOpen = [](std::shared_ptr<ScreenController> screen) {
    auto unlock = std::dynamic_pointer_cast<DecryptWalletController>(screen);
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(unlock->title(), "Schlüsselbund entsperren (Anna)");
    unlock->pwdController.setText("pw-a");
    unlock->onClickDecryptWallet();
  };
  // Unlocking on 7.3 records that day as Anna's last use.
  runSync(index->onWalletChoose(cards[0].wallets[1]));
  ASSERT_NE(mc->wallet, nullptr);
  EXPECT_EQ(mc->wallet->walledId(), anna->walledId());
  EXPECT_FALSE(index->response.isBusy);
  EXPECT_EQ(cardKinds(), std::vector<IndexCardKind>{K::connect});
  EXPECT_EQ(index->title(), "Vorlix Client (Anna)");

  // "Schlüsselbund sperren" shows the list again, Anna first.
  runSync(index->handleMenuClick(IndexMenuItem::forgetKeys));
  EXPECT_EQ(mc->wallet, nullptr);
  // With no wallet open, the title keeps its trailing space.
  EXPECT_EQ(index->title(), "Vorlix Client ");
  cards = index->cards();
  ASSERT_EQ(cards[0].kind, K::walletList);
  ASSERT_EQ(cards[0].wallets.size(), 2u);
  // Anna's 7.3 is now newer than Bert's 6.3, so she comes first.
  EXPECT_EQ(cards[0].wallets[0]->account->title(), "Anna");
  EXPECT_EQ(IndexController::walletRowSubtitle(*cards[0].wallets[0], "de_DE"),
            "Erstellt am 5.3.24 - zulätzt verwendet 7.3.24");
}

TEST_F(FlowTest, AccountWithoutNameIsNamedByUserIdAndDeleteAsksFirst) {
  // The account has no name, so the title falls back to the user id.
  auto wallet = makeUnlockedWallet("", "pw");
  wallet->account->userId = "p-7";
  openWallet(wallet);
  EXPECT_EQ(index->title(), "Vorlix Client (p-7)");

  // "Abbrechen" changes nothing.
  runSync(index->handleMenuClick(IndexMenuItem::deleteWallet));
  // One question was asked, and no answer was queued for it.
  ASSERT_EQ(window.okCancelDialogs.size(), 1u);
  const OkCancelDialog& asked = window.okCancelDialogs[0];
  EXPECT_EQ(asked.title, "Schlüsselbund 'p-7' löschen?");
  EXPECT_EQ(asked.message,
            "Bist Du sicher, dass Du den Schlüsselbung 'p-7' und alle dazugegörigen Daten löschen "
            "möchtest?\nFalls Du keine Sichernungkopie von dem Schlüsselbund exportiert hast, "
            "kannst Du diesen nie wieder verwenden.");
  EXPECT_EQ(asked.okLabel, "Löschen");
  EXPECT_EQ(asked.cancelLabel, "Abbrechen");
  EXPECT_TRUE(asked.destructive);
  EXPECT_NE(mc->wallet, nullptr);
  EXPECT_EQ(mc->walletsInBox().size(), 1u);

  // "Löschen" removes it from the store.
  window.okCancelAnswers.push_back(true);
  runSync(index->handleMenuClick(IndexMenuItem::deleteWallet));
  EXPECT_EQ(mc->wallet, nullptr);
  EXPECT_TRUE(mc->walletsInBox().empty());
  EXPECT_EQ(cardKinds(),
            (std::vector<IndexCardKind>{K::welcome, K::createWallet, K::importWallet}));

  // Neither name nor user id: an empty pair of parentheses.
  openWallet(makeUnlockedWallet("", "pw"));
  // A wallet with neither a name nor a user id.
  EXPECT_EQ(index->title(), "Vorlix Client ()");
}

TEST_F(FlowTest, MenuEntriesAndTheModeratorSwitch) {
  // Collects the enabled flag of each menu entry, in menu order.
  auto enabledFlags = [this] {
    std::vector<bool> flags;
    for (const auto& entry : index->menuItems()) flags.push_back(entry.enabled);
    return flags;
  };
  const std::vector<std::string> labels = {"Schlüsselbund exportieren",
                                           "Schlüsselbund sperren",
                                           "Schlüsselbund löschen",
                                           "Messaging Test",
                                           "App Info",
                                           "App update",
                                           "Moderator"};
  std::vector<std::string> shown;
  for (const auto& entry : index->menuItems()) shown.push_back(entry.label);
  EXPECT_EQ(shown, labels);
  // Without a wallet, only the last three entries are enabled.
  EXPECT_EQ(enabledFlags(), (std::vector<bool>{false, false, false, false, true, true, true}));

  // Without a wallet the switch stays off.
  index->setModeratorTools(true);
  // Entry 6 is Moderator; without a wallet it is not shown as checked even after being set.
  EXPECT_EQ(index->menuItems()[6].checked, false);

  auto wallet = makeUnlockedWallet("Anna", "pw");
  openWallet(wallet);
  EXPECT_EQ(enabledFlags(), (std::vector<bool>{true, true, true, true, true, true, true}));
  // A key-agreement pair without its signing pair disables the wallet entries.
  wallet->account->keyPairEd.reset();
  // The same flags as with no wallet at all.
  EXPECT_EQ(enabledFlags(), (std::vector<bool>{false, false, false, false, true, true, true}));
  // Decrypting again with the password must succeed before the test goes on.
  ASSERT_TRUE(wallet->decryptAccounts(passwordFromUtf8("pw")));

  // With a wallet but no server the switch is kept but adds no card.
  runSync(index->handleMenuClick(IndexMenuItem::showAdminTools));
  // The menu click turns the switch on even without a server.
  EXPECT_EQ(index->menuItems()[6].checked, true);
  // The switch is on, but with no server the user is not a server moderator.
  EXPECT_FALSE(index->isServerModerator());
  EXPECT_EQ(cardKinds(), std::vector<IndexCardKind>{K::connect});
  mc->server = makeServer(kDeadUrl, "Demo");
  EXPECT_EQ(cardKinds(),
            (std::vector<IndexCardKind>{K::connected, K::registration, K::events, K::moderator}));
  // Turning the tools off removes only the moderator card.
  index->setModeratorTools(false);
  EXPECT_EQ(cardKinds(), (std::vector<IndexCardKind>{K::connected, K::registration, K::events}));

  // The update badge follows the update check.
  EXPECT_FALSE(index->menuItems()[5].badge);
  // Entry 5 is App update, and its badge follows newVersionAvailable.
  index->newVersionAvailable = true;
  EXPECT_TRUE(index->menuItems()[5].badge);
}

// For each menu entry, the started flow puts its screen second on the stack with its controller
// registered; going back lets the flow end, and the registration is removed.
TEST_F(FlowTest, MenuOpensTheBuiltScreensAndClosingDropsThem) {
  openWallet(makeUnlockedWallet("Anna", "pw"));
  const struct {
    IndexMenuItem item;
    std::type_index screen;
    std::function<bool()> registered;
  } cases[] = {
      {IndexMenuItem::info, typeid(InfoPageController),
       [] { return InfoPageController::to() != nullptr; }},
      {IndexMenuItem::appUpdate, typeid(AppUpdateController),
       [] { return AppUpdateController::to() != nullptr; }},
      {IndexMenuItem::mqttTest, typeid(MessagingTestController),
       [] { return MessagingTestController::to() != nullptr; }},
  };
  for (const auto& c : cases) {
    // Uses the screen type's name to tell the cases apart in failure output.
    SCOPED_TRACE(c.screen.name());
    // The task runs until the screen opens and then waits for it to close.
    Task<void> flow = index->handleMenuClick(c.item);
    ASSERT_EQ(window.stack().size(), 2u);
    EXPECT_EQ(std::type_index(typeid(*window.top())), c.screen);
    EXPECT_TRUE(c.registered());
    window.goBack();
    runSync(std::move(flow));
    EXPECT_EQ(window.top(), index);
    EXPECT_FALSE(c.registered());
  }
}

TEST_F(FlowTest, StartUpRunsOnceAndDoesNotWaitForTheUpdateCheck) {
  auto fresh = IndexController::create();
  Completion<bool> updateAnswer;
  int checks = 0;
  // Replaces the update check with one that counts its calls and waits on updateAnswer.
  fresh->checkForUpdate = [&]() -> Task<bool> {
    ++checks;
    co_return co_await updateAnswer;
  };
  EXPECT_FALSE(fresh->initialized);
  window.showRoot(fresh);
  // showRoot finishes initializing while the update check is still waiting.
  EXPECT_TRUE(fresh->initialized);
  EXPECT_TRUE(fresh->appRev.has_value());
  EXPECT_FALSE(fresh->newVersionAvailable);
  runSync(fresh->initController());
  // After showRoot and an explicit initController, the check has run only once in total.
  EXPECT_EQ(checks, 1);

  updateAnswer.complete(true);
  // Completing the answer and running the loop delivers the result, and the new-version card comes
  // last.
  pump(0);
  EXPECT_TRUE(fresh->newVersionAvailable);
  EXPECT_EQ(fresh->cards().back().kind, K::newVersion);
}

TEST_F(FlowTest, NewCodesCheckIsRefusedWithTheReasonLogged) {
  const struct {
    const char* name;
    std::optional<std::string> url;  // none: no server
    std::optional<bool> keysValid;
    bool allowed;
    const char* warning;
  } cases[] = {
      {"no server", std::nullopt, true, false, "checkForNewKeys: Not checked; server == null"},
      {"empty url", "", true, false, "checkForNewKeys: Not checked; server url: "},
      {"unknown keys", kDeadUrl, std::nullopt, false,
       "checkForNewKeys: Not checked; pubKeysOnServerValid == null"},
      {"foreign keys", kDeadUrl, false, false,
       "checkForNewKeys: Not checked; pubKeysOnServerValid != true"},
      {"confirmed keys", kDeadUrl, true, true, nullptr},
  };
  // Each case sets the server and key state, then checks the answer and, where one is given, the
  // logged reason.
  openWallet(makeUnlockedWallet("Anna", "pw"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case.
    LogCapture log;
    mc->server = c.url ? makeServer(*c.url, "Demo") : nullptr;
    mc->wallet->account->pubKeysOnServerValid = c.keysValid;
    EXPECT_EQ(index->allowCheckForNewKeys(), c.allowed);
    if (c.warning) {
      EXPECT_TRUE(log.contains(c.warning));
    }
  }

  // The connected card schedules the check, which asks the channel to
  // connect (the channel itself then declines: the keys are no longer
  // confirmed when the check runs).
  LogCapture log;
  // A 10 ms delay lets pump(60) see the scheduled check run.
  index->newKeysCheckDelay = std::chrono::milliseconds(10);
  (void)index->cards();
  // Building the cards schedules the check. The keys are changed after that, so they are no longer
  // confirmed when the check runs.
  mc->wallet->account->pubKeysOnServerValid = false;
  EXPECT_FALSE(log.contains("initWs"));
  pump(60);
  EXPECT_TRUE(log.contains("initWs"));
  EXPECT_EQ(mc->wsController->wsState(), WsState::DISCONNECTED);
}

// The wallet lists the server, and the user store names it as the last one used, so unlocking
// should reconnect to it.
TEST_F(FlowTest, UnlockingReconnectsTheLastServer) {
  auto wallet = makeUnlockedWallet("Anna", "pw");
  wallet->account->userId = "p-1";
  auto server = makeServer(kDeadUrl, "Demo");
  wallet->servers.push_back(server);
  openWallet(wallet);
  ASSERT_TRUE(mc->userBox->setValue(UserBoxEnum::userLastServer, Value(std::string(kDeadUrl))));
  mc->forgetKey();

  const struct {
    const char* name;
    bool withHook;
    bool answerOk;
    std::vector<IndexCardKind> expected;
  } cases[] = {
      {"no server-details request", false, false, {K::connect}},
      {"server not reachable", true, false, {K::connect}},
      // Reconnected; the registration check cannot reach it: keys unknown.
      {"server answers", true, true, {K::connected, K::events}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts locked and with a fresh request count.
    mc->forgetKey();
    int requests = 0;
    // The hook answers 200 or a connection error; without a hook no request is made, and the
    // connect card stays.
    if (c.withHook) {
      index->getServerInfo = [&](std::shared_ptr<VotingServer>,
                                 std::shared_ptr<const Account>) -> Task<ServerResponse> {
        ++requests;
        ServerResponse answer;
        if (c.answerOk) {
          answer.statusCode = 200;
        } else {
          answer.setErrorMessage("Connection refused");
        }
        co_return answer;
      };
    } else {
      index->getServerInfo = nullptr;
    }
    // A copy read from the store, as the wallet list would offer it.
    auto stored = Wallet::fromYaml(*mc->getYamlWallet(wallet->walledId()));
    window.onOpen = [](std::shared_ptr<ScreenController> screen) {
      auto unlock = std::dynamic_pointer_cast<DecryptWalletController>(screen);
      unlock->pwdController.setText("pw");
      unlock->onClickDecryptWallet();
    };
    runSync(index->onWalletChoose(stored));
    EXPECT_EQ(requests, c.withHook ? 1 : 0);
    EXPECT_FALSE(index->response.isBusy);
    EXPECT_EQ(cardKinds(), c.expected);
    if (c.answerOk) {
      ASSERT_NE(mc->server, nullptr);
      EXPECT_EQ(mc->server->url, kDeadUrl);
      // The registration check gets no answer from the unreachable URL, so the keys stay unknown.
      EXPECT_FALSE(mc->wallet->account->pubKeysOnServerValid.has_value());
    }
  }
}

TEST_F(FlowTest, ReturnFromTheServerScreenChecksTheRegistration) {
  auto wallet = makeUnlockedWallet("Anna", "pw");
  wallet->account->userId = "p-1";
  openWallet(wallet);

  // Leaving the server screen without a server: nothing more happens.
  window.onOpen = [this](std::shared_ptr<ScreenController>) { window.goBack(); };
  // The hook closes the server screen without choosing a server.
  runSync(index->goToServerPage());
  EXPECT_FALSE(wallet->account->pubKeysOnServerValid.has_value());

  // The server screen connects and closes.
  window.onOpen = [this](std::shared_ptr<ScreenController> screen) {
    // Connects by setting the server, then closes the screen with an empty result.
    mc->server = makeServer(kDeadUrl, "Demo");
    window.close(*screen, {});
  };
  runSync(index->goToServerPage());
  EXPECT_EQ(window.openedScreens.back(), typeid(ServerUrlController));
  EXPECT_FALSE(wallet->account->pubKeysOnServerValid.has_value()) << "no answer: unknown";
  // Unknown keys bring no re-registration card.
  EXPECT_EQ(cardKinds(), (std::vector<IndexCardKind>{K::connected, K::events}));
}

}  // namespace
}  // namespace vorlix::test
