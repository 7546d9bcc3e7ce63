// The application controller: the wallets store, the current wallet and
// server, the settings store and the application-data directory.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "objects/storage/event_store_names.h"
#include "utils/crypt/base64.h"
#include "utils/path_provider.h"
#include "wallet_fixture.h"

namespace vorlix::test {
namespace {

// The password the wallets in these tests are locked with and later reopened with.
const PasswordUnits kPassword = u"geheim";

// Reads the whole file as bytes, so the damaged-store test can compare the content exactly.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PathProvider, AppDataPathForHomeAndDataHome) {
  // Data home inside the home gives the hidden ".VorlixClient" in the home. Any other absolute
  // data home gives "de.VorlixClient" beneath it, and a relative one gives no path. For example
  // "/home/joe.x/share" is outside "/home/jo": components are compared, not string prefixes.
  const struct {
    const char* home;
    const char* dataHome;
    const char* expected;  // nullptr: no path
  } cases[] = {
      {"/home/jo", "/home/jo/.local/share", "/home/jo/.VorlixClient"},
      {"/home/jo.doe", "/home/jo.doe/.local/share", "/home/jo.doe/.VorlixClient"},
      {"/home/jo.doe/", "/home/jo.doe/data/", "/home/jo.doe/.VorlixClient"},
      {"/home/jo", "/srv/data", "/srv/data/de.VorlixClient"},
      {"/home/jo", "/srv/my.data/share", "/srv/my.data/share/de.VorlixClient"},
      {"/home/jo", "/home/joe.x/share", "/home/joe.x/share/de.VorlixClient"},
      {"/home/jo.doe", "/data/v1.2/", "/data/v1.2/de.VorlixClient"},
      {"", "/srv/data", "/srv/data/de.VorlixClient"},
      {"/home/jo", "relative/share", nullptr},
  };
  for (const auto& c : cases) {
    auto path = PathProvider::appDataPathFor(c.home, c.dataHome);
    if (!c.expected) {
      EXPECT_FALSE(path.has_value()) << c.dataHome;
    } else {
      ASSERT_TRUE(path.has_value()) << c.dataHome;
      EXPECT_EQ(path->string(), c.expected) << c.home << " " << c.dataHome;
    }
  }
}

TEST(PathProvider, AppDataPathFromEnvironment) {
  ScopedHome scoped;
  // The fixture's home alone gives the hidden directory in that home.
  EXPECT_EQ(PathProvider::getAppDataPath(), scoped.home() / ".VorlixClient");

  const auto dotted = scoped.home().parent_path() / "jo.doe";
  setenv("HOME", dotted.c_str(), 1);
  // With XDG_DATA_HOME unset, a HOME whose name contains a dot still gives the hidden directory in
  // it.
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(PathProvider::getAppDataPath(), dotted / ".VorlixClient");

  const auto outside = scoped.home().parent_path() / "xdg";
  setenv("XDG_DATA_HOME", outside.c_str(), 1);
  // A data home outside the home switches to the "de." directory beneath it.
  EXPECT_EQ(PathProvider::getAppDataPath(), outside / "de.VorlixClient");
}

TEST_F(MainControllerTest, StoresLiveInTheHiddenDirectoryOfTheHome) {
  // The fixture's controller keeps its stores under the fixture's home, and creating it registers
  // the life-cycle and websocket controllers.
  EXPECT_EQ(mc->appDataPath, home.home() / ".VorlixClient");
  EXPECT_EQ(mc->walletsBox->path().parent_path(), home.home() / ".VorlixClient");
  EXPECT_EQ(MainController::to(), mc);
  EXPECT_NE(ControllerRegistry::find<LifeCycleController>(), nullptr);
  EXPECT_NE(ControllerRegistry::find<WsController>(), nullptr);
}

TEST_F(MainControllerTest, UnlockedWalletIsSavedRememberedAndListedNewestFirst) {
  auto anna = makeUnlockedWallet("Anna", kPassword);
  auto bert = makeUnlockedWallet("Bert", kPassword);
  ASSERT_TRUE(mc->onWalletDecrypted(anna));
  // The pause makes the two update dates differ, so newest-first order is certain.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(mc->onWalletDecrypted(bert));

  auto listed = mc->walletsInBox();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]->account->name, "Bert");
  EXPECT_EQ(listed[1]->account->name, "Anna");
  // The id of the last decrypted wallet is remembered under this key.
  EXPECT_EQ(mc->appBox->box()->get(StoreKey(std::string("AppBoxEnum.lastWallet"))),
            Value(bert->walledId()));

  // Unlocking Anna again: still two entries, Anna now first with a later date.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Anna is read back from the store and unlocked, as on a real start. Decrypting her again must
  // update her entry, not add one.
  auto annaAgain = Wallet::fromYaml(*mc->getYamlWallet(anna->walledId()));
  ASSERT_TRUE(annaAgain->decryptAccounts(kPassword));
  const DateTime before = *annaAgain->account->dateU;
  ASSERT_TRUE(mc->onWalletDecrypted(annaAgain));
  listed = mc->walletsInBox();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]->account->name, "Anna");
  EXPECT_GT(*listed[0]->account->dateU, before);
  EXPECT_EQ(mc->getYamlWallet(anna->walledId()), annaAgain->toYaml());
  EXPECT_FALSE(mc->getYamlWallet("unknown").has_value());
}

