// The server screen against the local server: the list from the directory
// and the wallet, connecting, the errors of a server's details, and
// reconnecting the last server when a wallet is unlocked.

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "async/sleep.h"
#include "flow_fixture.h"
#include "support/devserver_fixture.h"
#include "support/tls_test_server.h"
#include "support/vectors.h"
#include "ui/screen_routes.h"
#include "ui/server_user_manager/server_user_manager_controller.h"
#include "ui/voting_server/server_url_controller.h"
#include "ui/wallet/decrypt_wallet_controller.h"

namespace vorlix::test {
namespace {

using K = IndexCardKind;
using namespace std::chrono_literals;

// Fixture for the server screen tests, run against the local server of LocalServerFlowTest; its
// helpers build wallet entries, a screen whose list is already loaded, and read back the address
// stored as the last server.
class ServerScreenFlow : public LocalServerFlowTest {
 public:
  // Tests compare entry names, titles and card subtitles against the name the local server reports
  // in its info, so they do not depend on a fixed server name.
  [[nodiscard]] std::string localName() const { return local->info()["serverName"]; }

  // A wallet entry for the local server under the given name, without keys,
  // holding one account.
  std::shared_ptr<VotingServer> storedEntry(const std::string& name) {
    // The entry has an address and a name but no keys, so a test can tell an entry that a connect
    // refreshed (keys set) from one it left alone (publicKeyX still empty).
    auto entry = std::make_shared<VotingServer>();
    entry->url = local->endpoint();
    entry->name = name;
    // The one account with event "g1/e1" shows whether a refreshed entry kept its accounts, and it
    // makes titles end in "Accounts: 1".
    auto account = std::make_shared<Account>();
    account->mode = Mode::voting;
    account->eventId = "g1/e1";
    entry->accounts.push_back(account);
    return entry;
  }

  // runSync waits for initController to finish, so servers, response and listFailure are final
  // before the caller reads them.
  std::shared_ptr<ServerUrlController> listedScreen() {
    auto screen = ServerUrlController::create();
    runSync(screen->initController());
    return screen;
  }

