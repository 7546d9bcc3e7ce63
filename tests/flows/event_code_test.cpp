// The participation-code screen against the local server's demo data: a
// code redeemed and rejected, user id with TAN accepted and refused, the
// gates of the button and of Enter, and what the screen leaves behind.

#include "async/run_sync.h"
#include "event_flow.h"
#include "objects/voting_server.h"
#include "objects/wallet.h"
#include "ui/server_error_text.h"

namespace vorlix::test {
namespace {

// The demo code is typed, sent and redeemed; the list opens for that event with the browser's own
// account, the input is cleared, the wallet saved and the code never logged.
TEST_F(EventFlow, RedeemedCodeOpensTheVotingsAndReturnsToTheBrowser) {
  LogCapture log;
  const auto [assembly, screen] = openClubEvent("Mitgliederversammlung");
  EXPECT_TRUE(screen->showCodeCard());
  EXPECT_FALSE(screen->showIdCard());
  EXPECT_FALSE(browser->votingAllowNext()) << "no code yet";

  const std::string code = demoCode("Mitgliederversammlung");
  typeMasked(browser->lotCodeTextController, assembly.lotCodeValues.pattern, code);
  // typeMasked types through the pattern's mask, so equality shows the separators it inserts are
  // the ones in the demo code.
  EXPECT_EQ(browser->lotCodeTextController.text, code) << "the mask puts the separators back";
  ASSERT_TRUE(browser->votingAllowNext());
  submit();

  auto list = std::dynamic_pointer_cast<VotingListController>(window.top());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->event.eventId, assembly.eventId);
  ASSERT_NE(list->account, nullptr);
  // The same object, so votes saved through the list are visible to the browser's rows.
  EXPECT_EQ(list->account, browser->accountForEvent(assembly));
  EXPECT_TRUE(list->account->isValidAccount());
  EXPECT_FALSE(browser->response.isBusy) << "not left under the loading overlay";
  EXPECT_TRUE(browser->lotCodeTextController.text.empty());
  // The wallet's stored YAML mentioning the event id is what shows the new account was persisted.
  const std::string stored = mc->getYamlWallet(wallet->walledId()).value_or("");
  EXPECT_NE(stored.find(assembly.eventId), std::string::npos) << "the account is saved";

