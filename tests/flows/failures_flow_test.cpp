// What the person is told when something fails: stores that cannot be
// opened or written, an export that cannot be written, an import that would
// replace a stored wallet, and a registration check without an answer.

#include <sys/stat.h>

#include <fstream>

#include "flow_fixture.h"
#include "support/tls_test_server.h"
#include "ui/wallet/decrypt_wallet_controller.h"
#include "ui/wallet/export_wallet.h"
#include "ui/wallet/import_controller.h"
#include "utils/date_time.h"

namespace vorlix::test {
namespace {

using K = IndexCardKind;

// A local address at port 1, used where a server must give no answer.
constexpr const char* kDeadUrl = "https://127.0.0.1:1/vorlix";

bool startsWith(const std::string& text, const std::string& prefix) {
  // rfind from position 0 can match only at the start, so an empty prefix always matches.
  return text.rfind(prefix, 0) == 0;
}

// The window showed exactly one OK dialog, and its text begins with prefix.
void expectOneFailureDialog(const ScriptedWindow& window, const std::string& prefix) {
  // In this void helper a failed ASSERT returns from the helper, not from the test, which is still
  // marked failed.
  ASSERT_EQ(window.okDialogs.size(), 1u);
  EXPECT_TRUE(startsWith(window.okDialogs[0], prefix)) << window.okDialogs[0];
}

void unlockWith(ScriptedWindow& window, const std::string& password) {
  // Replaces any earlier hook: each unlock screen that opens gets the password typed and its
  // button pressed, and other screens are left alone.
  window.onOpen = [password](std::shared_ptr<ScreenController> screen) {
    if (auto unlock = std::dynamic_pointer_cast<DecryptWalletController>(screen)) {
      unlock->pwdController.setText(password);
      unlock->onClickDecryptWallet();
    }
  };
}

TEST_F(FlowTest, StoresThatCannotBeOpenedAtStartAreShown) {
  const auto file = mc->walletsBox->path();
  mc->walletsBox.reset();
  mc->appBox.reset();
  // With both stores released, the wallet store's file is overwritten with 4096 'Z' bytes, so a
  // newly started home screen cannot open it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(4096, 'Z');

  auto fresh = IndexController::create();
  window.showRoot(fresh);
  pump(0);
  // Start-up still completes; the broken store shows up only as the single dialog.
  EXPECT_TRUE(fresh->initialized);
  expectOneFailureDialog(window,
                         "Fehler: Der Schlüsselbund-Speicher konnte nicht geöffnet werden.\n\n");
}

TEST_F(FlowTest, FailedSaveWhenUnlockingIsShown) {
  openWallet(makeUnlockedWallet("Anna", "pw"));
  mc->forgetKey();
  auto stored = mc->walletsInBox().at(0);
  // The stored copy is taken while the store is open; closing it afterwards makes the save that
  // unlocking performs fail.
  mc->walletsBox->close();
  unlockWith(window, "pw");
  runSync(index->onWalletChoose(stored));
  pump(0);
  expectOneFailureDialog(window, "Fehler: Der Schlüsselbund konnte nicht gespeichert werden.\n\n");
}

TEST_F(FlowTest, FailedDeleteIsShown) {
  openWallet(makeUnlockedWallet("Anna", "pw"));
  mc->walletsBox->close();
  // Confirms the delete question, so the removal is attempted against the closed store.
  window.okCancelAnswers.push_back(true);
  runSync(index->handleMenuClick(IndexMenuItem::deleteWallet));
  expectOneFailureDialog(window, "Fehler: Der Schlüsselbund konnte nicht gelöscht werden.\n\n");
}

TEST_F(FlowTest, ExportIsReadableByItsOwnerOnlyAndAFailedWriteIsShown) {
  openWallet(makeUnlockedWallet("Anna", "pw"));
  // With umask 022 a new file would get 0644, and the existing target is set to 0644 as well, so
  // 0600 afterwards shows that the export itself restricts an already existing file.
  const mode_t oldMask = ::umask(022);
  const auto target = home / "export.txt";
  std::ofstream(target) << "an older file";
  ::chmod(target.c_str(), 0644);
  window.saveFileAnswers.push_back(target);
  EXPECT_TRUE(runSync(ExportWallet::download(&window)));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ::umask(oldMask);

  window.messages.clear();
  // A folder that does not exist makes the write fail. okDialogs is not cleared, so the first
  // export must have shown no OK dialog.
  window.saveFileAnswers.push_back(home / "no-such-folder" / "export.txt");
  EXPECT_FALSE(runSync(ExportWallet::download(&window)));
  EXPECT_TRUE(window.messages.empty()) << "no confirmation";
  expectOneFailureDialog(window,
                         "Schlüsselbund exportieren: Die Datei konnte nicht gespeichert werden.");
}

TEST_F(FlowTest, ImportOfAStoredWalletAsksFirstAndSaysWhichCopyIsNewer) {
  setDateTimeNowForTesting([] { return localDateTime(2024, 3, 5, 10, 0); });
  auto wallet = makeUnlockedWallet("Anna", "pw");
  openWallet(wallet);
  const auto olderFile = home / "older.txt";
  // Saved at 10:00, this file holds the older date. onWalletChanged at 12:30 stores 12:30, and the
  // newer file gets 06.03.2024 08:15 without being stored, so the stored copy sits between the
  // two.
  std::ofstream(olderFile) << *mc->getYamlWallet(wallet->walledId());
  setDateTimeNowForTesting([] { return localDateTime(2024, 3, 5, 12, 30); });
  ASSERT_TRUE(mc->onWalletChanged());
  wallet->account->dateU = localDateTime(2024, 3, 6, 8, 15);
  const auto newerFile = home / "newer.txt";
  std::ofstream(newerFile) << wallet->toYaml();
  mc->forgetKey();
  // Kept to prove that a refused import leaves the store unchanged.
  const std::string storedText = *mc->getYamlWallet(wallet->walledId());

  const struct {
    const char* name;
    std::filesystem::path file;
    bool replace;
    const char* newer;
  } cases[] = {
      {"stored copy newer, kept", olderFile, false,
       "Die gespeicherte Fassung ist neuer (zuletzt verwendet am 05.03.2024 12:30) als die "
       "importierte Datei (05.03.2024 10:00)."},
      {"file newer, replaced", newerFile, true,
       "Die importierte Datei ist neuer (zuletzt verwendet am 06.03.2024 08:15) als die "
       "gespeicherte Fassung (05.03.2024 12:30)."},
  };
  unlockWith(window, "pw");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.okCancelDialogs.clear();
    window.openFileAnswers.push_back(c.file);
    window.okCancelAnswers.push_back(c.replace);
    // Started without waiting; it pushes the import screen above the home screen, at stack index
    // 1.
    auto flow = index->goToImportWallet();
    auto import = std::dynamic_pointer_cast<ImportController>(window.stack().at(1));
    ASSERT_NE(import, nullptr);
    runSync(import->loadWalletFile());
    ASSERT_EQ(window.okCancelDialogs.size(), 1u);
    const OkCancelDialog& asked = window.okCancelDialogs[0];
    EXPECT_EQ(asked.title, "Schlüsselbund 'Anna' ersetzen?");
    EXPECT_NE(asked.message.find(c.newer), std::string::npos) << asked.message;
    EXPECT_EQ(asked.okLabel, "Ersetzen");
    if (!c.replace) {
      EXPECT_EQ(window.top(), import);
      EXPECT_EQ(mc->wallet, nullptr);
      EXPECT_EQ(*mc->getYamlWallet(wallet->walledId()), storedText);
      // Closing the import screen by hand lets the waiting import flow finish.
      window.goBack();
    }
    runSync(std::move(flow));
    EXPECT_EQ(window.top(), index);
    EXPECT_EQ(mc->wallet != nullptr, c.replace);
  }
  // Replacing overwrites the one stored wallet rather than adding a second.
  EXPECT_EQ(mc->walletsInBox().size(), 1u);
}

TEST_F(FlowTest, FailedSaveOfAnImportIsShownAndNothingOpens) {
  const auto file = home / "anna.txt";
  // The file is written but never stored; with the store closed, saving it after the unlock fails.
  std::ofstream(file) << makeUnlockedWallet("Anna", "pw")->toYaml();
  mc->walletsBox->close();
  window.openFileAnswers.push_back(file);
  unlockWith(window, "pw");
  auto flow = index->goToImportWallet();
  auto import = std::dynamic_pointer_cast<ImportController>(window.stack().at(1));
  ASSERT_NE(import, nullptr);
  runSync(import->loadWalletFile());
  expectOneFailureDialog(window,
                         "Schlüsselbund importieren: Der Schlüsselbund konnte nicht gespeichert "
                         "werden.\n\n");
  EXPECT_EQ(window.top(), import);
  EXPECT_EQ(mc->wallet, nullptr);
  // Going back ends the waiting flow before the test ends.
  window.goBack();
  runSync(std::move(flow));
}

TEST_F(FlowTest, UnlockingAPartlyReadableWalletSaysSo) {
  auto wallet = makeUnlockedWallet("Anna", "pw");
  auto server = makeServer(kDeadUrl, "Demo");
  auto account = std::make_shared<Account>();
  account->userId = "p-1";
  ASSERT_TRUE(account->createNewKeys());
  server->accounts.push_back(account);
  wallet->servers.push_back(server);
  openWallet(wallet);
  mc->forgetKey();
  std::string text = *mc->getYamlWallet(wallet->walledId());
  // Finds the first DATE_U after ACCOUNTS: and replaces its value up to the line end, giving
  // "DATE_U: morgen", a text that is not a date.
  const size_t date = text.find("DATE_U:", text.find("ACCOUNTS:"));
  text.replace(date, text.find('\n', date) - date, "DATE_U: morgen");
  // Written straight into the store, bypassing the wallet's own saving.
  ASSERT_TRUE(mc->walletsBox->put(StoreKey(wallet->walledId()), Value(text)));

  unlockWith(window, "pw");
  runSync(index->onWalletChoose(mc->walletsInBox().at(0)));
  ASSERT_NE(mc->wallet, nullptr);
  // The wallet still opens, and the only message is the unread-entries notice.
  EXPECT_EQ(window.messages, std::vector<std::string>{IndexController::kUnreadEntries});
  // After unlocking, the stored text still holds the unreadable entry.
  EXPECT_NE(mc->getYamlWallet(wallet->walledId())->find("DATE_U: morgen"), std::string::npos);
}

// Only the server's record of the participant can show a mismatch; a check
// that got no such answer asks for no new registration.
TEST_F(FlowTest, FailedRegistrationCheckOffersNoReRegistration) {
  int status = 0;
  // Answers every request with the current case's status; status is captured by reference, so each
  // case can change it.
  TlsTestServer peer([&](const TestRequest&) {
    TestResponse response;
    response.status = status;
    response.body = "Error: nicht verfügbar\n";
    return response;
  });
  const std::string savedCa = Settings::current().caFile;
  // Points the client at the test server's certificate authority so its TLS answers are accepted;
  // the old value is put back at the end.
  Settings::current().caFile = peer.caFile();
  const struct {
    const char* name;
    std::string url;
    int status;
  } cases[] = {
      {"no answer", kDeadUrl, 0},
      {"unknown participant", peer.url("/vorlix"), 404},
      {"server error", peer.url("/vorlix"), 500},
  };
  auto wallet = makeUnlockedWallet("Anna", "pw");
  wallet->account->userId = "p-1";
  openWallet(wallet);
  // Makes connecting succeed in every case, so only the registration check meets the failure.
  index->getServerInfo = [](std::shared_ptr<VotingServer>,
                            std::shared_ptr<const Account>) -> Task<ServerResponse> {
    ServerResponse answer;
    answer.statusCode = 200;
    co_return answer;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    status = c.status;
    mc->forgetServer();
    // Clears the check's result, so a value left by an earlier case cannot make this one pass.
    wallet->account->pubKeysOnServerValid.reset();
    runSync(index->_connectToServer(makeServer(c.url, "Demo")));
    ASSERT_NE(mc->server, nullptr);
    EXPECT_FALSE(wallet->account->pubKeysOnServerValid.has_value());
    // There is no reRegistration card: a check without a participant record leaves the keys
    // unknown.
    EXPECT_EQ(cardKinds(), (std::vector<IndexCardKind>{K::connected, K::events}));
  }
  Settings::current().caFile = savedCa;
}

}  // namespace
}  // namespace vorlix::test