  // With no stored value the default Value() is not a string and the result is nullopt, which is
  // how the tests check that a failed connect stored no last server.
  [[nodiscard]] std::optional<std::string> lastServer() const {
    const Value last = mc->userBox->getValue(UserBoxEnum::userLastServer, Value());
    return last.string() ? std::optional<std::string>(*last.string()) : std::nullopt;
  }
};

TEST_F(ServerScreenFlow, DirectoryEntryIsListedOnceItIsTheWalletsServer) {
  auto wallet = makeUnlockedWallet("Anna", "pw");
  openWallet(wallet);

  // The new wallet holds no servers, so the only listed entry is the one from the directory,
  // marked fromServerList.
  auto screen = listedScreen();
  EXPECT_FALSE(screen->response.hasError()) << *screen->response.errorMessage();
  ASSERT_EQ(screen->servers.size(), 1u);
  const auto offered = screen->servers[0];
  EXPECT_TRUE(offered->fromServerList);
  EXPECT_EQ(offered->url, local->endpoint());
  EXPECT_EQ(ServerUrlController::entryTitle(*offered), localName());

  // A successful checkServer adds the entry to the wallet, makes it mc->server, copies the key
  // manager and keys from the details, and records its address as the last server.
  runSync(screen->checkServer(offered));
  ASSERT_FALSE(screen->response.hasError()) << *screen->response.errorMessage();
  ASSERT_EQ(wallet->servers.size(), 1u);
  const auto entry = wallet->servers[0];
  EXPECT_EQ(mc->server, entry);
  EXPECT_EQ(entry->name, localName()) << "the directory and the details name it alike";
  EXPECT_EQ(entry->keyManager, local->keyManagerUrl());
  EXPECT_EQ(entry->publicKeyConcatB64, local->info()["publicKey"].get<std::string>());
  EXPECT_EQ(lastServer(), local->endpoint());
  // Kept in the stored wallet.
  auto stored = Wallet::fromYaml(*mc->getYamlWallet(wallet->walledId()));
  ASSERT_EQ(stored->servers.size(), 1u);
  EXPECT_EQ(stored->servers[0]->name, localName());

  // The directory's entry is now the wallet's: listed once, with its accounts.
  auto again = listedScreen();
  // The directory's entry now matches the wallet's and is not listed a second time; a wallet
  // entry's title gets an account count, so "Name" from the directory becomes "Name\nAccounts: 0".
  ASSERT_EQ(again->servers.size(), 1u);
  EXPECT_EQ(again->servers[0], entry);
  EXPECT_EQ(ServerUrlController::entryTitle(*again->servers[0]), localName() + "\nAccounts: 0");
}

TEST_F(ServerScreenFlow, WithoutTheDirectoryTheWalletsServersAreOfferedWithTheReason) {
  auto wallet = makeUnlockedWallet("Anna", "pw");
  wallet->servers.push_back(storedEntry(localName()));
  openWallet(wallet);
  const std::string directory = Settings::current().directoryUrl;
  // Points the directory at an address where the list cannot be loaded; the saved value is put
  // back before the retry.
  Settings::current().directoryUrl = "https://127.0.0.1:1/directory/";

  auto screen = listedScreen();
  ASSERT_EQ(screen->servers.size(), 1u);
  EXPECT_EQ(screen->servers[0], wallet->servers[0]);
  EXPECT_EQ(ServerUrlController::entryTitle(*screen->servers[0]), localName() + "\nAccounts: 1");
  // The wallet's own entry is still offered although loading failed, and isBusy is false, so the
  // screen is not left waiting.
  ASSERT_TRUE(screen->response.hasError());
  EXPECT_TRUE(screen->response.errorMessage()->starts_with(
      "[ERROR]: Die Serverliste konnte nicht geladen werden: "))
      << *screen->response.errorMessage();
  EXPECT_FALSE(screen->response.isBusy);
  // The reason stays on the screen after the panel has shown the error.
  screen->response.setErrorMessage(std::nullopt);
  // listFailure is kept apart from response, so clearing the panel's error does not clear the line
  // on the screen.
  ASSERT_TRUE(screen->listFailure.has_value());
  EXPECT_TRUE(screen->listFailure->starts_with("Die Serverliste konnte nicht geladen werden: "));

  // "Erneut versuchen" once the directory answers: the line goes.
  Settings::current().directoryUrl = directory;
  // retryList reloads with the working directory and clears both listFailure and the response
  // error.
  runSync(screen->retryList());
  EXPECT_FALSE(screen->listFailure.has_value()) << *screen->listFailure;
  EXPECT_FALSE(screen->response.hasError());
  EXPECT_FALSE(screen->response.isBusy);
  ASSERT_EQ(screen->servers.size(), 1u) << "the directory's entry is the wallet's";
}

TEST_F(ServerScreenFlow, ConnectingRefreshesTheStoredEntryOrAddsARenamedServer) {
  const struct {
    const char* name;
    bool storedUnderCurrentName;
    size_t entriesAfter;
  } cases[] = {
      {"same identity: the stored entry is refreshed in place", true, 2},
      {"renamed server: a further entry", false, 2},
  };
  // Each case makes its own wallet after mc->forgetKey(), so nothing from the previous case is
  // current.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mc->forgetKey();
    auto wallet = makeUnlockedWallet("Anna", "pw");
    auto old = storedEntry("Alter Name");
    wallet->servers.push_back(old);
    auto same = c.storedUnderCurrentName ? storedEntry(localName()) : nullptr;
    if (same) wallet->servers.push_back(same);
    openWallet(wallet);

    auto screen = listedScreen();
    // Case one: wallet {old, same}, the directory's entry merges into same. Case two: wallet
    // {old}, the directory's entry is new. "Alter Name" keeps old from merging in both.
    ASSERT_EQ(screen->servers.size(), 2u)
        << "the wallet's entries; the directory's is one of them or new";
    runSync(screen->checkServer(screen->servers[0]));
    ASSERT_FALSE(screen->response.hasError()) << *screen->response.errorMessage();

    // Worked out: case one stays at 2 entries with same refreshed and its "g1/e1" account kept;
    // case two grows from 1 to 2 with a new entry that has no accounts.
    ASSERT_EQ(wallet->servers.size(), c.entriesAfter);
    EXPECT_EQ(wallet->servers[0], old);
    EXPECT_EQ(old->name, "Alter Name") << "the other entry stays as it was";
    EXPECT_FALSE(old->publicKeyX.has_value());
    const auto current = mc->server;
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, wallet->servers[1]);
    EXPECT_EQ(current->name, localName());
    EXPECT_TRUE(current->publicKeyX && current->publicKeyEd);
    EXPECT_EQ(current->keyManager, local->keyManagerUrl());
    if (same) {
      // The same record: its accounts are those of the current server.
      EXPECT_EQ(current, same);
      ASSERT_EQ(current->accounts.size(), 1u);
      EXPECT_EQ(current->accounts[0]->eventId, "g1/e1");
    } else {
      EXPECT_TRUE(current->accounts.empty());
    }
  }
}

