// Registration, participation codes, ballots and counting.

#include <gtest/gtest.h>

#include "async/run_sync.h"
#include "message_type/ballot.h"
#include "message_type/lot_request.h"
#include "objects/voting.h"
#include "objects/voting_event.h"
#include "peer.h"

namespace vorlix::test {
namespace {

// Starts a demo-seeded server for each test, with a Peer connected to it. The helpers index the
// demo JSON by event position and code position, so they rely on the seeded layout: event 0 has
// lot codes, while event 1 has none but has paper credentials.
class Participation : public testing::Test {
 protected:
  // Members are built in declaration order, so the server is already running when the Peer
  // constructor asks it for details.
  DevServer server{serverOptions(true)};
  Peer peer{server};

  const nlohmann::json& demo() { return server.demo(); }
  std::string eventId(int index) { return demo()["events"][index]["id"]; }
  // The lot code at that index in the given event's lotCodes list.
  std::string code(int event, int index) { return demo()["events"][event]["lotCodes"][index]; }

  // The lot request of a throwaway account, as the client sends it.
  ServerResponse requestLot(const std::string& event, const std::string& lotCode,
                            Account& throwaway) {
    // The passed account is replaced by a fresh one with new keys under a fixed user id. The
    // caller keeps it so it can decrypt the lot content sent to exactly these keys.
    throwaway = Peer::account(std::string("3f1b7a52-0d64-4a53-9a55-5d7b2c7e6b0a"));
    VotingEvent record;
    record.eventId = event;
    // The client's own builder makes the message from a record that holds only the event id. An
    // empty result is recorded as a failure.
    auto message = lotRequest(record, lotCode, throwaway, peer.server);
    EXPECT_TRUE(message.has_value());
    return peer.send(*message, throwaway);
  }

  // A refusal still has status 200 but carries no Lot-Content~. It comes back as a Credential
  // whose error names the missing field, so callers can check it.
  Credential redeem(const std::string& event, const std::string& lotCode) {
    Account throwaway;
    ServerResponse response = requestLot(event, lotCode, throwaway);
    EXPECT_EQ(response.statusCode, 200) << describe(response);
    const Value& content = response.map().get("Lot-Content~");
    if (!content.isString()) {
      Credential none;
      none.error = "no Lot-Content~";
      return none;
    }
    // Only the throwaway that signed the request can open the content.
    return throwaway.decryptCredentialFromLotContent(peer.server, content.asString());
  }

  // An event account made from a participation code.
  Account eventAccount(int event = 0, int index = 0) {
    // value_or("") keeps the registration call going after a failed redemption; the EXPECT above
    // has already reported it.
    Credential credential = redeem(eventId(event), code(event, index));
    EXPECT_TRUE(credential.participantId && credential.credential) << credential.error.value_or("");
    return peer.registered(credential.participantId.value_or(""),
                           credential.credential.value_or(""), eventId(event));
  }

  Account admin() {
    // The demo's admin, registered without an event id. It can invalidate codes and end and count
    // votings, but its ballots get 403.
    return peer.registered(demo()["admin"]["participantId"], demo()["admin"]["verificationCode"]);
  }

  // Returns the first voting of the given type among those the event lists, unsigned, in the given
  // status. If none matches, a failure is recorded and a default Voting is returned.
  Voting voting(int event, const std::string& type, const std::string& status) {
    ServerResponse list = peer.send(Map{{"Message-Type", "voting-list-request"},
                                        {"Event-Id", eventId(event)},
                                        {"Voting-Status", status}});
    for (const Value& item : list.map().get("Votings").asList()) {
      Voting v = Voting::parse(item);
      if (v.type == type) return v;
    }
    ADD_FAILURE() << "no " << type << " voting in status " << status;
    return {};
  }

  // The ballot is built by hand rather than by the client's builder, so malformed votes can reach
  // the server.
  ServerResponse castBallot(const Account& account, int event, const Voting& v, List votes) {
    return peer.send(Map{{"Message-Type", "ballot"},
                         {"Event-Id", eventId(event)},
                         {"Voting-Id", *v.id},
                         {"Votes", std::move(votes)}},
                     account);
  }