TEST_F(MainControllerTest, TextsInTheStoreThatAreNoWalletAreSkipped) {
  ASSERT_TRUE(mc->onWalletDecrypted(makeUnlockedWallet("Anna", kPassword)));
  // A text that does not read as a wallet and a non-text value are both ignored by walletsInBox.
  ASSERT_TRUE(mc->walletsBox->put(StoreKey(std::string("junk")), Value("SERVER:\n")));
  ASSERT_TRUE(mc->walletsBox->put(StoreKey(std::string("number")), Value(7)));
  EXPECT_EQ(mc->walletsInBox().size(), 1u);
}

TEST_F(MainControllerTest, ForgetKeyLocksTheWallet) {
  auto wallet = makeUnlockedWallet("Anna", kPassword);
  ASSERT_TRUE(mc->onWalletDecrypted(wallet));
  mc->server = makeServer("https://vote.example", "Demo");
  EXPECT_FALSE(mc->moderatorTools());
  mc->setModeratorTools(true);
  EXPECT_TRUE(mc->moderatorTools());
  // The title puts the account name in parentheses and falls back to the user id when the name is
  // empty.
  EXPECT_EQ(mc->currentWalletAppBarTitle(), "(Anna)");
  wallet->account->name.clear();
  wallet->account->userId = "p-7";
  EXPECT_EQ(mc->currentWalletAppBarTitle(), "(p-7)");

  mc->forgetKey();
  EXPECT_EQ(mc->wallet, nullptr);
  EXPECT_EQ(mc->server, nullptr);
  EXPECT_FALSE(mc->moderatorTools());
  EXPECT_EQ(mc->currentWalletAppBarTitle(), "");
  // With no wallet open this does not touch the value kept for Anna, which comes back once she is
  // unlocked again.
  mc->setModeratorTools(std::nullopt);
  EXPECT_EQ(mc->walletsInBox().size(), 1u) << "the wallet stays in the store";

  // The switch was kept in the wallet's own store.
  auto again = Wallet::fromYaml(*mc->getYamlWallet(wallet->walledId()));
  ASSERT_TRUE(again->decryptAccounts(kPassword));
  ASSERT_TRUE(mc->onWalletDecrypted(again));
  EXPECT_TRUE(mc->moderatorTools());
}

TEST_F(MainControllerTest, DeleteWallet) {
  // Succeeds without effect when no wallet is current, both before any wallet and after forgetKey.
  ASSERT_TRUE(mc->deleteWallet()) << "nothing to do";
  auto kept = makeUnlockedWallet("Kept", kPassword);
  ASSERT_TRUE(mc->onWalletDecrypted(kept));
  mc->forgetKey();
  const std::string before = *mc->getYamlWallet(kept->walledId());
  ASSERT_TRUE(mc->deleteWallet());
  EXPECT_EQ(mc->getYamlWallet(kept->walledId()), before) << "no current wallet: nothing changes";

  auto gone = makeUnlockedWallet("Gone", kPassword);
  ASSERT_TRUE(mc->onWalletDecrypted(gone));
  // Removes only the current wallet's entry and clears the current wallet. Kept stays stored.
  ASSERT_TRUE(mc->deleteWallet());
  EXPECT_EQ(mc->wallet, nullptr);
  EXPECT_FALSE(mc->getYamlWallet(gone->walledId()).has_value());
  EXPECT_TRUE(mc->getYamlWallet(kept->walledId()).has_value());
  EXPECT_EQ(mc->walletsInBox().size(), 1u);
}

TEST_F(MainControllerTest, GetLastServerMatchesTheStoredUrl) {
  auto wallet = makeUnlockedWallet("Anna", kPassword);
  auto server = makeServer("https://vote.example/api", "Demo");
  wallet->servers.push_back(server);
  ASSERT_TRUE(mc->onWalletDecrypted(wallet));
  // Null when nothing is stored or the stored URL matches none of the wallet's servers. On a match
  // the wallet's own server object is returned.
  EXPECT_EQ(mc->getLastServer(), nullptr) << "never stored";
  ASSERT_TRUE(mc->userBox->setValue(UserBoxEnum::userLastServer, Value("https://gone.example")));
  EXPECT_EQ(mc->getLastServer(), nullptr);
  ASSERT_TRUE(mc->userBox->setValue(UserBoxEnum::userLastServer, Value(server->url)));
  EXPECT_EQ(mc->getLastServer(), server);
}