TEST_F(ServerScreenFlow, DetailsErrorsLeaveTheCurrentServerAndTheWallet) {
  // The real server keys from the test vector give the "no server data" case a usable key, so it
  // fails only for the missing Server-Data.
  const std::string keys = loadVector("keys.json")["server"]["public_keys_concat"];
  const struct {
    const char* name;
    std::string body;
    const char* error;
  } cases[] = {
      {"no public key", "Server-Data:\n  name: X\n", "[ERROR]: Missing PublicKey"},
      {"no server data", "Public-Key: " + keys + "\n",
       "[ERROR]: Wrong Server, can not talk with him"},
      {"keys unusable", "Public-Key: QUJD\nServer-Data:\n  name: X\n",
       "[ERROR]: Can not create Public Keys"},
  };
  auto wallet = makeUnlockedWallet("Anna", "pw");
  wallet->account->userId = "p-1";
  auto connected = makeServer(local->endpoint(), "Vorher");
  wallet->servers.push_back(connected);
  openWallet(wallet);
  // Setting mc->server directly, not through checkServer, lets each case check that the current
  // server stays as it was.
  mc->server = connected;
  const std::string savedCa = Settings::current().caFile;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each fake server answers every request with the case's body; pointing caFile at its CA lets
    // the client accept its certificate.
    TlsTestServer fake([&](const TestRequest&) {
      TestResponse response;
      response.body = c.body;
      return response;
    });
    Settings::current().caFile = fake.caFile();
    auto entry = std::make_shared<VotingServer>();
    entry->url = fake.url("/vorlix/");
    entry->fromServerList = true;

    auto screen = ServerUrlController::create();
    runSync(screen->checkServer(entry));
    EXPECT_EQ(screen->response.errorMessage(), c.error);
    // Status 200 shows the request itself succeeded; each error comes from checking the body of
    // the details.
    EXPECT_EQ(screen->response.statusCode, 200);
    EXPECT_FALSE(screen->response.isBusy);
    EXPECT_EQ(mc->server, connected);
    EXPECT_EQ(wallet->servers.size(), 1u);
    // No last server was stored before, and a failed connect stores none.
    EXPECT_EQ(lastServer(), std::nullopt);
  }
  // caFile is restored before the last part, which needs no fake server.
  Settings::current().caFile = savedCa;

  // A server that cannot be reached: its error, nothing changes.
  auto screen = ServerUrlController::create();
  auto dead = std::make_shared<VotingServer>();
  dead->url = "https://127.0.0.1:1/vorlix/";
  runSync(screen->checkServer(dead));
  EXPECT_TRUE(screen->response.hasError());
  EXPECT_EQ(mc->server, connected);
  EXPECT_EQ(wallet->servers.size(), 1u);
}