  // For admin messages that name only the event and the voting, such as the end declaration or the
  // count request.
  ServerResponse signedMessage(const Account& account, const std::string& type, int event,
                               const Voting& v) {
    return peer.send(
        Map{{"Message-Type", type}, {"Event-Id", eventId(event)}, {"Voting-Id", *v.id}}, account);
  }
};

// Each pair becomes an {"id", "vote"} map. The vote may be a number or, to test type checks, a
// string.
List votes(std::initializer_list<std::pair<Value, Value>> entries) {
  List list;
  for (const auto& [id, vote] : entries) list.emplace_back(Map{{"id", id}, {"vote", vote}});
  return list;
}

// The ballot with every id that is an option's position ("0", "1", …) made
// that option's own id: the demo numbers some votings' options and gives
// others UUIDs. Ids of no option stay as they are.
List atPositions(const Voting& voting, List ballot) {
  for (Value& entry : ballot) {
    Map* fields = entry.map();
    const std::string* id = fields ? fields->get("id").string() : nullptr;
    // Only non-empty, all-digit ids count as positions. UUIDs and other text are left alone and
    // never reach stoul.
    if (!id || id->empty() || id->find_first_not_of("0123456789") != std::string::npos) continue;
    const size_t position = std::stoul(*id);
    // A position past the last option, such as "9" in the multiple-choice-4 case, stays as sent,
    // and that case expects 400.
    if (position < voting.options.size()) fields->set("id", voting.options[position].id);
  }
  return ballot;
}

// Only the participant's own id, the exact code and no event id are accepted. A submission with no
// fields gives 400, and every other refusal gives 403.
TEST_F(Participation, KeySubmissionChecksTheCredentialAndRegistersOnce) {
  const std::string id = demo()["participants"][0]["participantId"];
  const std::string code = demo()["participants"][0]["verificationCode"];

  Account stranger = Peer::account("t999990");
  EXPECT_EQ(peer.registerKeys(stranger, code).statusCode, 403);
  Account wrong = Peer::account(id);
  EXPECT_EQ(peer.registerKeys(wrong, code + "X").statusCode, 403);
  Account withEvent = Peer::account(id, eventId(0));
  EXPECT_EQ(peer.registerKeys(withEvent, code).statusCode, 403);
  ServerResponse missing = peer.send(Map{{"Message-Type", "key-submission"}}, Peer::account(id));
  EXPECT_EQ(missing.statusCode, 400);

  Account account = Peer::account(id);
  ASSERT_EQ(peer.registerKeys(account, code).statusCode, 200);
  // Confirms that the server now holds this account's public keys.
  PubKeysOnServerCheck check = runSync(account.checkUsersPubKeyOnServer(peer.server));
  EXPECT_EQ(check.valid, true);

  // The credential is spent: the same submission again passes, new keys do not.
  EXPECT_EQ(peer.registerKeys(account, code).statusCode, 200);
  // The same id with new keys is refused, and the key check then reports them as not on the
  // server.
  Account other = Peer::account(id);
  EXPECT_EQ(peer.registerKeys(other, code).statusCode, 403);
  EXPECT_EQ(runSync(other.checkUsersPubKeyOnServer(peer.server)).valid, false);

  // Details are given only for the signer's own id.
  ServerResponse foreign =
      peer.send(Map{{"Message-Type", "participant-details-request"},
                    {"Participant-Id", std::string(demo()["participants"][1]["participantId"])}},
                account);
  EXPECT_EQ(foreign.statusCode, 403);
}

// Paper credentials belong to their event. Without an event id the TAN is refused. With event 1 it
// registers and can vote there, but gets 403 in event 0.
TEST_F(Participation, PaperCredentialsRegisterAnAccountOfTheirEvent) {
  const auto& paper = demo()["events"][1]["paperCredentials"][0];
  Account noEvent = Peer::account(std::string(paper["userId"]));
  EXPECT_EQ(peer.registerKeys(noEvent, paper["tan"]).statusCode, 403);
  Account account = peer.registered(paper["userId"], paper["tan"], eventId(1));

  Voting open = voting(1, "single-choice", "open");
  ServerResponse response = castBallot(account, 1, open, votes({{"0", 1}}));
  EXPECT_EQ(response.statusCode, 200) << describe(response);
  // The account belongs to its event only.
  Voting elsewhere = voting(0, "single-choice", "open");
  EXPECT_EQ(castBallot(account, 0, elsewhere, votes({{"0", 1}})).statusCode, 403);
}

// An unknown code, or a code sent for another event, gets a Rejection-Reason instead of
// Lot-Content~. The unknown code shown does so with status 200. An event without codes answers
// 409.
TEST_F(Participation, ACodeIsRedeemedOnceAndOnlyForItsEvent) {
  Account throwaway;
  ServerResponse unknown = requestLot(eventId(0), "AAAA-BBBB-CCCC-DDDD-EEEE-FFF1", throwaway);
  ASSERT_EQ(unknown.statusCode, 200);
  EXPECT_FALSE(unknown.map().contains("Lot-Content~"));
  EXPECT_EQ(unknown.map().get("Rejection-Reason").asString(), "Teilnahmecode unbekannt");
  EXPECT_TRUE(requestLot(eventId(2), code(0, 0), throwaway).map().contains("Rejection-Reason"));
  EXPECT_EQ(requestLot(eventId(1), code(0, 0), throwaway).statusCode, 409);  // no codes there

  // Redeeming and registering code 0 makes the details count one lot redeemed and one key set
  // submitted.
  Account account = eventAccount(0, 0);
  ServerResponse again = requestLot(eventId(0), code(0, 0), throwaway);
  ASSERT_EQ(again.statusCode, 200);
  EXPECT_EQ(again.map().get("Rejection-Reason").asString(),
            "Teilnahmecode wurde bereits eingelöst");

  VotingEvent event;
  event.eventId = eventId(0);
  ASSERT_TRUE(event.applyEventDetails(runSync(event.sEventDetailsRequest(peer.server, nullptr))));
  EXPECT_EQ(event.lotsRedeemed, 1);
  EXPECT_EQ(event.keysSubmitted, 1);
}

// A code redeemed but never registered can be redeemed again. The participant id stays the same,
// but a new credential is issued, and only the newest one registers.
TEST_F(Participation, ARedeemedCodeWithoutKeysGivesANewCredential) {
  Credential first = redeem(eventId(0), code(0, 1));
  Credential second = redeem(eventId(0), code(0, 1));
  ASSERT_TRUE(first.credential && second.credential);
  EXPECT_EQ(first.participantId, second.participantId);
  EXPECT_NE(first.credential, second.credential);
  Account stale = Peer::account(first.participantId, eventId(0));
  EXPECT_EQ(peer.registerKeys(stale, *first.credential).statusCode, 403);
  Account fresh = Peer::account(second.participantId, eventId(0));
  EXPECT_EQ(peer.registerKeys(fresh, *second.credential).statusCode, 200);
}

// The admin's signed lot-invalidation names codes of one event. An invalidated code then draws its
// own rejection reason.
TEST_F(Participation, InvalidatedCodesAreRejected) {
  Account administrator = admin();
  ServerResponse invalidation = peer.send(Map{{"Message-Type", "lot-invalidation"},
                                              {"Lot-Codes", List{code(0, 2)}},
                                              {"Event-Id", eventId(0)}},
                                          administrator);
  ASSERT_EQ(invalidation.statusCode, 200) << describe(invalidation);
  Account throwaway;
  EXPECT_EQ(requestLot(eventId(0), code(0, 2), throwaway).map().get("Rejection-Reason").asString(),
            "Teilnahmecode wurde deaktiviert");
}

// Accepted ranges seen here: yes-no-rating takes 0 or 1; consensus-3 takes up to 2, consensus-5 up
// to 4 and consensus-10 up to 10; -100, counted as Vote::kAbstention in the counting test, is
// allowed in ratings. Single-choice needs exactly one 1, and multiple-choice-N allows at most N
// ones. Duplicate ids, unknown ids, empty ballots and string votes give 400.
TEST_F(Participation, BallotsAreCheckedByVotingType) {
  Account account = eventAccount();
  struct Case {
    const char* type;
    List votes;
    int status;
  };
  const Case cases[] = {
      {"yes-no-rating", votes({{"0", 1}, {"1", 0}, {"2", -100}}), 200},
      {"yes-no-rating", votes({{"0", 2}}), 400},
      {"yes-no-rating", votes({{"0", -1}}), 400},
      {"consensus-3", votes({{"0", 2}, {"1", -100}}), 200},
      {"consensus-3", votes({{"0", 3}}), 400},
      {"consensus-5", votes({{"0", 4}}), 200},
      {"consensus-5", votes({{"0", 5}}), 400},
      {"consensus-10", votes({{"0", 10}, {"1", 0}}), 200},
      {"consensus-10", votes({{"0", 11}}), 400},
      {"consensus-10", votes({{"0", "3"}}), 400},
      {"single-choice", votes({{"1", 1}}), 200},
      {"single-choice", votes({{"1", 1}, {"2", 1}}), 400},
      {"single-choice", votes({{"1", 0}}), 400},
      {"multiple-choice-2", votes({{"0", 1}, {"3", 1}}), 200},
      {"multiple-choice-2", votes({{"0", 1}, {"1", 1}, {"2", 1}}), 400},
      {"multiple-choice-all", votes({{"0", 1}, {"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}}), 200},
      {"multiple-choice-3", votes({{"0", 1}, {"0", 1}}), 400},
      {"multiple-choice-4", votes({{"9", 1}}), 400},
      {"multiple-choice-4", List{}, 400},
  };
  for (const auto& c : cases) {
    // Every case uses the one event account, so a valid ballot for a voting that already had one
    // replaces it and is not refused.
    const Voting open = voting(0, c.type, "open");
    ServerResponse response = castBallot(account, 0, open, atPositions(open, c.votes));
    EXPECT_EQ(response.statusCode, c.status) << c.type << ": " << describe(response);
  }
}

// A voting that is not open gives 409. Keys never registered under that user id give 403, and so
// does the admin's account, which belongs to no event.
TEST_F(Participation, OnlyOpenVotingsTakeBallotsFromRegisteredEventAccounts) {
  Account account = eventAccount();
  EXPECT_EQ(
      castBallot(account, 0, voting(0, "single-choice", "idle"), votes({{"0", 1}})).statusCode,
      409);
  Voting open = voting(0, "single-choice", "open");
  // Same user id and event, but fresh keys the server never registered.
  Account unregistered = Peer::account(account.userId, eventId(0));
  EXPECT_EQ(castBallot(unregistered, 0, open, votes({{"0", 1}})).statusCode, 403);
  Account wallet = admin();
  EXPECT_EQ(castBallot(wallet, 0, open, votes({{"0", 1}})).statusCode, 403);
}

// The first account votes twice and the second once. Counting is refused (409) while the voting is
// open. After the end declaration, ballots get 409 and counting succeeds.
TEST_F(Participation, ALaterBallotReplacesTheEarlierAndCountingReadsBack) {
  Account first = eventAccount(0, 0);
  Account second = eventAccount(0, 1);
  Voting open = voting(0, "consensus-5", "open");
  // The client's own ballot message for the first ballot.
  VotingEvent event;
  event.eventId = eventId(0);
  // The client's ballot() builds its votes from these set values: option "0" at 4 and option "1"
  // abstaining.
  open.setVoteValued("0", 4);
  open.setVoteValued("1", Vote::kAbstention);
  ASSERT_EQ(peer.send(ballot(event, open), first).statusCode, 200);
  // This replaces the first ballot, so the counts below hold neither its 4 on "0" nor its
  // abstention on "1".
  ASSERT_EQ(castBallot(first, 0, open, votes({{"0", 1}, {"1", 2}, {"2", 3}})).statusCode, 200);
  ASSERT_EQ(castBallot(second, 0, open, votes({{"0", 1}, {"2", -100}})).statusCode, 200);

  Account administrator = admin();
  EXPECT_EQ(signedMessage(administrator, "vote-count-request", 0, open).statusCode, 409);
  ASSERT_EQ(signedMessage(administrator, "voting-end-declaration", 0, open).statusCode, 200);
  EXPECT_EQ(castBallot(second, 0, open, votes({{"0", 2}})).statusCode, 409);
  // Counting succeeds only after the end declaration.
  ASSERT_EQ(signedMessage(administrator, "vote-count-request", 0, open).statusCode, 200);

  ServerResponse details = peer.send(Map{{"Message-Type", "voting-details-request"},
                                         {"Event-Id", eventId(0)},
                                         {"Voting-Id", *open.id},
                                         {"Include-Subgroups", true}},
                                     first);
  ASSERT_EQ(details.statusCode, 200) << describe(details);
  Voting counted = Voting::parse(details.map().get("Voting-Data"));
  EXPECT_EQ(counted.status, "finished");
  const VotingResult& result = counted.votingResult;
  EXPECT_EQ(result.participants, 2);
  // Worked counts: both ballots give "0" a 1, so value 1 has 2 and value 4 has 0. "1" has only the
  // first account's 2. "2" has one 3 and one abstention, with a resistance of 3.0.
  EXPECT_EQ(result.valueByVote("0", 1), 2);
  EXPECT_EQ(result.valueByVote("0", 4), 0);
  EXPECT_EQ(result.valueByVote("1", 2), 1);
  EXPECT_EQ(result.valueByVote("1", Vote::kAbstention), 0);
  EXPECT_EQ(result.valueByVote("2", 3), 1);
  EXPECT_EQ(result.valueByVote("2", Vote::kAbstention), 1);
  EXPECT_EQ(result.resistance("2"), 3.0);
}

}  // namespace
}  // namespace vorlix::test
