// Answers that list one id twice. A ballot, the voted marks and every later
// request name a voting, option, event or group by its id alone, so such an
// answer cannot be taken: it is an error, with nothing in it to apply.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "async/run_sync.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "records/records_helpers.h"
#include "support/tls_test_server.h"
#include "utils/settings.h"

namespace vorlix {
namespace {

class RepeatedIds : public ::testing::Test {
 protected:
  void SetUp() override {
    _savedCaFile = Settings::current().caFile;
    // No server keys: unsigned answers are taken as they are.
    _server = test::startAnsweringServer([this] { return std::pair(200, body); }, server);
    event.eventId = "g1/e1";
    event.serverUrl = server.url;
  }
  void TearDown() override { Settings::current().caFile = _savedCaFile; }

 public:
  std::string body;
  VotingServer server;
  VotingEvent event;

 private:
  std::unique_ptr<test::TlsTestServer> _server;
  std::string _savedCaFile;
};

// Voting 101 once as a yes/no voting, once as multiple choice.
constexpr const char* kVotingTwice = R"(Votings:
  - id: '101'
    type: yes-no-rating
    status: open
    options: [{id: '1', name: Ja}]
  - id: '101'
    type: multiple-choice-2
    status: open
    options: [{id: '1', name: Anna}, {id: '2', name: Ben}]
)";

TEST_F(RepeatedIds, AnAnswerListingOneIdTwiceIsAnError) {
  using Request = std::function<ServerResponse(RepeatedIds&)>;
  const Request votingList = [](RepeatedIds& t) {
    return runSync(t.event.sVotingListRequest(t.server, nullptr));
  };
  const Request eventDetails = [](RepeatedIds& t) {
    return runSync(t.event.sEventDetailsRequest(t.server, nullptr));
  };
  const Request eventList = [](RepeatedIds& t) {
    return runSync(t.server.eventsByGroup(nullptr, Group{"g1", "G", false}, true, false, true));
  };
  const Request groupList = [](RepeatedIds& t) {
    return runSync(t.server.sGroupListRequest(nullptr));
  };
  const std::string longId(36, 'x');
  const struct {
    const char* name;
    std::string body;
    Request request;
  } cases[] = {
      {"voting in the voting list", kVotingTwice, votingList},
      {"option of a voting",
       "Votings:\n  - id: '7'\n    options: [{id: '" + longId + "', name: A}, {id: '" + longId +
           "', name: B}]\n",
       votingList},
      {"options without id", "Votings:\n  - id: '7'\n    options: [{name: A}, {name: B}]\n",
       votingList},
      {"voting in the event details",
       "Event-Data: {name: V}\nVotings:\n  - {id: A, status: open}\n  - {id: A, status: closed}\n",
       eventDetails},
      {"voting among an event's open votings",
       "Events:\n  - id: g1/e1\n    open_votings: [{id: '5'}, {id: '5'}]\n", eventList},
      {"event in the event list",
       "Events:\n  - {id: g1/e1, name: Eins}\n  - {id: g1/e1, name: Zwei}\n", eventList},
      {"group in the group list", "Groups:\n  - {id: g1, name: Eins}\n  - {id: g1, name: Zwei}\n",
       groupList},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    body = c.body;
    const ServerResponse response = c.request(*this);
    EXPECT_EQ(response.statusCode, 500);
    ASSERT_TRUE(response.hasError());
    EXPECT_NE(response.errorMessage()->find("doppelt"), std::string::npos)
        << *response.errorMessage();
    EXPECT_FALSE(event.applyVotingList(response));
    EXPECT_FALSE(event.applyEventDetails(response));
    EXPECT_TRUE(VotingServer::eventListOf(response).empty());
    EXPECT_FALSE(server.applyGroupList(response));
  }
}

TEST_F(RepeatedIds, SameIdsInDifferentRecordsAreFine) {
  // Option ids repeat from voting to voting, and an event read again keeps
  // the open votings it already had.
  body =
      "Votings:\n  - id: '1'\n    options: [{id: '1', name: A}]\n"
      "  - id: '2'\n    options: [{id: '1', name: A}]\n";
  const ServerResponse response = runSync(event.sVotingListRequest(server, nullptr));
  ASSERT_TRUE(response.isOk()) << response.errorMessage().value_or("");
  ASSERT_TRUE(event.applyVotingList(response));
  EXPECT_EQ(event.votings.size(), 2u);

  const Value again = test::yamlValue("name: V\nopen_votings: [{id: '1'}]\n");
  EXPECT_TRUE(event.updateFromMap(again));
  EXPECT_TRUE(event.updateFromMap(again));
  EXPECT_EQ(event.votings.size(), 4u);
}

}  // namespace
}  // namespace vorlix
