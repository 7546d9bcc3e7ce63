// Groups, events and votings as the client reads them: lists and details,
// their "Include-*" flags and "Voting-Status".

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "async/run_sync.h"
#include "objects/group.h"
#include "objects/voting.h"
#include "objects/voting_event.h"
#include "peer.h"

namespace vorlix::test {
namespace {

// One DevServer is shared by every test of the suite, built in SetUpTestSuite and dropped in
// TearDownTestSuite; each test still gets a Peer of its own. The tests below only send list and
// detail requests.
class Browse : public testing::Test {
 protected:
  static void SetUpTestSuite() { server = std::make_unique<DevServer>(serverOptions(true)); }
  static void TearDownTestSuite() { server.reset(); }

  // Ids come from the demo data, so the tests follow the demo's order of events.
  static std::string eventId(int index) { return server->demo()["events"][index]["id"]; }
  static std::string adminId() { return server->demo()["admin"]["participantId"]; }

  // Sets the message type itself, so callers give only the flags; each listed event is parsed
  // against the server URL.
  std::vector<VotingEvent> events(Map request) {
    request.set("Message-Type", "event-list-request");
    ServerResponse response = peer.send(request);
    EXPECT_EQ(response.statusCode, 200) << describe(response);
    std::vector<VotingEvent> list;
    for (const Value& item : response.map().get("Events").asList()) {
      list.push_back(VotingEvent::parse(item, peer.server.url));
    }
    return list;
  }

