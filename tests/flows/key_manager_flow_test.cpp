// The identity verification against the local server's key manager: the
// login in a scripted login window (the test posts the login and
// confirmation forms as the browser would), both redirect branches, the key
// submission, renewal, cancelling, the back action, and answers that cannot
// be used, from a small server of the test's own.

#include <libsoup/soup.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "async/manual_clock.h"
#include "exchange/soup_exchange.h"
#include "flow_fixture.h"
#include "objects/account.h"
#include "objects/voting_server.h"
#include "objects/wallet.h"
#include "ui/key_manager/key_manager_page_controller.h"
#include "ui/voting_server/server_url_controller.h"

namespace vorlix::test {
namespace {

using Kind = KeyManagerCard::Kind;

// What the scripted login windows were asked to do.
struct LoginWindows {
  std::vector<std::string> loaded;
  int opened = 0;
  int closed = 0;
  LoginWindow* current = nullptr;
};

class ScriptedLoginWindow : public LoginWindow {
 public:
  explicit ScriptedLoginWindow(LoginWindows& log) : _log(log) {
    ++_log.opened;
    _log.current = this;
  }
  ~ScriptedLoginWindow() override {
    if (_log.current == this) _log.current = nullptr;
  }
  void load(const std::string& url) override { _log.loaded.push_back(url); }
  void close() override { ++_log.closed; }

 private:
  LoginWindows& _log;
};

class KeyManagerFlow : public LocalServerFlowTest {
 public:
  KeyManagerFlow() : LocalServerFlowTest(true) {}

  void SetUp() override {
    LocalServerFlowTest::SetUp();
    clock = std::make_unique<ManualClock>(Clock::current().now());
    scopedClock = std::make_unique<ScopedClock>(*clock);
    LoginWindow::setFactoryForTesting(
        [this] { return std::make_unique<ScriptedLoginWindow>(windows); });
  }
  void TearDown() override {
    LoginWindow::setFactoryForTesting({});
    screen.reset();
    scopedClock.reset();
    LocalServerFlowTest::TearDown();
  }

  std::shared_ptr<Wallet> connectedWallet() {
    mc->forgetKey();
    auto wallet = makeUnlockedWallet("Anna", "pw");
    openWallet(wallet);
    auto servers = ServerUrlController::create();
    runSync(servers->initController());
    if (!servers->servers.empty()) runSync(servers->checkServer(servers->servers.front()));
    EXPECT_NE(mc->server, nullptr);
    return wallet;
  }

  // Runs the main loop until no key-manager request or submission runs.
  void settle() {
    const gint64 until = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    do {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      if (!screen->keyServerRequest && !screen->response.isBusy) return;
      g_usleep(1000);
    } while (g_get_monotonic_time() < until);
    ADD_FAILURE() << "the verification did not settle";
  }

  // One second on the clock: the delayed poll runs.
  void nextSecond() {
    clock->advance(KeyManagerPageController::kPollDelay);
    settle();
  }

  // A form sent from the login window's page.
  void browserPost(const std::string& url, const std::string& form) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = form;
    request.contentType = "application/x-www-form-urlencoded";
    HttpResult result = runSync(httpExchange(std::move(request)));
    ASSERT_EQ(result.statusCode, 200) << url << ": " << result.body.value_or(result.error);
  }

  void logIn(int index = 0) {
    ASSERT_FALSE(windows.loaded.empty());
    const auto& login = local->demo()["keyManagerLogins"][index];
    browserPost(windows.loaded.back(), "username=" + login["username"].get<std::string>() +
                                           "&password=" + login["password"].get<std::string>());
  }

  void startScreen() {
    screen = KeyManagerPageController::create();
    screen->startRegistration();
    settle();
  }

  // Start, login on the other host, the confirmation on the key manager's
  // own host, and the key submission.
  void verifyOnce() {
    startScreen();
    ASSERT_EQ(screen->infoBox().kind, Kind::openWindow);
    screen->onOpenBrowserWindow();
    logIn();
    nextSecond();
    ASSERT_EQ(screen->infoBox().kind, Kind::openWindow);
    screen->onOpenBrowserWindow();
    browserPost(windows.loaded.back(), "confirmed=1");
    nextSecond();
    settle();
  }

