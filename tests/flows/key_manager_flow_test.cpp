// The identity verification against the local server's key manager: the
// login in a scripted login window (the test posts the login and
// confirmation forms as the browser would), both redirect branches, the key
// submission, renewal, cancelling, the back action, and answers that cannot
// be used, from a small server of the test's own.

#include <libsoup/soup.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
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
  // Every address handed to load(), in order. The helpers post their forms to the last one, which
  // is the page the newest window shows.
  std::vector<std::string> loaded;
  // Counts windows the factory made. closed counts only close() calls from the controller, not
  // onClosed() and not destruction.
  int opened = 0;
  int closed = 0;
  // The newest live window. Tests call onClosed() or onLoadFailed() on it to act as the person or
  // the web view would.
  LoginWindow* current = nullptr;
  // No web view: the factory makes no window, or the window shows nothing.
  bool noWindow = false;
  // Set by a test before a click. With cannotShow, every load() fails with the reason "keine
  // Web-Ansicht", which the cannot-open test looks for in the error message.
  bool cannotShow = false;
};

// Loads nothing and only records into the shared LoginWindows log, so the test itself posts the
// forms the page would send, to the address that was loaded.
class ScriptedLoginWindow : public LoginWindow {
 public:
  // Each window made counts as opened and becomes current, replacing any earlier one.
  explicit ScriptedLoginWindow(LoginWindows& log) : _log(log) {
    ++_log.opened;
    _log.current = this;
  }
  // Clears current only when it still points here, so an older window destroyed after a newer one
  // was made leaves the newer one current.
  ~ScriptedLoginWindow() override {
    if (_log.current == this) _log.current = nullptr;
  }
  // On failure the reason goes to error only if a pointer was given, and the address is not
  // recorded in loaded.
  bool load(const std::string& url, std::string* error) override {
    if (_log.cannotShow) {
      if (error) *error = "keine Web-Ansicht";
      return false;
    }
    _log.loaded.push_back(url);
    return true;
  }
  // Counts the close without clearing current or calling onClosed(), so a close by the controller
  // stays apart from a close by hand.
  void close() override { ++_log.closed; }

 private:
  // The fixture's windows member. The fixture declares it before screen, so it outlives every
  // window the controller holds.
  LoginWindows& _log;
};

