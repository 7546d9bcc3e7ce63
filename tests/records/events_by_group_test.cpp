// The event list of a group: read in the server's order, an unreadable
// event failing the whole answer, and the cache that only an explicit
// "no force" answers from.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "async/run_sync.h"
#include "utils/settings.h"
#include "objects/voting_server.h"
#include "records/records_helpers.h"
#include "support/tls_test_server.h"

namespace vorlix {
namespace {

using test::TlsTestServer;

// Fixture whose test server answers every request with the fields status and body as they stand at
// that moment, so a test changes the answer between calls without restarting the server; TearDown
// puts back the CA file setting read in SetUp, so no setting made for this server reaches later
// tests.
class EventsByGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    _savedCaFile = Settings::current().caFile;
    // No server keys: unsigned answers are taken as they are.
    _server = test::startAnsweringServer([this] { return std::pair(status, body); }, server);
  }
  void TearDown() override { Settings::current().caFile = _savedCaFile; }
  // Requests the server has received so far; the cache test tells a fetched answer from a cached
  // one by whether this grows.
  [[nodiscard]] size_t requests() const { return _server->requests().size(); }

  // Fetches synchronously, then applyEventList stores the outcome in server.eventLists under the
  // group's id; the cache checks depend on this store, because without it a later ask(false) would
  // find nothing cached.
  ServerResponse ask(std::optional<bool> force) {
    ServerResponse response = runSync(server.eventsByGroup(nullptr, group, force, false, true));
    server.applyEventList(group.id, response);
    return response;
  }

  // Event names in the order eventListOf yields them, empty when the answer holds no readable
  // list.
  static std::vector<std::string> names(const ServerResponse& response) {
    std::vector<std::string> out;
    for (const auto& event : VotingServer::eventListOf(response)) out.push_back(event.name);
    return out;
  }

  // Answer of the test server; 200 with an empty body until a test sets them.
  int status = 200;
  std::string body;
  VotingServer server;
  Group group{"verein", "Demo-Verein", false};

 private:
  std::unique_ptr<TlsTestServer> _server;
  std::string _savedCaFile;
};

// The server lists verein/2 before verein/1, so an order sorted by id would show "Erste" first;
// only the first event carries lot codes, voting counts and an open voting.
constexpr const char* kTwoEvents = R"(Events:
  - id: verein/2
    name: Zweite
    lot_codes: 1
    voting_count:
      open: 1
      finished: 2
    open_votings:
      - id: v1
        status: open
  - id: verein/1
    name: Erste
)";

TEST_F(EventsByGroup, ReadsTheEventsInTheServersOrder) {
  body = kTwoEvents;
  ServerResponse response = ask(std::nullopt);
  ASSERT_TRUE(response.isOk()) << response.errorMessage().value_or("");
  EXPECT_EQ(names(response), (std::vector<std::string>{"Zweite", "Erste"}));
  const auto events = VotingServer::eventListOf(response);
  EXPECT_TRUE(events[0].lotCodes);
  EXPECT_EQ(events[0].votingCount.finished, 2);
  ASSERT_EQ(events[0].votings.size(), 1u);
  EXPECT_EQ(events[0].serverUrl, server.url);
  // getEventById looks in the list cached by ask; an unknown id or another group's id finds
  // nothing.
  EXPECT_EQ(server.getEventById(group, "verein/1")->name, "Erste");
  EXPECT_FALSE(server.getEventById(group, "verein/9"));
  EXPECT_FALSE(server.getEventById(Group{"andere", "", false}, "verein/1"));
}

TEST_F(EventsByGroup, FailedOrUnreadableAnswersGiveAnEmptyCachedList) {
  const struct {
    const char* name;
    int status;
    std::string body;
    int expectedStatus;
    bool error;
  } cases[] = {
      {"no events key", 200, "Message-Type: event-list-response\n", 200, false},
      {"refused", 403, "nein", 403, true},
      {"one unreadable event", 200,
       std::string(kTwoEvents) + "  - id: verein/3\n    estimated_turnout: viele\n", 500, true},
      {"an event without id", 200, "Events:\n  - name: ohne\n", 500, true},
      {"events that are no list", 200, "Events: viele\n", 500, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with a one-entry cache, so an empty cache afterwards shows the failed
    // answer overwrote it.
    server.eventLists[group.id] = {VotingEvent()};
    status = c.status;
    body = c.body;
    ServerResponse response = ask(true);
    EXPECT_EQ(response.statusCode, c.expectedStatus);
    EXPECT_EQ(response.hasError(), c.error);
    EXPECT_TRUE(names(response).empty());
    EXPECT_TRUE(server.eventLists.at(group.id).empty()) << "cached as empty";
  }
}

TEST_F(EventsByGroup, OnlyAnExplicitNoForceAnswersFromANonEmptyCache) {
  body = kTwoEvents;
  ask(true);
  ASSERT_EQ(requests(), 1u);
  // Renames the cached first event, so an answer naming "gemerkt" can only come from the cache.
  server.eventLists[group.id][0].name = "gemerkt";

  EXPECT_EQ(names(ask(false)).front(), "gemerkt");
  EXPECT_EQ(requests(), 1u) << "answered from the cache";
  EXPECT_EQ(names(ask(std::nullopt)).front(), "Zweite");
  EXPECT_EQ(requests(), 2u) << "no force given is a force";

  // An empty cached list counts as nothing cached, even under an explicit no force.
  server.eventLists[group.id].clear();
  EXPECT_EQ(names(ask(false)).front(), "Zweite");
  EXPECT_EQ(requests(), 3u) << "an empty cached list is asked for";
}

}  // namespace
}  // namespace vorlix