  [[nodiscard]] std::string host(const std::string& url) const { return hostOf(url); }

  std::unique_ptr<ManualClock> clock;
  std::unique_ptr<ScopedClock> scopedClock;
  LoginWindows windows;
  std::shared_ptr<KeyManagerPageController> screen;
};

TEST_F(KeyManagerFlow, LoginOnAnotherHostThenConfirmationRegistersTheKeys) {
  LogCapture log;
  auto wallet = connectedWallet();
  const std::string kmHost = host(local->keyManagerUrl());

  screen = KeyManagerPageController::create();
  screen->startRegistration();
  EXPECT_EQ(screen->infoBox().kind, Kind::verifying) << "no window to open before the answer";
  screen->onOpenBrowserWindow();
  EXPECT_EQ(windows.opened, 0);
  settle();
  EXPECT_EQ(screen->regStatus, RegStatus::startLogin);
  EXPECT_TRUE(screen->_isKeyCloakRedirect);
  EXPECT_NE(host(screen->pendingWindowUrl), kmHost) << "the login page is on the other host";
  EXPECT_TRUE(screen->urlStatus.has_value());
  EXPECT_EQ(screen->infoBox().kind, Kind::openWindow);
  EXPECT_EQ(windows.opened, 0) << "the window waits for the click";

  screen->onOpenBrowserWindow();
  ASSERT_EQ(windows.loaded.size(), 1u);
  EXPECT_TRUE(screen->webTabIsOpen);
  EXPECT_EQ(screen->infoBox().kind, Kind::none) << "the login page is shown";
  EXPECT_TRUE(screen->pendingWindowUrl.empty());
  screen->onOpenBrowserWindow();
  EXPECT_EQ(windows.loaded.size(), 1u) << "nothing more to open";

  // Before the login the poll re-arms itself while the window is open.
  nextSecond();
  EXPECT_TRUE(screen->pollPending());
  EXPECT_FALSE(screen->keyData.has_value());

  logIn();
  // The status answer with key data starts the register request and closes
  // the window; while that request runs no second request starts.
  clock->advance(KeyManagerPageController::kPollDelay);
  const gint64 until = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!screen->keyData && g_get_monotonic_time() < until)
    g_main_context_iteration(nullptr, TRUE);
  ASSERT_TRUE(screen->keyData.has_value());
  EXPECT_EQ(screen->keyData->participantStatus, "unregistered");
  EXPECT_TRUE(screen->keyServerRequest) << "the register request is in flight";
  EXPECT_FALSE(screen->webTabIsOpen);
  EXPECT_EQ(windows.closed, 1);
  settle();

  // The register request answers with the confirmation on the key
  // manager's own host: the window is offered again.
  EXPECT_FALSE(screen->_isKeyCloakRedirect);
  EXPECT_EQ(host(screen->pendingWindowUrl), kmHost);
  EXPECT_EQ(screen->infoBox().kind, Kind::openWindow);
  EXPECT_TRUE(log.contains("onRegister"));

  screen->onOpenBrowserWindow();
  EXPECT_EQ(windows.opened, 2);
  // The person takes a while on the confirmation page: the window stays
  // open and the register address is asked again each second.
  for (int second = 0; second < 3; ++second) {
    nextSecond();
    ASSERT_TRUE(screen->webTabIsOpen) << "second " << second;
    EXPECT_TRUE(screen->pollPending());
    EXPECT_EQ(screen->regStatus, RegStatus::startLogin);
  }
  EXPECT_EQ(windows.closed, 1);
  browserPost(windows.loaded.back(), "confirmed=1");
  nextSecond();
  settle();