// A key manager of the test's own: a fixed answer per page ("" answers
// every page without one of its own); the next request to a held page waits
// until release(), and is then answered as the page was when it came.
class ScriptedKeyManager {
 public:
  // One callback handles every path. The server listens on the IPv4 loopback at port 0, so the
  // system picks a free port, and the first listening URI is read back to learn that port for url.
  ScriptedKeyManager() {
    _server = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(_server, nullptr, &ScriptedKeyManager::onRequest, this, nullptr);
    soup_server_listen_local(_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(_server);
    char* text = g_uri_to_string(static_cast<GUri*>(uris->data));
    url = text;
    g_free(text);
    // The URI list holds a reference to each GUri; both the references and the list are dropped
    // here.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  // Answers and unrefs any held request before the server goes, so no paused message is left on a
  // disconnected server.
  ~ScriptedKeyManager() {
    release();
    soup_server_disconnect(_server);
    g_object_unref(_server);
  }
  ScriptedKeyManager(const ScriptedKeyManager&) = delete;
  ScriptedKeyManager& operator=(const ScriptedKeyManager&) = delete;

  // Replaces the earlier answer for that page. A request already held keeps the answer it caught
  // when it came, because onRequest copies it then.
  void answer(const std::string& page, int status, std::string body) {
    _answers[page] = {status, std::move(body)};
  }
  // Holds only the next matching request, because onRequest clears _held as soon as one matches.
  // The root request has page "" once the leading "/" is cut, so hold("") holds the start request.
  void hold(const std::string& page) { _held = page; }
  // Each waiting message gets its captured answer, is unpaused so libsoup sends it, and loses the
  // reference onRequest took.
  void release() {
    _held.reset();
    for (auto& [msg, answer] : _waiting) {
      reply(msg, answer);
      soup_server_message_unpause(msg);
      g_object_unref(msg);
    }
    _waiting.clear();
  }
  // Lets a test spin the main loop until the held request has reached the server.
  [[nodiscard]] size_t waiting() const { return _waiting.size(); }

  std::string url;  // ends in "/"

 private:
  // The default 404 with an empty body is what a page gets when neither it nor "" has an answer.
  struct Answer {
    int status = 404;
    std::string body;
  };
  // Sends the JSON content type for every body, including one that is not JSON. A null reason lets
  // libsoup use the status's standard phrase.
  static void reply(SoupServerMessage* msg, const Answer& answer) {
    soup_server_message_set_status(msg, answer.status, nullptr);
    soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, answer.body.data(),
                                     answer.body.size());
  }
  // libsoup passes the path without the query, so "/status?session=neu" looks up "status"; the
  // query table is ignored.
  static void onRequest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                        gpointer self) {
    auto* me = static_cast<ScriptedKeyManager*>(self);
    std::string page = path;
    if (page.starts_with("/")) page.erase(0, 1);
    auto found = me->_answers.find(page);
    if (found == me->_answers.end()) found = me->_answers.find("");
    // Copied now, so a later answer() for the page does not change what a held request gets.
    const Answer answer = found != me->_answers.end() ? found->second : Answer{};
    // The match resets _held, so one hold delays exactly one request. Pausing keeps the connection
    // open, and the added reference keeps the message alive past this callback.
    if (me->_held == page) {
      me->_held.reset();
      soup_server_message_pause(msg);
      me->_waiting.emplace_back(SOUP_SERVER_MESSAGE(g_object_ref(msg)), answer);
      return;
    }
    reply(msg, answer);
  }

  SoupServer* _server;
  std::map<std::string, Answer> _answers;
  std::optional<std::string> _held;
  std::vector<std::pair<SoupServerMessage*, Answer>> _waiting;
};

class KeyManagerFlow : public LocalServerFlowTest {
 public:
  KeyManagerFlow() : LocalServerFlowTest(true) {}

  // The manual clock starts at the real time and is installed for the test, so the controller's
  // delayed polls run only when the test advances it. The factory makes every login window a
  // scripted one, or none while noWindow is set.
  void SetUp() override {
    LocalServerFlowTest::SetUp();
    clock = std::make_unique<ManualClock>(Clock::current().now());
    scopedClock = std::make_unique<ScopedClock>(*clock);
    LoginWindow::setFactoryForTesting([this]() -> std::unique_ptr<LoginWindow> {
      if (windows.noWindow) return nullptr;
      return std::make_unique<ScriptedLoginWindow>(windows);
    });
  }
  // The screen goes before the scoped clock and the base teardown, so whatever it drops on
  // destruction happens while the manual clock and the local server still stand.
  void TearDown() override {
    LoginWindow::setFactoryForTesting({});
    screen.reset();
    scopedClock.reset();
    LocalServerFlowTest::TearDown();
  }