  // pump(0) lets the queued closing run; the code screen must go with the list, leaving exactly
  // one list ever opened.
  window.goBack();
  pump(0);
  EXPECT_EQ(window.top(), browser) << "the code screen closed with the list";
  EXPECT_FALSE(screen->isShown());
  EXPECT_EQ(openedCount<VotingListController>(), 1);
  EXPECT_FALSE(log.contains(code)) << log.all();
}

// forgedCode alters the code but keeps its check digits fitting, so only the server can refuse it.
TEST_F(EventFlow, RejectedCodeKeepsTheWalletAndTheInput) {
  const auto [assembly, screen] = openClubEvent("Mitgliederversammlung");
  const std::string forged =
      forgedCode(demoCode("Mitgliederversammlung"), assembly.lotCodeValues.crcLength);
  typeMasked(browser->lotCodeTextController, assembly.lotCodeValues.pattern, forged);
  ASSERT_TRUE(browser->votingAllowNext()) << "the check digits fit";
  // Snapshot of the stored wallet, compared after the refusal to show nothing was written.
  const std::string storedBefore = mc->getYamlWallet(wallet->walledId()).value_or("");

  submit();
  EXPECT_FALSE(browser->response.isBusy);
  ASSERT_TRUE(browser->response.hasError());
  EXPECT_TRUE(browser->response.errorMessage()->starts_with("[ERROR]: "))
      << *browser->response.errorMessage();
  // The refused input stays, so it can be corrected rather than typed again.
  EXPECT_EQ(browser->lotCodeTextController.text, forged);
  EXPECT_EQ(browser->accountForEvent(assembly), nullptr);
  EXPECT_EQ(mc->getYamlWallet(wallet->walledId()).value_or(""), storedBefore);
  EXPECT_EQ(openedCount<VotingListController>(), 0);

  // Both pages draw the browser's response; the browser under the code
  // screen leaves the server's reason to the code screen, which shows it once.
  const std::string shown = *browser->response.errorMessage();
  // takeServerErrorFor hands the error to one page only: nothing to the covered browser, the
  // message once to the code screen, then nothing again.
  EXPECT_FALSE(takeServerErrorFor(*browser, browser->response).has_value());
  auto onCodeScreen = takeServerErrorFor(*screen, browser->response);
  ASSERT_TRUE(onCodeScreen.has_value());
  EXPECT_EQ(onCodeScreen->message, shown);
  EXPECT_FALSE(takeServerErrorFor(*screen, browser->response).has_value()) << "shown once";
}

TEST_F(EventFlow, EnterPassesTheButtonsGateAndNothingIsSentTwice) {
  const VotingEvent assembly = openClubEvent("Mitgliederversammlung").event;
  const std::string code = demoCode("Mitgliederversammlung");

  // Codes that fail their check are not sent.
  const std::string wrongDigit = code.substr(0, code.size() - 1) + (code.back() == '0' ? "1" : "0");
  // Two inputs that fail locally: the code cut short by two characters, and the last character
  // swapped between '0' and '1' so the check digit no longer fits.
  for (const std::string& typed : {code.substr(0, code.size() - 2), wrongDigit}) {
    browser->lotCodeTextController.setText(typed);
    EXPECT_FALSE(browser->votingAllowNext()) << typed.size();
    submit();
    // No error means no request went out; a submit with a closed gate does nothing.
    EXPECT_FALSE(browser->response.hasError()) << "nothing sent";
    EXPECT_FALSE(browser->response.isBusy);
  }

  // Twice in a row: the second finds the first running.
  browser->lotCodeTextController.clear();
  // Cleared first so the mask starts from an empty field.
  typeMasked(browser->lotCodeTextController, assembly.lotCodeValues.pattern, code);
  // run() returns at once; busy right after shows the request is in flight and the gate closes
  // while it runs.
  browser->run(browser->votingOnSubmit());
  ASSERT_TRUE(browser->response.isBusy);
  EXPECT_FALSE(browser->votingAllowNext());
  browser->run(browser->votingOnSubmit());
  // Pumps until the list appears or twenty seconds pass, then fifty more so a duplicate request
  // would have time to open a second list.
  const gint64 until = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  while (!std::dynamic_pointer_cast<VotingListController>(window.top()) &&
         g_get_monotonic_time() < until)
    pump(5);
  pump(50);
  EXPECT_EQ(openedCount<VotingListController>(), 1);
  EXPECT_FALSE(browser->response.hasError());
}

// The three inputs belong to the browser and outlive a code screen, so closing one must wipe them
// and opening the next must start empty.
TEST_F(EventFlow, InputsStartEmptyForEveryEvent) {
  openBrowser();
  chooseGroup("verein");
  openCodeScreen("Jahresabschluss");
  browser->lotCodeTextController.setText(demoCode("Jahresabschluss"));
  browser->namingTextController.setText("p-x");
  browser->credentialTextController.setText("TAN");
  window.goBack();
  pump(0);
  EXPECT_TRUE(browser->lotCodeTextController.text.empty()) << "wiped when the screen closes";

  // Typed while no code screen is shown, they still never reach the next one.
  browser->lotCodeTextController.setText(demoCode("Jahresabschluss"));
  browser->credentialTextController.setText("TAN");
  openCodeScreen("Mitgliederversammlung");
  EXPECT_TRUE(browser->lotCodeTextController.text.empty());
  EXPECT_TRUE(browser->namingTextController.text.empty());
  EXPECT_TRUE(browser->credentialTextController.text.empty());
}

// A TAN of another user is refused with no account; the right one creates the account, keeps the
// screen open and wipes the TAN, and neither TAN is logged.
TEST_F(EventFlow, UserIdWithTanIsSubmittedOrRefused) {
  LogCapture log;
  openBrowser();
  chooseGroup("verein");
  const VotingEvent election = event("Vorstandswahl");
  const auto& paper = demoEvent("Vorstandswahl")["paperCredentials"];
  const std::string userId = paper[0]["userId"];
  const std::string tan = paper[0]["tan"];
  auto screen = openCodeScreen("Vorstandswahl");
  EXPECT_TRUE(screen->idInputsShown());
  EXPECT_FALSE(screen->showCodeCard());

  // A TAN with fitting check digits that belongs to another user id.
  const std::string otherTan = paper[1]["tan"];
  typeMasked(browser->namingTextController, election.namingValues.pattern, userId);
  typeMasked(browser->credentialTextController, election.credentialValues.pattern, otherTan);
  ASSERT_TRUE(browser->votingAllowNext());
  submit();
  EXPECT_TRUE(browser->response.hasError());
  EXPECT_FALSE(browser->response.isBusy);
  EXPECT_EQ(browser->accountForEvent(election), nullptr);

  browser->credentialTextController.clear();
  typeMasked(browser->credentialTextController, election.credentialValues.pattern, tan);
  // The mask reproduces the TAN exactly, separators included.
  EXPECT_EQ(browser->credentialTextController.text, tan);
  submit();
  ASSERT_FALSE(browser->response.hasError()) << *browser->response.errorMessage();
  auto account = browser->accountForEvent(election);
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->userId, userId);
  // Unlike a redeemed code, a user id with TAN leaves the code screen on top.
  EXPECT_EQ(window.top(), screen) << "the screen stays open";
  EXPECT_FALSE(screen->idInputsShown()) << "the account is there now";
  EXPECT_TRUE(browser->credentialTextController.text.empty()) << "the TAN is wiped";
  EXPECT_FALSE(log.contains(tan)) << log.all();
  EXPECT_FALSE(log.contains(otherTan)) << log.all();