TEST_F(MainControllerTest, WalletChangesAreSaved) {
  auto wallet = makeUnlockedWallet("Anna", kPassword);
  // Returns false while no wallet is open.
  EXPECT_FALSE(mc->onWalletChanged()) << "no wallet open";
  ASSERT_TRUE(mc->onWalletDecrypted(wallet));
  wallet->servers.push_back(makeServer("https://vote.example", "Demo"));
  ASSERT_TRUE(mc->onWalletChanged(false));
  auto stored = Wallet::fromYaml(*mc->getYamlWallet(wallet->walledId()));
  ASSERT_EQ(stored->servers.size(), 1u);
  EXPECT_EQ(stored->account->dateU, wallet->account->dateU);
}

TEST_F(MainControllerTest, EventStoresAreEncryptedWithTheWalletKey) {
  std::string error;
  // Without an open wallet there is no key for the store, so it returns null and fills the error
  // text.
  EXPECT_EQ(mc->getEventBoxLotCodes("https://host/x_y", "e 1", &error), nullptr);
  EXPECT_FALSE(error.empty());

  auto wallet = makeUnlockedWallet("Anna", kPassword);
  ASSERT_TRUE(mc->onWalletDecrypted(wallet));
  auto codes = mc->getEventBoxLotCodes("https://host/x_y", "e 1", &error);
  ASSERT_NE(codes, nullptr) << error;
  EXPECT_EQ(codes->name(), "Event-host-x-y-e-1-LotCodes-" + wallet->walledId());
  ASSERT_TRUE(codes->add(Value("MARKER-CODE")));
  // Releases the code store before the participants store is opened.
  codes.reset();
  auto members = mc->getEventBoxParticipants("https://host/x_y", "e 1", &error);
  ASSERT_NE(members, nullptr) << error;
  EXPECT_EQ(members->name(),
            eventParticipantsStoreName("https://host/x_y", "e 1", wallet->walledId()));

  // Another wallet's key does not open the first wallet's code store.
  auto other = makeUnlockedWallet("Bert", kPassword);
  std::string otherError;
  // Bert's string key must not open the store made with Anna's key.
  auto storeKey = other->pwdForStrings();
  EXPECT_EQ(Store::open(mc->storeFolder(), "Event-host-x-y-e-1-LotCodes-" + wallet->walledId(),
                        std::move(storeKey), &otherError),
            nullptr);
}

TEST_F(MainControllerTest, DamagedWalletsStoreIsReportedNotOverwritten) {
  ASSERT_TRUE(mc->onWalletDecrypted(makeUnlockedWallet("Anna", kPassword)));
  const auto file = mc->walletsBox->path();
  // The controller is dropped and the registry cleared before the file is overwritten, so no open
  // store holds it.
  mc.reset();
  ControllerRegistry::clear();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // 4096 copies of one filler byte replace the store's content.
    out << std::string(4096, '\x5a');
  }
  const std::string damaged = readFile(file);

  mc = MainController::create();
  mc->initController();
  StoreResult opened = mc->initBoxen();
  EXPECT_FALSE(opened);
  EXPECT_FALSE(opened.error.empty());
  EXPECT_TRUE(mc->walletsInBox().empty());
  // An unreadable store is reported and refuses new wallets, and the file on disk stays exactly as
  // it was damaged.
  EXPECT_FALSE(mc->onWalletDecrypted(makeUnlockedWallet("Bert", kPassword)));
  EXPECT_EQ(readFile(file), damaged);
}

TEST_F(MainControllerTest, NoSecretReachesTheLog) {
  LogCapture log;
  const std::string password = "Sehr-geheim-42";
  auto wallet = makeUnlockedWallet("Anna", passwordFromUtf8(password));
  ASSERT_TRUE(mc->onWalletDecrypted(wallet));
  auto stored = Wallet::fromYaml(*mc->getYamlWallet(wallet->walledId()));
  // A wrong password and then the right one are tried, so the failure and success paths both write
  // log lines.
  EXPECT_FALSE(stored->decryptAccounts(passwordFromUtf8("falsch")));
  ASSERT_TRUE(stored->decryptAccounts(passwordFromUtf8(password)));
  ASSERT_FALSE(log.lines.empty());

  const SecureBytes& x = wallet->account->keyPairX->privateKey;
  const SecureBytes& seed = wallet->account->keyPairEd->seed;
  // Each secret is checked as plain text, hex and base64: the password, the private X25519 key,
  // the Ed25519 seed and the wallet's string key.
  for (const std::string& secret :
       {password, toHex(x.span()), base64Encode(x.span()), toHex(seed.span()),
        base64Encode(seed.span()), toHex(wallet->pwdForStrings()->span())}) {
    EXPECT_FALSE(log.contains(secret)) << "a secret was logged";
  }
}

}  // namespace
}  // namespace vorlix::test