  // A fresh unlocked wallet connected to the first listed server. EXPECT rather than ASSERT means
  // a missing server fails the test but the wallet is still returned.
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
    // Pumps every ready event, then stops once no request or submission runs. A poll waiting for
    // the manual clock is neither, so this returns before that poll. Otherwise it sleeps 1 ms and
    // tries again, for up to 10 s.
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
    // Advancing by the poll's own delay makes the waiting poll due, and settle() then lets it and
    // whatever it starts finish.
    clock->advance(KeyManagerPageController::kPollDelay);
    settle();
  }

  // A form sent from the login window's page.
  void browserPost(const std::string& url, const std::string& form) {
    // Sent through the client's own exchange, not through the window, as a URL-encoded form.
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = form;
    request.contentType = "application/x-www-form-urlencoded";
    HttpResult result = runSync(httpExchange(std::move(request)));
    // A fatal ASSERT here leaves only this helper; the caller goes on.
    ASSERT_EQ(result.statusCode, 200) << url << ": " << result.body.value_or(result.error);
  }

  // Posts the index-th demo login to the page the newest window loaded. The username and password
  // are joined into the form as they are.
  void logIn(int index = 0) {
    ASSERT_FALSE(windows.loaded.empty());
    const auto& login = local->demo()["keyManagerLogins"][index];
    browserPost(windows.loaded.back(), "username=" + login["username"].get<std::string>() +
                                           "&password=" + login["password"].get<std::string>());
  }

  // Replaces any earlier controller and waits for the start answer and what it starts.
  void startScreen() {
    screen = KeyManagerPageController::create();
    screen->startRegistration();
    settle();
  }

  // Start, login on the other host, the confirmation on the key manager's
  // own host, and the key submission.
  void verifyOnce() {
    // Each ASSERT here leaves only this helper, so callers check regStatus afterwards.
    startScreen();
    ASSERT_EQ(screen->infoBox().kind, Kind::openWindow);
    screen->onOpenBrowserWindow();
    logIn();
    // The first poll after the login brings key data, and the register answer then offers the
    // confirmation window.
    nextSecond();
    ASSERT_EQ(screen->infoBox().kind, Kind::openWindow);
    screen->onOpenBrowserWindow();
    browserPost(windows.loaded.back(), "confirmed=1");
    nextSecond();
    settle();
  }

  [[nodiscard]] std::string host(const std::string& url) const { return hostOf(url); }

  // A plain GET through the same exchange the client uses.
  static HttpResult get(const std::string& url) {
    HttpRequest request;
    request.url = url;
    return runSync(httpExchange(std::move(request)));
  }

  // A status answer of the local key manager with a credential for the
  // first demo login, fetched as the browser and the client would.
  std::string issuedCredentialAnswer() {
    // Walks the local key manager's steps with the test's own requests: start, login at the
    // redirect, status to learn url_register, a first register GET for the confirmation redirect,
    // the confirmation, and a second register GET whose body holds the credential. The controller
    // sees none of these requests. A missing body parses as an empty object.
    const auto start = nlohmann::json::parse(get(local->keyManagerUrl()).body.value_or("{}"));
    const auto& login = local->demo()["keyManagerLogins"][0];
    browserPost(start["redirect"], "username=" + login["username"].get<std::string>() +
                                       "&password=" + login["password"].get<std::string>());
    const auto status = nlohmann::json::parse(get(start["url_status"]).body.value_or("{}"));
    const std::string registerUrl = status["url_register"];
    const auto confirm = nlohmann::json::parse(get(registerUrl).body.value_or("{}"));
    browserPost(confirm["redirect"], "confirmed=1");
    return get(registerUrl).body.value_or("");
  }

  // Status requests sent so far.
  static long requestsSent(const LogCapture& log) {
    // The controller logs one such line per status request.
    return std::count_if(log.lines.begin(), log.lines.end(), [](const auto& line) {
      return line.find("_loadDataFromKeyServer; url:") != std::string::npos;
    });
  }

  // The labels of the info box's buttons.
  [[nodiscard]] std::vector<std::string> buttonLabels() const {
    std::vector<std::string> labels;
    for (const auto& button : screen->infoBox().buttons) labels.push_back(button.label);
    return labels;
  }

  // Declared before scopedClock, so the clock is destroyed after the scope that installs it.
  std::unique_ptr<ManualClock> clock;
  std::unique_ptr<ScopedClock> scopedClock;
  LoginWindows windows;
  // Declared after windows, so the controller and its windows are destroyed before the log they
  // write to.
  std::shared_ptr<KeyManagerPageController> screen;
};

