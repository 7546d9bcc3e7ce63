/*
 * Tests the requests that a voting event and a voting send to a server, using a local TLS test
 * server that gives every request one fixed status and text. Each test starts that server with
 * serve(), builds a record with knownEvent() and runs a request Task with runSync. It then checks
 * the text the server received and what the response holds. A request only reads its record: the
 * results reach a record only when the caller passes the response to applyEventDetails or
 * applyVotingList.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "async/run_sync.h"
#include "utils/settings.h"
#include "objects/voting.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "records/records_helpers.h"
#include "support/tls_test_server.h"

namespace vorlix {
namespace {

using test::TestRequest;
using test::TlsTestServer;

// A test server answering every request with the same text; the client
// trusts its CA while the fixture lives.
class RecordRequests : public ::testing::Test {
 protected:
  // Each call replaces the running test server, so received() holds only the requests made since
  // the last call. Status and body are captured by value, so every request gets the same answer.
  void serve(int status, std::string body) {
    // No server keys: answers are taken without a signature check.
    _server =
        test::startAnsweringServer([status, body] { return std::pair(status, body); }, server);
  }
  // startAnsweringServer overwrites the CA file setting, so it is saved here and restored in
  // TearDown, which stops later tests from trusting this fixture's CA.
  void SetUp() override { _savedCaFile = Settings::current().caFile; }
  void TearDown() override { Settings::current().caFile = _savedCaFile; }
  // This dereferences the test server, so call it only after serve().
  [[nodiscard]] const std::vector<TestRequest>& received() const { return _server->requests(); }

  // serve() points its url at the test server; it holds no public keys.
  VotingServer server;
  // The sender of the requests; its id "p0001-7" is what the "From" lines must carry.
  Account account = test::vectorAccount("alice", "p0001-7");

 private:
  std::unique_ptr<TlsTestServer> _server;
  std::string _savedCaFile;
};

VotingEvent knownEvent() {
  auto event =
      VotingEvent::fromMap(test::yamlValue("id: g1/e7\nname: alt\nestimated_turnout: 3\n"
                                           "open_votings:\n  - id: old\n    status: open\n"),
                           "https://s");
  EXPECT_TRUE(event);
  return event.value_or(VotingEvent());
}

// A voting without an id shows as an empty string.
std::vector<std::string> idsOf(const std::vector<Voting>& votings) {
  std::vector<std::string> ids;
  for (const auto& voting : votings) ids.push_back(voting.id.value_or(""));
  return ids;
}

// An event-details answer. Its "id: ignored" must not replace the event's id, its voting_count
// must not be used, and its sort order names an "X" that is not among the votings.
const char* const kDetails = R"(Event-Data:
  id: ignored
  name: Versammlung
  admins: [b, a]
  voting_count:
    open: 5
  client_data: "voting-sort-order:\n  - C\n  - X\n  - A\n"
Participants:
  lots_created: 10
  lots_redeemed: 4
Votings:
  - id: A
    status: idle
  - id: B
    status: open
  - id: C
    status: closed
  - id: D
    status: n.a
)";

TEST_F(RecordRequests, EventDetailsRefreshTheEvent) {
  serve(200, kDetails);
  VotingEvent event = knownEvent();
  event.admins = {"a"};
  ServerResponse response = runSync(event.sEventDetailsRequest(server, &account));

  // Exactly one request went out, and with an account it ends with the sender's "From" line.
  ASSERT_EQ(received().size(), 1u);
  EXPECT_EQ(received()[0].body,
            "Message-Type: event-details-request\nEvent-Id: g1/e7\n"
            "From: p0001-7\n");
  ASSERT_TRUE(response.isOk()) << response.errorMessage().value_or("");
  // The request reads; only the caller changes the event.
  EXPECT_EQ(event.name, "alt");
  // The details answer is applied here, and only here.
  ASSERT_TRUE(event.applyEventDetails(response));
  EXPECT_EQ(event.eventId, "g1/e7");
  EXPECT_EQ(event.serverUrl, "https://s");
  EXPECT_EQ(event.admins, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(event.name, "Versammlung");
  // The answer gives no estimated_turnout, so 3 becomes 0: the fields are replaced, not merged
  // with the old ones.
  EXPECT_EQ(event.estimatedTurnout, 0);
  EXPECT_EQ(event.lotsCreated, 10);
  EXPECT_EQ(event.lotsRedeemed, 4);
  EXPECT_EQ(event.keysSubmitted, 0);
  // The sort order C, X, A gives C then A; the unlisted X is dropped; B and D follow in answer
  // order.
  EXPECT_EQ(idsOf(event.votings), (std::vector<std::string>{"C", "A", "B", "D"}));
  // The stored sort order is rewritten to match the order that was applied.
  EXPECT_EQ(event.clientData.votingSortOrder, (std::vector<std::string>{"C", "A", "B", "D"}));
  // Counted once from the listed votings, whatever "voting_count" said.
  EXPECT_EQ(event.votingCount, (VotingCount{1, 1, 1, 0}));
}

// Every case runs without an account, and none of them may change the "alt" event.
TEST_F(RecordRequests, EventDetailsThatFailLeaveTheEventAsItWas) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    int expectedStatus;
  };
  // Only the 403 keeps the server's status; a 200 whose text cannot be read is reported as 500.
  const Case cases[] = {
      {"refused", 403, "kein Recht", 403},
      {"unreadable voting", 200, "Event-Data:\n  name: neu\nVotings:\n  - id: A\n    title: 5\n",
       500},
      {"unreadable event data", 200, "Event-Data:\n  estimated_turnout: viele\n", 500},
      {"votings that are no list", 200, "Event-Data:\n  name: neu\nVotings: A\n", 500},
  };
  for (const auto& c : cases) {
    serve(c.status, c.body);
    VotingEvent event = knownEvent();
    ServerResponse response = runSync(event.sEventDetailsRequest(server, nullptr));
    EXPECT_EQ(response.statusCode, c.expectedStatus) << c.name;
    EXPECT_TRUE(response.hasError()) << c.name;
    // A failed response is refused, so the checks below must still see the values from
    // knownEvent().
    EXPECT_FALSE(event.applyEventDetails(response)) << c.name;
    EXPECT_EQ(event.name, "alt") << c.name;
    EXPECT_EQ(event.estimatedTurnout, 3) << c.name;
    EXPECT_EQ(idsOf(event.votings), (std::vector<std::string>{"old"})) << c.name;
  }
}

TEST_F(RecordRequests, VotingListReplacesTheVotings) {
  serve(200, "Votings:\n  - id: x\n  - id: y\n");
  VotingEvent event = knownEvent();
  ServerResponse response = runSync(event.sVotingListRequest(server, nullptr));
  ASSERT_TRUE(response.isOk());
  // The voting list always asks for every status.
  EXPECT_EQ(received()[0].body,
            "Message-Type: voting-list-request\nEvent-Id: g1/e7\nVoting-Status: all\n");
  EXPECT_EQ(idsOf(event.votings), (std::vector<std::string>{"old"})) << "until applied";
  ASSERT_TRUE(event.applyVotingList(response));
  EXPECT_EQ(idsOf(event.votings), (std::vector<std::string>{"x", "y"}));

  // A failure leaves the votings as they were; an answer without "Votings"
  // is an empty list.
  struct Case {
    int status;
    const char* body;
    bool applies;
  };
  // Case two has a voting that is a list instead of a map; case three has no "Votings" at all.
  for (const Case& c : {Case{500, "Fehler", false}, Case{200, "Votings:\n  - [x]\n", false},
                        Case{200, "Other: 1\n", true}}) {
    serve(c.status, c.body);
    // The event is rebuilt so that it holds "old" again; votings.empty() then equals applies,
    // because success replaces the list and failure keeps "old".
    event = knownEvent();
    response = runSync(event.sVotingListRequest(server, nullptr));
    EXPECT_EQ(event.applyVotingList(response), c.applies) << c.body;
    EXPECT_EQ(event.votings.empty(), c.applies) << c.body;
  }
}

// A list refreshed while its requests run replaces the records they were
// made for: the requests must not write into freed records, and their
// results wait for the caller, who may apply them to the new record.
TEST_F(RecordRequests, ARecordReplacedWhileItsRequestsRunIsNotTouched) {
  serve(200, kDetails);
  auto record = std::make_unique<VotingEvent>(knownEvent());
  // Both Tasks are made from the first record, and the next line frees that record before either
  // of them is run to completion.
  Task<ServerResponse> details = record->sEventDetailsRequest(server, &account);
  Task<ServerResponse> votings = record->sVotingListRequest(server, nullptr);
  record = std::make_unique<VotingEvent>(knownEvent());

  ServerResponse detailsResponse = runSync(std::move(details));
  ServerResponse votingsResponse = runSync(std::move(votings));
  ASSERT_TRUE(detailsResponse.isOk());
  ASSERT_TRUE(votingsResponse.isOk());
  // The new record still holds knownEvent()'s values, so neither request wrote into a record.
  EXPECT_EQ(record->name, "alt");
  EXPECT_EQ(idsOf(record->votings), (std::vector<std::string>{"old"}));

  // The new record has the same event id, g1/e7, so it takes the details.
  ASSERT_TRUE(record->applyEventDetails(detailsResponse));
  EXPECT_EQ(record->name, "Versammlung");
  EXPECT_EQ(idsOf(record->votings), (std::vector<std::string>{"C", "A", "B", "D"}));

  // Details are taken only by the event they were asked for.
  VotingEvent other = knownEvent();
  other.eventId = "g1/e8";
  // A different event id makes applyEventDetails refuse the answer and leave the event alone.
  EXPECT_FALSE(other.applyEventDetails(detailsResponse));
  EXPECT_EQ(other.name, "alt");
}

TEST_F(RecordRequests, VotingDetailsBecomeThePayload) {
  const VotingEvent event = knownEvent();
  Voting voting;
  voting.id = "17";

  serve(200,
        "Voting-Data:\n  id: '17'\n  title: Vorstand\n  options:\n    - id: 0\n      name: Ja\n");
  // The event supplies the Event-Id of the request.
  ServerResponse response = runSync(voting.sVotingDetailRequest(server, &account, event));
  ASSERT_TRUE(response.isOk());
  // The voting id is quoted in the request, and subgroups are asked for.
  EXPECT_EQ(received()[0].body,
            "Message-Type: voting-details-request\nEvent-Id: g1/e7\nVoting-Id: \"17\"\n"
            "Include-Subgroups: true\nFrom: p0001-7\n");
  // The payload is a std::any; the pointer form of any_cast gives nullptr unless it holds a
  // Voting.
  const Voting* read = std::any_cast<Voting>(&response.payload);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->title, "Vorstand");
  ASSERT_EQ(read->options.size(), 1u);

  // An answer without "Voting-Data" still succeeds, but it carries no payload.
  serve(200, "Other: 1\n");
  response = runSync(voting.sVotingDetailRequest(server, &account, event));
  EXPECT_TRUE(response.isOk());
  EXPECT_FALSE(response.payload.has_value());

  // Unreadable voting data turns into status 500 with no payload.
  serve(200, "Voting-Data:\n  title: [x]\n");
  response = runSync(voting.sVotingDetailRequest(server, &account, event));
  EXPECT_EQ(response.statusCode, 500);
  EXPECT_FALSE(response.payload.has_value());
}

// Signed requests: the message the record chooses, signed by the account.
TEST_F(RecordRequests, SignedRequestsChooseTheirMessage) {
  VotingEvent event = knownEvent();
  // Gives the client data a sort order for the "voting order" case to send.
  event.clientData.votingSortOrder = {"b", "a"};
  Voting voting;
  voting.id = "17";
  voting.title = "Vorstand";
  // The same voting without an id, so it is sent as a definition; the voting with id 17 is sent as
  // an update.
  Voting newVoting = voting;
  newVoting.id.reset();
  // The voting's status picks the message: idle starts the voting, open ends it, and closed asks
  // for the count.
  auto withStatus = [&](const char* status) {
    Voting changed = voting;
    changed.status = status;
    return changed;
  };

  struct Case {
    const char* name;
    // The lambdas capture by reference, so each case builds its request only when it is sent.
    std::function<Task<ServerResponse>()> send;
    const char* messageType;
  };
  const Case cases[] = {
      {"start", [&] { return withStatus("idle").sendStatusChangeRequest(server, event, account); },
       "voting-start-declaration"},
      {"end", [&] { return withStatus("open").sendStatusChangeRequest(server, event, account); },
       "voting-end-declaration"},
      {"count",
       [&] { return withStatus("closed").sendStatusChangeRequest(server, event, account); },
       "vote-count-request"},
      {"definition",
       [&] { return newVoting.sendDefinitionOrUpdateRequest(server, account, event); },
       "voting-definition"},
      {"update", [&] { return voting.sendDefinitionOrUpdateRequest(server, account, event); },
       "voting-update-request"},
      {"voting order", [&] { return event.sendUpdateRequestClientData(server, account); },
       "event-update-request"},
  };
  for (const auto& c : cases) {
    // serve() is called again so that received() holds only this case's request.
    serve(200, "ok: true\n");
    ServerResponse response = runSync(c.send());
    EXPECT_TRUE(response.isOk()) << c.name;
    ASSERT_EQ(received().size(), 1u) << c.name;
    const std::string& body = received()[0].body;
    // The body opens with the signature, and the message type comes after a newline, so it follows
    // that header.
    EXPECT_TRUE(body.starts_with("Signature: '")) << c.name << "\n" << body;
    EXPECT_NE(body.find("\nMessage-Type: " + std::string(c.messageType) + "\n"), std::string::npos)
        << c.name << "\n"
        << body;
    EXPECT_NE(body.find("\nFrom: p0001-7\n"), std::string::npos) << c.name;
  }

  // A voting that is already counted sends nothing.
  serve(200, "ok: true\n");
  // A finished voting makes no request: there is no status code and the response is not ok.
  ServerResponse response =
      runSync(withStatus("finished").sendStatusChangeRequest(server, event, account));
  EXPECT_TRUE(received().empty());
  EXPECT_FALSE(response.statusCode.has_value());
  EXPECT_FALSE(response.isOk());
}

}  // namespace
}  // namespace vorlix