  ASSERT_EQ(screen->regStatus, RegStatus::finish) << screen->response.errorMessage().value_or("");
  EXPECT_EQ(screen->infoBox().kind, Kind::finished);
  EXPECT_EQ(wallet->account->userId, screen->keyData->participantId);
  EXPECT_EQ(wallet->account->pubKeysOnServerValid, true);
  EXPECT_FALSE(wallet->account->credential.has_value());
  EXPECT_FALSE(screen->keyData->credential.has_value()) << "the credential is wiped";
  EXPECT_NE(mc->getYamlWallet(wallet->walledId()).value_or("").find(screen->keyData->participantId),
            std::string::npos)
      << "saved";
  EXPECT_FALSE(screen->webTabIsOpen);
  EXPECT_FALSE(screen->pollPending());
  EXPECT_FALSE(log.contains("\"credential\""));
  EXPECT_FALSE(screen->onWillPop()) << "leaving after success goes home";
}

TEST_F(KeyManagerFlow, KnownParticipantRenewsAndClosingTheWindowWhileCompleteDoesNotCancel) {
  LogCapture log;
  auto wallet = connectedWallet();
  verifyOnce();
  ASSERT_EQ(screen->regStatus, RegStatus::finish);
  const std::string firstId = *wallet->account->userId;

  startScreen();
  screen->onOpenBrowserWindow();
  logIn();
  nextSecond();
  ASSERT_TRUE(screen->keyData.has_value());
  EXPECT_EQ(screen->keyData->participantStatus, "complete");
  EXPECT_TRUE(log.contains("onRenewal"));
  ASSERT_EQ(screen->infoBox().kind, Kind::openWindow);

  screen->onOpenBrowserWindow();
  ASSERT_NE(windows.current, nullptr);
  windows.current->onClosed();
  EXPECT_NE(screen->regStatus, RegStatus::canceled) << "the key manager reported complete";
  EXPECT_FALSE(screen->webTabIsOpen);

  // Confirmed anyway: the renewal hands out a new credential.
  browserPost(windows.loaded.back(), "confirmed=1");
  screen->onRenewal();
  settle();
  EXPECT_EQ(screen->regStatus, RegStatus::finish) << screen->response.errorMessage().value_or("");
  EXPECT_EQ(wallet->account->userId, firstId);
}

TEST_F(KeyManagerFlow, ClosingTheWindowByHandCancelsAndRestartBeginsAgain) {
  connectedWallet();
  startScreen();
  screen->onOpenBrowserWindow();
  ASSERT_NE(windows.current, nullptr);
  windows.current->onClosed();
  EXPECT_EQ(screen->regStatus, RegStatus::canceled);
  EXPECT_FALSE(screen->pollPending());
  auto card = screen->infoBox();
  EXPECT_EQ(card.kind, Kind::canceled);
  EXPECT_EQ(card.title, "Verifizierung abgebrochen");
  ASSERT_EQ(card.buttons.size(), 2u);
  EXPECT_EQ(card.buttons[1].label, "Verifizierung erneut starten");

  screen->perform(card.buttons[1].action);
  settle();
  EXPECT_EQ(screen->regStatus, RegStatus::startLogin);
  EXPECT_EQ(screen->infoBox().kind, Kind::openWindow);
  EXPECT_FALSE(screen->pendingWindowUrl.empty());
}

TEST_F(KeyManagerFlow, BackActionStopsThePolling) {
  LogCapture log;
  connectedWallet();
  startScreen();
  screen->onOpenBrowserWindow();
  EXPECT_TRUE(screen->pollPending());
  EXPECT_TRUE(screen->onWillPop());
  EXPECT_EQ(screen->regStatus, RegStatus::aborted);
  EXPECT_FALSE(screen->webTabIsOpen);
  EXPECT_EQ(windows.closed, 1);
  const auto requests = std::count_if(log.lines.begin(), log.lines.end(), [](const auto& line) {
    return line.find("_loadDataFromKeyServer; url:") != std::string::npos;
  });
  nextSecond();
  nextSecond();
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const auto& line) {
                            return line.find("_loadDataFromKeyServer; url:") != std::string::npos;
                          }),
            requests);
}