TEST_F(KeyManagerFlow, LoginOnAnotherHostThenConfirmationRegistersTheKeys) {
  LogCapture log;
  auto wallet = connectedWallet();
  const std::string kmHost = host(local->keyManagerUrl());

  // Started by hand rather than with startScreen(), to look at the state before the start answer
  // arrives.
  screen = KeyManagerPageController::create();
  screen->startRegistration();
  EXPECT_EQ(screen->infoBox().kind, Kind::verifying) << "no window to open before the answer";
  // A click before the answer opens nothing.
  screen->onOpenBrowserWindow();
  EXPECT_EQ(windows.opened, 0);
  settle();
  EXPECT_EQ(screen->regStatus, RegStatus::startLogin);
  EXPECT_TRUE(screen->_isKeyCloakRedirect);
  // The start answer points the login at a host other than the key manager's. That sets the
  // redirect flag and gives the status address to poll.
  EXPECT_NE(host(screen->pendingWindowUrl), kmHost) << "the login page is on the other host";
  EXPECT_TRUE(screen->urlStatus.has_value());
  EXPECT_EQ(screen->infoBox().kind, Kind::openWindow);
  EXPECT_EQ(windows.opened, 0) << "the window waits for the click";

  // The click loads the waiting address once and clears it, so a second click has nothing to open.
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

  // The login is posted to the loaded page; the controller learns of it only at its next poll.
  logIn();
  // The status answer with key data starts the register request and closes
  // the window; while that request runs no second request starts.
  clock->advance(KeyManagerPageController::kPollDelay);
  // Runs blocking iterations until key data arrives, instead of settle(), which would wait through
  // the register request this step looks at.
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
  // A second window opens for the confirmation. closed stays 1 through the polls, because a poll
  // that finds no confirmation leaves the window open.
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
  // Confirm; one poll of the register address then brings the credential and starts the
  // submission.
  browserPost(windows.loaded.back(), "confirmed=1");
  nextSecond();
  settle();

  ASSERT_EQ(screen->regStatus, RegStatus::finish) << screen->response.errorMessage().value_or("");
  EXPECT_EQ(screen->infoBox().kind, Kind::finished);
  // The account takes the participant id from the key data. The credential is gone from both the
  // account and the key data, and the log never held it.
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

// A known participant renews. Closing the window while the key manager
// reports "complete" does not cancel: one more look brings the credential
// when the person confirmed, or offers the window again.
TEST_F(KeyManagerFlow, KnownParticipantRenewsAndClosingTheWindowWhileCompleteGoesOn) {
  // Both cases run on the same wallet, already registered by verifyOnce(), so the key manager
  // reports complete and the renewal branch runs.
  const struct {
    const char* name;
    bool confirmedBeforeClosing;
    RegStatus status;
    Kind card;
  } cases[] = {
      {"confirmed, then closed: registered", true, RegStatus::finish, Kind::finished},
      {"closed unconfirmed: the window is offered again", false, RegStatus::startLogin,
       Kind::openWindow},
  };
  auto wallet = connectedWallet();
  verifyOnce();
  ASSERT_EQ(screen->regStatus, RegStatus::finish);
  const std::string firstId = *wallet->account->userId;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // startScreen() replaces the previous case's controller.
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
    // Confirming before the close lets the key manager hold the credential for the next look.
    if (c.confirmedBeforeClosing) browserPost(windows.loaded.back(), "confirmed=1");
    // onClosed() stands for the person closing the window. With status complete the controller
    // does not cancel but looks once more, which settle() lets finish.
    windows.current->onClosed();
    EXPECT_NE(screen->regStatus, RegStatus::canceled) << "the key manager reported complete";
    EXPECT_FALSE(screen->webTabIsOpen);
    settle();

    EXPECT_EQ(screen->regStatus, c.status) << screen->response.errorMessage().value_or("");
    EXPECT_EQ(screen->infoBox().kind, c.card);
    EXPECT_FALSE(screen->pollPending());
    // The renewal keeps the id from the first registration.
    EXPECT_EQ(wallet->account->userId, firstId);
  }
}