  // "Weiter ohne Anmeldung" now opens the list with the account; closing it
  // returns to the browser.
  screen->run(screen->continueWithoutLogin());
  auto list = std::dynamic_pointer_cast<VotingListController>(window.top());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->account, account);
  window.goBack();
  pump(0);
  EXPECT_EQ(window.top(), browser);
}

// An event with both ways: typing on one side disables the other, and the gate opens only when the
// side in use is complete.
TEST_F(EventFlow, BothWaysEventTakesOneWayAtATime) {
  const auto [closing, screen] = openClubEvent("Jahresabschluss");
  EXPECT_TRUE(screen->showOr());
  EXPECT_TRUE(screen->idInputsShown());
  EXPECT_TRUE(screen->showCodeCard());
  const auto& paper = demoEvent("Jahresabschluss")["paperCredentials"][0];

  // For example "user id typed" disables the code field but keeps the gate closed until a TAN
  // follows, while a code alone opens it.
  const struct {
    const char* name;
    std::string userId, tan, code;
    bool lotEnabled, idEnabled, allowNext;
  } cases[] = {
      {"empty", "", "", "", true, true, false},
      {"user id typed", paper["userId"], "", "", false, true, false},
      {"code typed", "", "", demoCode("Jahresabschluss"), true, false, true},
      {"both filled", paper["userId"], paper["tan"], "", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    browser->namingTextController.setText(c.userId);
    browser->credentialTextController.setText(c.tan);
    browser->lotCodeTextController.setText(c.code);
    EXPECT_EQ(browser->lotFieldEnabled(), c.lotEnabled);
    EXPECT_EQ(browser->idFieldsEnabled(), c.idEnabled);
    EXPECT_EQ(browser->votingAllowNext(), c.allowNext);
  }
  // With user id and TAN filled, "Anmelden" submits them, not the empty code.
  submit();
  ASSERT_FALSE(browser->response.hasError()) << *browser->response.errorMessage();
  EXPECT_EQ(browser->accountForEvent(closing)->userId, paper["userId"]);
  // Zero, since the user-id path keeps the code screen instead of opening the list.
  EXPECT_EQ(openedCount<VotingListController>(), 0);
}

// Once an event has an account, an empty code still opens the gate, and submitting opens the list
// without sending new keys.
TEST_F(EventFlow, CodesOnlyWithAnAccountOpensTheVotingsWithoutSending) {
  const VotingEvent assembly = openClubEvent("Mitgliederversammlung").event;
  typeMasked(browser->lotCodeTextController, assembly.lotCodeValues.pattern,
             demoCode("Mitgliederversammlung"));
  submit();
  window.goBack();
  pump(0);
  auto account = browser->accountForEvent(assembly);
  ASSERT_NE(account, nullptr);
  // The public keys before, compared after to show no key submission replaced them.
  const std::string keysBefore = account->publicKeysConcat();

  auto screen = openCodeScreen("Mitgliederversammlung");
  EXPECT_TRUE(browser->lotCodeTextController.text.empty());
  ASSERT_TRUE(browser->votingAllowNext()) << "the account lets it go on";
  submit();
  auto list = std::dynamic_pointer_cast<VotingListController>(window.top());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->account, account);
  EXPECT_FALSE(browser->response.hasError());
  EXPECT_EQ(account->publicKeysConcat(), keysBefore) << "no new keys were submitted";
  window.goBack();
  pump(0);
  EXPECT_EQ(window.top(), browser);
}

// An account whose private key cannot be decrypted hides both cards and the inputs, and back()
// still returns to the browser.
TEST_F(EventFlow, UnusableAccountShowsTheExplanationInsteadOfInputs) {
  openBrowser();
  chooseGroup("verein");
  auto broken = std::make_shared<Account>();
  broken->userId = "p-kaputt";
  broken->eventId = event("Jahresabschluss").eventId;
  broken->privateKeyXB64Enc = "nicht entschlüsselbar";
  mc->server->accounts.push_back(broken);
  auto screen = openCodeScreen("Jahresabschluss");
  EXPECT_FALSE(screen->showInputs());
  EXPECT_FALSE(screen->showCodeCard());
  EXPECT_FALSE(screen->showIdCard());
  screen->back();
  EXPECT_EQ(window.top(), browser);
}

// The head card names the event; a date, when there is one, goes first.
TEST(EventLotHead, TheDateAndItsCommaOnlyWithADate) {
  VotingEvent event;
  event.name = "Σύνοδος über Straßenbäume";
  event.date.reset();  // read from an answer without "date"
  auto screen = EventLotController::create(nullptr, event);
  EXPECT_EQ(screen->headTitle(), event.name) << "no leading comma";

  event.date = DateTime(std::chrono::seconds(1'767'268'800));  // 2026-01-01 12:00 UTC
  screen = EventLotController::create(nullptr, event);
  const std::string title = screen->headTitle();
  // With a date the title is the date, a comma and the name; the size check shows the date part is
  // not empty.
  EXPECT_TRUE(title.ends_with(", " + event.name)) << title;
  EXPECT_GT(title.size(), event.name.size() + 2) << title;
}

}  // namespace
}  // namespace vorlix::test