TEST_F(KeyManagerFlow, AFailedPageLoadIsShown) {
  connectedWallet();
  startScreen();
  screen->onOpenBrowserWindow();
  ASSERT_NE(windows.current, nullptr);
  windows.current->onLoadFailed("TLS-Zertifikat ungültig");
  ASSERT_TRUE(screen->response.errorMessage().has_value());
  EXPECT_NE(screen->response.errorMessage()->find("TLS-Zertifikat ungültig"), std::string::npos);
}

// A key manager that gives one fixed answer.
class FixedAnswerServer {
 public:
  FixedAnswerServer(int status, std::string body) : _status(status), _body(std::move(body)) {
    _server = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(_server, nullptr, &FixedAnswerServer::answer, this, nullptr);
    soup_server_listen_local(_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(_server);
    char* text = g_uri_to_string(static_cast<GUri*>(uris->data));
    url = text;
    g_free(text);
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~FixedAnswerServer() {
    soup_server_disconnect(_server);
    g_object_unref(_server);
  }
  std::string url;

 private:
  static void answer(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer self) {
    auto* me = static_cast<FixedAnswerServer*>(self);
    soup_server_message_set_status(msg, me->_status, nullptr);
    soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, me->_body.data(),
                                     me->_body.size());
  }
  SoupServer* _server;
  int _status;
  std::string _body;
};

// The voting server refuses the credential: the account keeps the id it had,
// and the credential is gone.
TEST_F(KeyManagerFlow, RefusedSubmissionKeepsTheAccountAndDropsTheCredential) {
  auto wallet = connectedWallet();
  wallet->account->userId = "vorher";
  const std::string participant = local->demo()["participants"][0]["participantId"];
  FixedAnswerServer keyManager(200, R"({"profile": {"id": 7}, "participant_id": ")" + participant +
                                        R"(", "participant_status": "unregistered",
                                           "credential": "falsch-1234"})");
  mc->server->keyManager = keyManager.url;
  startScreen();
  EXPECT_EQ(screen->regStatus, RegStatus::error);
  EXPECT_TRUE(screen->response.hasError());
  EXPECT_EQ(wallet->account->userId, "vorher");
  EXPECT_FALSE(wallet->account->credential.has_value());
  ASSERT_TRUE(screen->keyData.has_value());
  EXPECT_FALSE(screen->keyData->credential.has_value());
  EXPECT_NE(wallet->account->pubKeysOnServerValid, true);
}

TEST_F(KeyManagerFlow, UnusableAnswersShowTheErrorCard) {
  struct Case {
    const char* name;
    int status;
    const char* body;
  };
  const Case cases[] = {
      {"not json", 200, "error"},
      {"server error", 500, R"({"redirect": "https://login.example/"})"},
      {"redirect to a script", 200, R"({"redirect": "javascript:window.close"})"},
      {"redirect to a file", 200, R"({"redirect": "file:///etc/passwd"})"},
      {"redirect without host", 200, R"({"redirect": "https:///login"})"},
      {"poll address not on the web", 200, R"({"url_status": "ftp://km.example/status"})"},
      {"credential without profile", 200, R"({"credential": "abcd"})"},
      {"credential with an incomplete profile", 200,
       R"({"profile": {"id": 3}, "credential": "abcd"})"},
      {"member of the wrong type", 200, R"({"redirect": 5})"},
  };
  connectedWallet();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixedAnswerServer keyManager(c.status, c.body);
    mc->server->keyManager = keyManager.url;
    startScreen();
    EXPECT_EQ(screen->regStatus, RegStatus::error);
    EXPECT_TRUE(screen->pendingWindowUrl.empty());
    auto card = screen->infoBox();
    EXPECT_EQ(card.kind, Kind::error);
    std::vector<std::string> labels;
    for (const auto& b : card.buttons) labels.push_back(b.label);
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Zurück", "Verifizierung erneut starten", "Check Status"}));
  }
}

}  // namespace
}  // namespace vorlix::test