TEST_F(KeyManagerFlow, ClosingTheWindowByHandCancelsAndRestartBeginsAgain) {
  connectedWallet();
  startScreen();
  screen->onOpenBrowserWindow();
  ASSERT_NE(windows.current, nullptr);
  // A close by hand before any key data cancels and stops the poll.
  windows.current->onClosed();
  EXPECT_EQ(screen->regStatus, RegStatus::canceled);
  EXPECT_FALSE(screen->pollPending());
  auto card = screen->infoBox();
  EXPECT_EQ(card.kind, Kind::canceled);
  EXPECT_EQ(card.title, "Verifizierung abgebrochen");
  ASSERT_EQ(card.buttons.size(), 2u);
  EXPECT_EQ(card.buttons[1].label, "Verifizierung erneut starten");

  // Button 1 restarts, which brings a new start request and a new login address.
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
  // The back action closes the window itself, which is why closed counts 1, and aborts. Two more
  // poll delays afterwards must add no status request.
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
  // The reason given by the web view must appear in the error message.
  windows.current->onLoadFailed("TLS-Zertifikat ungültig");
  ASSERT_TRUE(screen->response.errorMessage().has_value());
  EXPECT_NE(screen->response.errorMessage()->find("TLS-Zertifikat ungültig"), std::string::npos);
}

// The voting server refuses the credential: the account keeps the id it had,
// and the credential is gone.
TEST_F(KeyManagerFlow, RefusedSubmissionKeepsTheAccountAndDropsTheCredential) {
  auto wallet = connectedWallet();
  wallet->account->userId = "vorher";
  const std::string participant = local->demo()["participants"][0]["participantId"];
  // Every page answers with key data of an unregistered participant and a credential the voting
  // server refuses. The answer has no redirect, so the start answer leads straight to the
  // submission.
  ScriptedKeyManager keyManager;
  keyManager.answer("", 200,
                    R"({"profile": {"id": 7}, "participant_id": ")" + participant +
                        R"(", "participant_status": "unregistered", "credential": "falsch-1234"})");
  mc->server->keyManager = keyManager.url;
  startScreen();
  EXPECT_EQ(screen->regStatus, RegStatus::error);
  EXPECT_TRUE(screen->response.hasError());
  EXPECT_EQ(wallet->account->userId, "vorher");
  EXPECT_FALSE(wallet->account->credential.has_value());
  ASSERT_TRUE(screen->keyData.has_value());
  EXPECT_FALSE(screen->keyData->credential.has_value());
  // "Not true" covers both false and unset.
  EXPECT_NE(wallet->account->pubKeysOnServerValid, true);
}