// Connects to the first listed server once the list is there.
Task<void> connectFirstListed(std::shared_ptr<ServerUrlController> screen) {
  while (!screen->listBuilt) co_await sleepFor(10ms);
  // The loop above polls listBuilt every 10 ms, so this waits for the screen's own loading; with
  // an empty list it ends without connecting.
  if (!screen->servers.empty()) co_await screen->checkServer(screen->servers.front());
}

TEST_F(ServerScreenFlow, HomeConnectsAndRegistersWhenTheAccountHasNoUserId) {
  const struct {
    const char* name;
    std::optional<std::string> userId;
    bool registrationOpened;
    std::vector<IndexCardKind> cards;
  } cases[] = {
      {"with a user id: the screen closes by itself", "p-1", false, {K::connected, K::events}},
      {"without: the registration, then home",
       std::nullopt,
       true,
       {K::connected, K::registration, K::events}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mc->forgetKey();
    auto wallet = makeUnlockedWallet("Anna", "pw");
    wallet->account->userId = c.userId;
    openWallet(wallet);
    bool registrationOpened = false;
    // Runs for every screen the window opens: the server screen starts the connect as its own
    // work, and the registration screen checks that a server is already current and closes itself.
    window.onOpen = [&](std::shared_ptr<ScreenController> screen) {
      if (auto server = std::dynamic_pointer_cast<ServerUrlController>(screen)) {
        server->run(connectFirstListed(server));
      } else if (std::dynamic_pointer_cast<ServerUserManagerController>(screen)) {
        registrationOpened = true;
        // The home screen was asked to show the connection before.
        EXPECT_NE(mc->server, nullptr);
        window.goBack();
      }
    };
    // goToServerPage returns once the screens it opened are closed; a user id skips the
    // registration, so its card is missing from the list.
    runSync(index->goToServerPage());
    EXPECT_EQ(registrationOpened, c.registrationOpened);
    EXPECT_EQ(window.stack().size(), 1u) << "back on the home screen";
    EXPECT_EQ(cardKinds(), c.cards);
    EXPECT_EQ(index->cards()[0].title, "Verbunden");
    EXPECT_EQ(index->cards()[0].subtitle, "Server: " + localName());
  }
}

TEST_F(ServerScreenFlow, UnlockingReconnectsTheStoredEntryOfTheLastServer) {
  auto wallet = makeUnlockedWallet("Anna", "pw");
  wallet->account->userId = "p-1";
  wallet->servers.push_back(storedEntry("Alter Name"));
  wallet->servers.push_back(storedEntry(localName()));
  openWallet(wallet);
  // Stores the local address as the last server, then mc->forgetKey() drops the unlocked wallet.
  ASSERT_TRUE(mc->userBox->setValue(UserBoxEnum::userLastServer, Value(local->endpoint())));
  mc->forgetKey();

  // Reading the wallet back from its stored YAML gives a locked copy with fresh entry objects.
  auto locked = Wallet::fromYaml(*mc->getYamlWallet(wallet->walledId()));
  // The only screen opened here is the unlock screen; it gets the password and decrypts.
  window.onOpen = [](std::shared_ptr<ScreenController> screen) {
    auto unlock = std::dynamic_pointer_cast<DecryptWalletController>(screen);
    unlock->pwdController.setText("pw");
    unlock->onClickDecryptWallet();
  };
  runSync(index->onWalletChoose(locked));
  ASSERT_NE(mc->wallet, nullptr);
  ASSERT_NE(mc->server, nullptr) << "the last server is reconnected";
  // The first stored entry with the last server's address answered under
  // the local server's own name, so its entry of that name is current.
  ASSERT_EQ(mc->wallet->servers.size(), 2u);
  EXPECT_EQ(mc->server, mc->wallet->servers[1]);
  EXPECT_TRUE(mc->server->publicKeyX && mc->server->publicKeyEd);
  EXPECT_EQ(mc->server->keyManager, local->keyManagerUrl());
  // The reconnected entry is the stored one, so its account survives.
  ASSERT_EQ(mc->server->accounts.size(), 1u);
  EXPECT_EQ(cardKinds()[0], K::connected);
}

// The address the person taps is the one used and stored. A second address
// of the same server (the same keys) keeps the one entry with its accounts;
// a second server on another port under the same name is an entry of its own,
// and the first keeps its keys.
TEST_F(ServerScreenFlow, AnotherAddressIsAnotherServerUnlessTheKeysAreTheSame) {
  // A second local server that gives itself the first one's name.
  DevServer::Options options;
  // The second server reports the first one's name but has keys of its own.
  options.extraArgs = {"--name=" + localName()};
  DevServer second(options);
  TempDir trust;
  // Joining both CA files lets the client trust both servers at once; the inner block closes the
  // file before it is used.
  const auto bundle = trust.path() / "both-ca.pem";
  {
    std::ofstream out(bundle);
    out << std::ifstream(local->caFile()).rdbuf() << std::ifstream(second.caFile()).rdbuf();
  }
  Settings::current().caFile = bundle.string();

  std::string sameServerElsewhere = local->endpoint();
  sameServerElsewhere.replace(sameServerElsewhere.find("127.0.0.1"), 9, "localhost");
  const std::string localKeys = local->info()["publicKey"];
  const struct {
    const char* name;
    std::string address;
    std::string keys;
    size_t entries;
  } cases[] = {
      {"the same server under another host name", sameServerElsewhere, localKeys, 1},
      {"another server on another port, same name", second.endpoint(),
       second.info()["publicKey"].get<std::string>(), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mc->forgetKey();
    auto wallet = makeUnlockedWallet("Anna", "pw");
    wallet->account->userId = "p-1";
    openWallet(wallet);
    // Each connect uses a bare entry holding only the address, on a new screen, as when an address
    // is typed in.
    const auto connect = [&](const std::string& address) {
      auto entry = std::make_shared<VotingServer>();
      entry->url = address;
      auto screen = ServerUrlController::create();
      runSync(screen->checkServer(entry));
      EXPECT_FALSE(screen->response.hasError()) << *screen->response.errorMessage();
    };
    connect(local->endpoint());
    ASSERT_EQ(wallet->servers.size(), 1u);
    const auto first = wallet->servers[0];
    // Borrows the account from storedEntry so the first entry has one, which shows whether case
    // one keeps the entry.
    first->accounts.push_back(storedEntry(localName())->accounts[0]);

    connect(c.address);
    // Same keys keep the one entry with the new address; other keys add a second entry.
    ASSERT_EQ(wallet->servers.size(), c.entries);
    const auto current = mc->server;
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->url, c.address);
    EXPECT_EQ(current->publicKeyConcatB64, c.keys);
    EXPECT_EQ(lastServer(), c.address);
    if (c.entries == 1) {
      EXPECT_EQ(current, first);
      EXPECT_EQ(current->accounts.size(), 1u);
    } else {
      EXPECT_NE(current, first);
      EXPECT_TRUE(current->accounts.empty());
      EXPECT_EQ(first->url, local->endpoint());
      EXPECT_EQ(first->publicKeyConcatB64, localKeys) << "the first server keeps its keys";
    }
    // So it is stored, and so the next unlock finds it.
    auto stored = Wallet::fromYaml(*mc->getYamlWallet(wallet->walledId()));
    // The stored wallet has the same count, and its last entry carries the new address and keys.
    ASSERT_EQ(stored->servers.size(), c.entries);
    EXPECT_EQ(stored->servers.back()->url, c.address);
    EXPECT_EQ(stored->servers.back()->publicKeyConcatB64, c.keys);
  }
}

}  // namespace
}  // namespace vorlix::test