  static std::unique_ptr<DevServer> server;
  Peer peer{*server};
};

// The static member needs this definition outside the class.
std::unique_ptr<DevServer> Browse::server;

TEST_F(Browse, GroupListHonoursSubgroupsAndAdministratorInformation) {
  struct Case {
    bool subgroups;
    bool adminInfo;
    std::optional<std::string> from;
    std::map<std::string, bool> expected;  // group id -> administrable
  };
  // Subgroups add "verein-jugend"; a group is administrable only when admin info is requested and
  // the administrator is the sender; admin info without a sender marks nothing.
  const Case cases[] = {
      {false, false, std::nullopt, {{"verein", false}, {"stadtrat", false}, {"synode", false}}},
      {true,
       false,
       std::nullopt,
       {{"verein", false}, {"verein-jugend", false}, {"stadtrat", false}, {"synode", false}}},
      {true,
       true,
       adminId(),
       {{"verein", true}, {"verein-jugend", true}, {"stadtrat", false}, {"synode", false}}},
      {true,
       true,
       std::nullopt,
       {{"verein", false}, {"verein-jugend", false}, {"stadtrat", false}, {"synode", false}}},
  };
  for (const auto& c : cases) {
    Map request{{"Message-Type", "group-list-request"},
                {"Include-Admin-Info", c.adminInfo},
                {"Include-Subgroups", c.subgroups}};
    // Without "From" the request goes out with no sender.
    if (c.from) request.set("From", *c.from);
    ServerResponse response = peer.send(request);
    ASSERT_EQ(response.statusCode, 200) << describe(response);
    std::map<std::string, bool> seen;
    for (const Value& item : response.map().get("Groups").asList()) {
      Group group = Group::parse(item);
      // The "administrable" key is present exactly when admin info was asked for.
      EXPECT_EQ(item.asMap().contains("administrable"), c.adminInfo);
      seen[group.id] = group.administrable;
    }
    // Comparing whole maps also catches missing or extra groups.
    EXPECT_EQ(seen, c.expected) << "subgroups " << c.subgroups << " adminInfo " << c.adminInfo;
  }
}

TEST_F(Browse, EventListHonoursItsFlags) {
  auto bare = events(Map{{"Group-Id", "verein"},
                         {"Include-Voting-Count", false},
                         {"Include-Open-Votings", false},
                         {"Include-Admin-Info", false}});
  // Four club events, the one still being planned and the one of 200
  // prepared votings.
  ASSERT_EQ(bare.size(), 6u);
  // The list keeps the demo order: index 0 is the first demo event.
  EXPECT_EQ(bare[0].eventId, eventId(0));
  // Without counts or open votings, the counters stay 0 and no votings are attached.
  EXPECT_EQ(bare[0].votingCount.open, 0);
  EXPECT_TRUE(bare[0].votings.empty());
  EXPECT_TRUE(bare[0].lotCodes);
  EXPECT_FALSE(bare[0].paperLots);
  EXPECT_TRUE(bare[1].paperLots);
  EXPECT_TRUE(bare[2].lotCodes && bare[2].paperLots);
  EXPECT_TRUE(bare[4].lotCodes && !bare[4].paperLots);

  auto full = events(Map{{"Group-Id", "verein"},
                         {"Include-Voting-Count", true},
                         {"Include-Open-Votings", true},
                         {"Include-Admin-Info", true},
                         {"From", adminId()}});
  ASSERT_EQ(full.size(), 6u);
  // Event 5 is the one with 200 prepared votings, all idle; event 0 has 9 open and 9 idle.
  EXPECT_EQ(full[4].votingCount.idle, 0);
  EXPECT_EQ(full[5].votingCount.idle, 200);
  EXPECT_EQ(full[0].votingCount.open, 9);
  EXPECT_EQ(full[0].votingCount.idle, 9);
  EXPECT_EQ(full[2].votingCount.finished, 9);
  // Include-Open-Votings attaches only the open votings, 9 for event 0.
  ASSERT_EQ(full[0].votings.size(), 9u);
  for (const auto& voting : full[0].votings) EXPECT_EQ(voting.status, "open");
  // True here because the administrator is the sender.
  EXPECT_TRUE(full[0].administrable);
  // The rules carry the patterns the entry fields use as masks.
  EXPECT_EQ(full[0].lotCodeValues.pattern, "####-####-####-####-####-###0");
  EXPECT_EQ(full[0].credentialValues.pattern, "####-####-####-###0");
  EXPECT_EQ(full[0].namingValues.pattern, "p0000-0");

  ServerResponse unknown =
      peer.send(Map{{"Message-Type", "event-list-request"}, {"Group-Id", "nope"}});
  EXPECT_EQ(unknown.statusCode, 404);
}

TEST_F(Browse, EventDetailsCarryCountersVotingsAndTheAdministratorFlag) {
  VotingEvent event;
  event.eventId = eventId(0);
  ServerResponse response = runSync(event.sEventDetailsRequest(peer.server, nullptr));
  ASSERT_EQ(response.statusCode, 200) << describe(response);
  ASSERT_TRUE(event.applyEventDetails(response));
  EXPECT_EQ(event.name, "Mitgliederversammlung");
  EXPECT_EQ(event.lotsCreated, 5);
  EXPECT_EQ(event.lotsRedeemed, 0);
  EXPECT_EQ(event.keysSubmitted, 0);
  // 18 votings in all: 9 open and 9 idle.
  EXPECT_EQ(event.votings.size(), 18u);
  // Counted once from the votings: the details carry no "voting_count".
  EXPECT_EQ(event.votingCount.open, 9);
  EXPECT_EQ(event.votingCount.idle, 9);
  // Without an account nothing is administrable; the same event object is then refreshed with the
  // administrator's account.
  EXPECT_FALSE(event.administrable);

  Account admin = Peer::account(adminId());
  ASSERT_TRUE(event.applyEventDetails(runSync(event.sEventDetailsRequest(peer.server, &admin))));
  EXPECT_TRUE(event.administrable);

  ServerResponse unknown =
      peer.send(Map{{"Message-Type", "event-details-request"}, {"Event-Id", "verein/99"}});
  // A known group with no such event gives 404.
  EXPECT_EQ(unknown.statusCode, 404);
}

TEST_F(Browse, VotingListFiltersByStatus) {
  struct Case {
    const char* status;
    int event;
    int statusCode;
    size_t count;
  };
  // Event 0 has 9 open and 9 idle (18 in all), event 1 has 9 closed, event 2 has 9 finished; an
  // unknown status is refused with 400.
  const Case cases[] = {{"all", 0, 200, 18},   {"open", 0, 200, 9},   {"idle", 0, 200, 9},
                        {"closed", 0, 200, 0}, {"closed", 1, 200, 9}, {"finished", 2, 200, 9},
                        {"bogus", 0, 400, 0}};
  for (const auto& c : cases) {
    ServerResponse response = peer.send(Map{{"Message-Type", "voting-list-request"},
                                            {"Event-Id", eventId(c.event)},
                                            {"Voting-Status", c.status}});
    ASSERT_EQ(response.statusCode, c.statusCode) << c.status << describe(response);
    if (c.statusCode != 200) continue;
    // An empty list arrives as a key without value.
    const List* votings = response.map().get("Votings").list();
    // A missing list counts as zero votings.
    EXPECT_EQ(votings ? votings->size() : 0u, c.count) << c.status;
    for (const Value& item : votings ? *votings : List{}) {
      Voting voting = Voting::parse(item);
      // "all" takes every status; any other filter must return only its own status.
      if (std::string(c.status) != "all") {
        EXPECT_EQ(voting.status, c.status);
      }
      EXPECT_FALSE(voting.options.empty());
    }
  }
}

TEST_F(Browse, CountedVotingsCarryResultsTheClientReads) {
  // Each finished voting of event 2 is fetched in detail and its result kept by type; 9 distinct
  // types are expected.
  ServerResponse list = peer.send(Map{{"Message-Type", "voting-list-request"},
                                      {"Event-Id", eventId(2)},
                                      {"Voting-Status", "finished"}});
  ASSERT_EQ(list.statusCode, 200);
  std::map<std::string, VotingResult> results;
  for (const Value& item : list.map().get("Votings").asList()) {
    Voting listed = Voting::parse(item);
    ServerResponse details = peer.send(Map{{"Message-Type", "voting-details-request"},
                                           {"Event-Id", eventId(2)},
                                           {"Voting-Id", *listed.id},
                                           {"Include-Subgroups", true}});
    ASSERT_EQ(details.statusCode, 200) << describe(details);
    Voting voting = Voting::parse(details.map().get("Voting-Data"));
    results[*voting.type] = voting.votingResult;
    EXPECT_EQ(voting.votingResult.participants, 11) << *voting.type;
    EXPECT_EQ(voting.votingResult.invalid, 0);
    int64_t entries = 0;
    for (const auto& option : voting.options)
      entries += voting.votingResult.votingsCount(option.id).value_or(-1);
    if (*voting.type == "single-choice") {
      // 11 participants, one choice each.
      EXPECT_EQ(entries, 11);
    }
    // Rating types: every voter answered every option.
    if (voting.type->starts_with("consensus") || *voting.type == "yes-no-rating") {
      // For example, three options give 11 × 3 = 33 entries.
      EXPECT_EQ(entries, 11 * static_cast<int64_t>(voting.options.size()));
    }
  }
  ASSERT_EQ(results.size(), 9u);

  // The demo's ballots are fixed, so everybody sees the same figures: a
  // spread of resistance values, an option with only abstentions, ties.
  const VotingResult& consensus = results["consensus-3"];
  // Option "0" has 4 + 2 + 2 + 3 = 11 votes. The expected 0.75 equals the mean of the eight votes
  // other than -100, (0·4 + 1·2 + 2·2) / 8 = 6/8; option "2", all 11 votes at -100, has no
  // resistance at all.
  const std::pair<int64_t, int64_t> firstOption[] = {{0, 4}, {1, 2}, {2, 2}, {-100, 3}};
  for (auto [vote, count] : firstOption) EXPECT_EQ(consensus.valueByVote("0", vote), count) << vote;
  EXPECT_DOUBLE_EQ(consensus.resistance("0").value_or(-1), 0.75);
  EXPECT_EQ(consensus.valueByVote("2", -100), 11);
  EXPECT_FALSE(consensus.resistance("2").has_value());
  EXPECT_EQ(results["yes-no-rating"].valueByVote("0", 1), 5);
  EXPECT_EQ(results["yes-no-rating"].valueByVote("0", 0), 5);
  const VotingResult& single = results["single-choice"];
  // 5 + 5 + 1 = 11 voters; the highest count, 5, is shared by options "0" and "1".
  EXPECT_EQ(single.votingsCount("0"), 5);
  EXPECT_EQ(single.votingsCount("1"), 5);
  EXPECT_EQ(single.votingsCount("2"), 1);
  EXPECT_EQ(single.highestOptionCount(), 5);

  ServerResponse unknown = peer.send(Map{{"Message-Type", "voting-details-request"},
                                         {"Event-Id", eventId(2)},
                                         {"Voting-Id", "99999"}});
  // An unknown voting id in a known event gives 404.
  EXPECT_EQ(unknown.statusCode, 404);
}

}  // namespace
}  // namespace vorlix::test