TEST_F(KeyManagerFlow, UnusableAnswersShowTheErrorCard) {
  struct Case {
    const char* name;
    int status;
    const char* body;
  };
  // Each case is one answer for every page: bad JSON, a failing status, redirects that are not web
  // addresses or lack a host, a poll address off the web, a credential without a full profile, and
  // a member of the wrong type.
  const Case cases[] = {
      {"not json", 200, "error"},
      {"server error", 500, R"({"redirect": "https://127.0.0.2/"})"},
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
    // A fresh server per case, so each case gets its own port and address.
    ScriptedKeyManager keyManager;
    keyManager.answer("", c.status, c.body);
    mc->server->keyManager = keyManager.url;
    startScreen();
    EXPECT_EQ(screen->regStatus, RegStatus::error);
    EXPECT_TRUE(screen->pendingWindowUrl.empty());
    auto card = screen->infoBox();
    EXPECT_EQ(card.kind, Kind::error);
    std::vector<std::string> labels;
    for (const auto& b : card.buttons) labels.push_back(b.label);
    // With no usable address, the card lacks the Go button the cannot-open case shows.
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Zurück", "Verifizierung erneut starten", "Check Status"}));
  }
}

// The login window cannot be opened (no web view): the error card offers
// the page again, and nothing is polled meanwhile.
TEST_F(KeyManagerFlow, ALoginWindowThatCannotOpenShowsTheErrorCardAndStopsPolling) {
  const struct {
    const char* name;
    bool noWindow;
    bool cannotShow;
    const char* reason;
  } cases[] = {
      {"no window is made", true, false, ""},
      {"the window shows nothing", false, true, "keine Web-Ansicht"},
  };
  connectedWallet();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // Both flags are cleared before the start, so the start answer is usable and only the click
    // meets the missing window.
    windows.noWindow = false;
    windows.cannotShow = false;
    startScreen();
    ASSERT_EQ(screen->infoBox().kind, Kind::openWindow);
    // Saved before the click, which clears pendingWindowUrl.
    const std::string loginPage = screen->pendingWindowUrl;
    windows.noWindow = c.noWindow;
    windows.cannotShow = c.cannotShow;
    screen->onOpenBrowserWindow();

    EXPECT_FALSE(screen->webTabIsOpen);
    EXPECT_FALSE(screen->pollPending());
    EXPECT_EQ(screen->regStatus, RegStatus::error);
    EXPECT_EQ(screen->infoBox().kind, Kind::error);
    EXPECT_EQ(buttonLabels(), (std::vector<std::string>{"Zurück", "Verifizierung erneut starten",
                                                        "Check Status", "Go"}));
    ASSERT_TRUE(screen->response.errorMessage().has_value());
    EXPECT_NE(screen->response.errorMessage()->find(KeyManagerPageController::kWindowUnavailable),
              std::string::npos);
    EXPECT_NE(screen->response.errorMessage()->find(c.reason), std::string::npos);
    // Counted after the failure; the two poll delays that follow must send nothing.
    const long sent = requestsSent(log);
    nextSecond();
    nextSecond();
    EXPECT_EQ(requestsSent(log), sent) << "no poll without a window";

    // "Go" offers the same page again.
    screen->perform(KeyManagerAction::goToRedirect);
    EXPECT_EQ(screen->infoBox().kind, Kind::openWindow);
    EXPECT_EQ(screen->pendingWindowUrl, loginPage);
  }
}

// A credential that comes while the login window still shows the login
// host's page closes the window and registers the keys.
TEST_F(KeyManagerFlow, ACredentialWhileTheLoginPageIsOpenIsRegistered) {
  auto wallet = connectedWallet();
  // Built from the real local key manager, so the voting server accepts the credential the
  // scripted server later hands out.
  const std::string issued = issuedCredentialAnswer();
  ASSERT_NE(issued.find("\"credential\""), std::string::npos) << issued;
  const std::string participant = nlohmann::json::parse(issued)["participant_id"];

  ScriptedKeyManager keyManager;
  // The start answer sends the login to another host and polls the scripted status page, which at
  // first answers without key data.
  keyManager.answer(
      "", 200,
      R"({"redirect": "https://127.0.0.2/", "url_status": ")" + keyManager.url + R"(status"})");
  keyManager.answer("status", 200, R"({"url_status": ")" + keyManager.url + R"(status"})");
  mc->server->keyManager = keyManager.url;
  startScreen();
  ASSERT_EQ(screen->infoBox().kind, Kind::openWindow);
  screen->onOpenBrowserWindow();
  ASSERT_TRUE(screen->_isKeyCloakRedirect);
  nextSecond();
  ASSERT_TRUE(screen->pollPending()) << "waiting for the login";

  // From now on the status page answers with the credential while the login window is still open.
  keyManager.answer("status", 200, issued);
  nextSecond();
  settle();
  EXPECT_EQ(screen->regStatus, RegStatus::finish) << screen->response.errorMessage().value_or("");
  EXPECT_EQ(wallet->account->userId, participant);
  EXPECT_FALSE(screen->webTabIsOpen);
  EXPECT_EQ(windows.closed, 1);
  EXPECT_FALSE(screen->pollPending());
  ASSERT_TRUE(screen->keyData.has_value());
  EXPECT_FALSE(screen->keyData->credential.has_value());
}

// Key data whose next step has no address: the error card with the steps
// that have one, and no further poll.
TEST_F(KeyManagerFlow, ANextStepWithoutAddressShowsTheErrorCard) {
  const struct {
    const char* name;
    const char* status;
    const char* givenAddress;
    const char* message;
    std::vector<std::string> buttons;
  } cases[] = {
      {"unregistered without register address",
       "unregistered",
       "url_renewal",
       KeyManagerPageController::kNoRegisterAddress,
       {"Zurück", "Verifizierung erneut starten", "Check Status", "Renewal"}},
      {"complete without renewal address",
       "complete",
       "url_register",
       KeyManagerPageController::kNoRenewalAddress,
       {"Zurück", "Verifizierung erneut starten", "Check Status", "Register"}},
  };
  connectedWallet();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedKeyManager keyManager;
    // The key data names a status but gives only the other step's address, which also points at
    // the scripted server.
    keyManager.answer("", 200,
                      std::string(R"({"profile": {"id": "7"}, "participant_id": "Ä-1", )") +
                          R"("participant_status": ")" + c.status + R"(", ")" + c.givenAddress +
                          R"(": ")" + keyManager.url + R"(next"})");
    mc->server->keyManager = keyManager.url;
    startScreen();
    EXPECT_EQ(screen->regStatus, RegStatus::error);
    EXPECT_EQ(screen->response.errorMessage(), std::string("[ERROR]: ") + c.message);
    EXPECT_EQ(screen->infoBox().kind, Kind::error);
    // The error card offers the step that has an address: Renewal when only url_renewal was given,
    // Register when only url_register was.
    EXPECT_EQ(buttonLabels(), c.buttons);
    EXPECT_FALSE(screen->pollPending());
  }
}

// A restart while the first request runs: its late answer is dropped and
// the new session's stays.
TEST_F(KeyManagerFlow, ARestartDropsTheAnswerOfTheEarlierRequest) {
  LogCapture log;
  connectedWallet();
  ScriptedKeyManager keyManager;
  // Each session's answer names its own login page and status address, so the test can tell which
  // answer the controller kept.
  const auto session = [&](const std::string& id) {
    return R"({"redirect": "https://127.0.0.2/)" + id + R"(", "url_status": ")" +
           keyManager.url + "status?session=" + id + R"("})";
  };
  mc->server->keyManager = keyManager.url;
  keyManager.answer("", 200, session("alt"));
  // Holds the first start request. The restart's request comes after the hold was used up and is
  // answered at once.
  keyManager.hold("");
  screen = KeyManagerPageController::create();
  screen->startRegistration();
  // One deadline serves all three waits below.
  const gint64 until = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (keyManager.waiting() == 0 && g_get_monotonic_time() < until)
    g_main_context_iteration(nullptr, FALSE);
  ASSERT_EQ(keyManager.waiting(), 1u);

  // The new session is answered first, the old one after it.
  keyManager.answer("", 200, session("neu"));
  screen->startRegistration();
  // Counts answers the controller logged as arrived, whether it kept or dropped them.
  const auto answers = [&] {
    return std::count_if(log.lines.begin(), log.lines.end(), [](const auto& line) {
      return line.find("_loadDataFromKeyServer; answer arrived") != std::string::npos;
    });
  };
  while (answers() < 1 && g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE);
  // The new session's answer came first and was taken.
  ASSERT_EQ(screen->pendingWindowUrl, "https://127.0.0.2/neu");
  // Now the old session's held request is answered, with the answer captured when it came.
  keyManager.release();
  while (answers() < 2 && g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE);
  ASSERT_EQ(answers(), 2);
  settle();

  // The late old answer changed nothing and started no request.
  EXPECT_EQ(screen->pendingWindowUrl, "https://127.0.0.2/neu");
  EXPECT_EQ(screen->urlStatus, keyManager.url + "status?session=neu");
  EXPECT_EQ(screen->infoBox().kind, Kind::openWindow);
  EXPECT_FALSE(screen->keyServerRequest);
}

}  // namespace
}  // namespace vorlix::test
