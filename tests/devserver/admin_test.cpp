// Administration: events, votings, status changes, codes, key lists and
// code deposits, each with the rights it needs.

#include <gtest/gtest.h>

#include <set>

#include "async/run_sync.h"
#include "exchange/http_controller.h"
#include "exchange/soup_exchange.h"
#include "message_type/envelope.h"
#include "message_type/event_definition.h"
#include "message_type/event_update_request.h"
#include "message_type/event_update_request_voting_sort_order.h"
#include "message_type/key_list_request.h"
#include "message_type/lot_code_deposit.h"
#include "message_type/lot_request.h"
#include "message_type/multi_registration.h"
#include "message_type/voting_definition.h"
#include "message_type/voting_update_request.h"
#include "objects/voting.h"
#include "objects/voting_event.h"
#include "peer.h"
#include "utils/crc_pass.h"
#include "utils/date_time.h"
#include "utils/yaml_converter.h"

namespace vorlix::test {
namespace {

// Each test gets a fixture of its own, and with it a fresh DevServer, so events, votings and codes
// created in one test are not seen by another. SetUp gives every test an administrator of "verein"
// and an ordinary member.
class Admin : public testing::Test {
 protected:
  void SetUp() override {
    // Both accounts come from the demo data: the administrator and the first listed participant,
    // who is refused every administrative request below.
    admin = peer.registered(demo()["admin"]["participantId"], demo()["admin"]["verificationCode"]);
    member = peer.registered(demo()["participants"][0]["participantId"],
                             demo()["participants"][0]["verificationCode"]);
  }

  const nlohmann::json& demo() { return server.demo(); }

  // Requests the details as the administrator, so "administrable" reflects the administrator's
  // rights. Failures are reported with EXPECT, so the event is still returned, possibly
  // incomplete.
  VotingEvent details(const std::string& eventId) {
    VotingEvent event;
    event.eventId = eventId;
    ServerResponse response = runSync(event.sEventDetailsRequest(peer.server, &admin));
    EXPECT_EQ(response.statusCode, 200) << describe(response);
    EXPECT_TRUE(event.applyEventDetails(response));
    return event;
  }

  // Turns lot codes on but leaves paper lots off and the id empty; define() supplies the id.
  static VotingEvent newEvent(const std::string& name) {
    VotingEvent event;
    event.name = name;
    event.estimatedTurnout = 12;
    event.lotCodes = true;
    event.clientData.shortDescription = "Ein Abend zum Testen";
    return event;
  }

  // Option ids are the list size before each push, so the two options get ids "0" and "1"; title
  // and name are the same text.
  static Voting newVoting(const std::string& title, const std::string& type) {
    Voting voting;
    voting.title = title;
    voting.name = title;
    voting.type = type;
    for (const char* name : {"Ja zum Antrag", "Gegenvorschlag"}) {
      VotingOption option;
      option.id = std::to_string(voting.options.size());
      option.name = name;
      voting.options.push_back(option);
    }
    return voting;
  }

  // Defines the event in "verein"; its id.
  std::string define(const VotingEvent& event) {
    ServerResponse response = peer.send(eventDefinition("verein", event), admin);
    EXPECT_EQ(response.statusCode, 200) << describe(response);
    return response.map().get("Event-Id").toText();
  }

  std::string defineVoting(const VotingEvent& event, const Voting& voting) {
    ServerResponse response = peer.send(votingDefinition(event, voting), admin);
    EXPECT_EQ(response.statusCode, 200) << describe(response);
    return response.map().get("Voting-Id").toText();
  }

  // Reads the "Lot-Codes~" field of a multi-registration response for the given account, parses it
  // as YAML and returns its "codes" list in order.
  std::vector<std::string> codes(const ServerResponse& response, const Account& account) {
    Value read = YamlConverter().toDynamicUnCatch(peer.open(response, "Lot-Codes~", account));
    std::vector<std::string> list;
    for (const Value& code : read.asMap().get("codes").asList()) list.push_back(code.asString());
    return list;
  }

  // Declared before peer, which is built from it: members are initialised in declaration order.
  DevServer server{serverOptions(true)};
  Peer peer{server};
  Account admin;
  Account member;
};

TEST_F(Admin, EventsAreDefinedAndChangedByGroupAdministratorsOnly) {
  VotingEvent event = newEvent("Testabend");
  // A plain member, a group the administrator does not administer ("stadtrat") and an unknown
  // group are each refused, so define() below creates the only event of this test.
  EXPECT_EQ(peer.send(eventDefinition("verein", event), member).statusCode, 403);
  EXPECT_EQ(peer.send(eventDefinition("stadtrat", event), admin).statusCode, 403);
  EXPECT_EQ(peer.send(eventDefinition("nope", event), admin).statusCode, 404);

  event.eventId = define(event);
  // Event ids start with the group id and a slash.
  EXPECT_TRUE(event.eventId.starts_with("verein/")) << event.eventId;
  VotingEvent read = details(event.eventId);
  EXPECT_EQ(read.name, "Testabend");
  EXPECT_EQ(read.estimatedTurnout, 12);
  EXPECT_TRUE(read.lotCodes);
  // newEvent never sets paper lots, so they come back off.
  EXPECT_FALSE(read.paperLots);
  EXPECT_TRUE(read.administrable);
  EXPECT_EQ(read.clientData.shortDescription, "Ein Abend zum Testen");

  read.name = "Testabend (verschoben)";
  // The member's change is refused first; the name read back afterwards is the one the
  // administrator's update stored.
  EXPECT_EQ(peer.send(eventUpdateRequest(read), member).statusCode, 403);
  ASSERT_EQ(peer.send(eventUpdateRequest(read), admin).statusCode, 200);
  EXPECT_EQ(details(event.eventId).name, "Testabend (verschoben)");
}

TEST_F(Admin, AnEventAdministratorAdministersThatEventOnly) {
  // An event administrator from the demo data, tied to a single event.
  const auto& who = demo()["eventAdmin"];
  Account eventAdmin = peer.registered(who["participantId"], who["verificationCode"]);
  VotingEvent own = details(who["eventId"]);
  VotingEvent other = details(demo()["events"][0]["id"]);
  // Generating two codes is allowed on the own event and refused on the first demo event.
  EXPECT_EQ(peer.send(multiRegistration(own, 2), eventAdmin).statusCode, 200);
  EXPECT_EQ(peer.send(multiRegistration(other, 2), eventAdmin).statusCode, 403);
  EXPECT_EQ(peer.send(eventDefinition("verein", newEvent("Eigenes")), eventAdmin).statusCode, 403);
  // An empty key list request is accepted for this account.
  EXPECT_EQ(peer.send(keyListRequest({}), eventAdmin).statusCode, 200);

  // Listing with admin information as this account marks only its own event administrable, and no
  // group at all.
  ServerResponse events = peer.send(Map{{"Message-Type", "event-list-request"},
                                        {"Group-Id", "verein"},
                                        {"Include-Admin-Info", true},
                                        {"From", who["participantId"].get<std::string>()}});
  ASSERT_EQ(events.statusCode, 200);
  for (const Value& item : events.map().get("Events").asList()) {
    VotingEvent event = VotingEvent::parse(item, peer.server.url);
    EXPECT_EQ(event.administrable, event.eventId == own.eventId) << event.eventId;
  }
  ServerResponse groups = peer.send(Map{{"Message-Type", "group-list-request"},
                                        {"Include-Admin-Info", true},
                                        {"From", who["participantId"].get<std::string>()}});
  for (const Value& item : groups.map().get("Groups").asList()) {
    EXPECT_FALSE(item.asMap().get("administrable").asBool());
  }
}

TEST_F(Admin, EventDataIsChecked) {
  // Builds a raw event definition around the given event data, so fields that eventDefinition()
  // would not produce can be sent.
  auto withData = [](Map data) {
    return Map{{"Message-Type", "event-definition"}, {"Group-Id", "verein"}, {"Event-Data", data}};
  };
  const Map valid{{"name", "Gültig"}, {"date", "2030-05-01"}, {"estimated_turnout", 5}};
  struct Case {
    const char* what;
    std::string key;
    Value value;
  };
  // Each case replaces a single key of the valid data, so a 400 can only come from that key.
  const Case cases[] = {
      {"empty name", "name", ""},
      {"turnout as text", "estimated_turnout", "viele"},
      {"impossible date", "date", "2030-02-30"},
      {"check digits beyond the code", "lot_code_rules",
       Map{{"final_length", 6}, {"crc_length", 6}}},
      {"check digits split by a separator", "lot_code_rules",
       Map{{"final_length", 9}, {"crc_length", 2}, {"group_length", 4}}},
      {"separator that is not allowed", "credential_rules", Map{{"group_separator", ":"}}},
      {"prefix that reads as a mask", "naming_rules", Map{{"prefix", "0x"}}},
  };
  // The valid data must pass first; otherwise the 400s below would show nothing about the changed
  // keys.
  ASSERT_EQ(peer.send(withData(valid), admin).statusCode, 200);
  for (const auto& c : cases) {
    // A fresh copy per case keeps earlier changes out of later cases.
    Map data = valid;
    data.set(c.key, c.value);
    EXPECT_EQ(peer.send(withData(data), admin).statusCode, 400) << c.what;
  }
}

TEST_F(Admin, VotingsAreDefinedChangedWhilePreparedAndMovedThroughTheirStatuses) {
  VotingEvent event = newEvent("Abstimmungsabend");
  event.eventId = define(event);
  Voting voting = newVoting("Frage eins", "consensus-3");
  voting.periodEnd = localDateTime(2031, 1, 2, 18, 30);
  EXPECT_EQ(peer.send(votingDefinition(event, voting), member).statusCode, 403);
  // The voting id is kept for the later update and start declarations.
  voting.id = defineVoting(event, voting);

  // Refused definitions: an unknown type, no options, and a period that ends before it starts.
  Voting broken = newVoting("Kaputt", "consensus-7");
  EXPECT_EQ(peer.send(votingDefinition(event, broken), admin).statusCode, 400);
  broken = newVoting("Ohne Optionen", "single-choice");
  broken.options.clear();
  EXPECT_EQ(peer.send(votingDefinition(event, broken), admin).statusCode, 400);
  broken = newVoting("Rückwärts", "single-choice");
  broken.periodStart = localDateTime(2031, 2, 1);
  broken.periodEnd = localDateTime(2031, 1, 1);
  EXPECT_EQ(peer.send(votingDefinition(event, broken), admin).statusCode, 400);

  // While the voting is still idle, a changed title is accepted.
  voting.title = "Frage eins, neu gefasst";
  ASSERT_EQ(peer.send(votingUpdateRequest(event, voting), admin).statusCode, 200);
  // Read back without an account: the stored voting keeps the end, has no start and keeps both
  // options in the order newVoting gave them.
  ServerResponse read = runSync(voting.sVotingDetailRequest(peer.server, nullptr, event));
  ASSERT_EQ(read.statusCode, 200) << describe(read);
  Voting stored = std::any_cast<Voting>(read.payload);
  EXPECT_EQ(stored.title, "Frage eins, neu gefasst");
  EXPECT_EQ(stored.status, "idle");
  EXPECT_EQ(stored.periodEnd, voting.periodEnd);
  EXPECT_FALSE(stored.periodStart.has_value());
  ASSERT_EQ(stored.options.size(), 2u);
  EXPECT_EQ(stored.options[1].name, "Gegenvorschlag");

  // idle -> open -> closed -> finished, each step once and by an administrator.
  EXPECT_EQ(runSync(stored.sendStatusChangeRequest(peer.server, event, member)).statusCode, 403);
  // Each pass moves the voting one status on; next names the status that step reaches.
  for (const char* next : {"open", "closed", "finished"}) {
    ServerResponse change = runSync(stored.sendStatusChangeRequest(peer.server, event, admin));
    ASSERT_EQ(change.statusCode, 200) << describe(change);
    // Once the voting has left idle, a further start declaration is answered with 409 at every
    // status.
    ServerResponse again = peer.send(Map{{"Message-Type", "voting-start-declaration"},
                                         {"Event-Id", event.eventId},
                                         {"Voting-Id", *voting.id}},
                                     admin);
    EXPECT_EQ(again.statusCode, 409);
    // Changing the voting is refused once it is open; this is checked only at that step.
    if (std::string(next) == "open") {
      EXPECT_EQ(peer.send(votingUpdateRequest(event, voting), admin).statusCode, 409);
    }
    // stored is the object the next request is made from, so it has to carry the status just
    // reached.
    stored.status = next;
  }
  VotingEvent after = details(event.eventId);
  // After the last step the event details count this voting as finished.
  EXPECT_EQ(after.votingCount.finished, 1);
}

TEST_F(Admin, TheVotingOrderIsStoredInTheClientData) {
  VotingEvent event = newEvent("Reihenfolge");
  event.eventId = define(event);
  std::string first = defineVoting(event, newVoting("Erste", "single-choice"));
  std::string second = defineVoting(event, newVoting("Zweite", "yes-no-rating"));
  std::string third = defineVoting(event, newVoting("Dritte", "multiple-choice-all"));

  VotingEvent read = details(event.eventId);
  // The order is set in the event's client data, not on the votings; the details then list the
  // votings in that order.
  read.clientData.votingSortOrder = {third, first, second};
  ASSERT_EQ(peer.send(eventUpdateRequestVotingSortOrder(read), admin).statusCode, 200);
  VotingEvent sorted = details(event.eventId);
  ASSERT_EQ(sorted.votings.size(), 3u);
  EXPECT_EQ(*sorted.votings[0].id, third);
  EXPECT_EQ(*sorted.votings[1].id, first);
  // Updating the order leaves the rest of the client data, here the short description, as defined.
  EXPECT_EQ(sorted.clientData.shortDescription, "Ein Abend zum Testen");

  // An id that is no voting of the event makes the order invalid (400); the same order from the
  // member is refused for rights (403).
  read.clientData.votingSortOrder = {first, "99999"};
  EXPECT_EQ(peer.send(eventUpdateRequestVotingSortOrder(read), admin).statusCode, 400);
  EXPECT_EQ(peer.send(eventUpdateRequestVotingSortOrder(read), member).statusCode, 403);
}

TEST_F(Admin, GeneratedCodesFollowTheEventRulesAndCanBeRedeemed) {
  // The first demo event already holds 5 codes, as the count of created lots below shows.
  VotingEvent event = details(demo()["events"][0]["id"]);
  ServerResponse made = peer.send(multiRegistration(event, 25), admin);
  ASSERT_EQ(made.statusCode, 200) << describe(made);
  // codes() opens the list for the administrator, who requested it.
  auto list = codes(made, admin);
  ASSERT_EQ(list.size(), 25u);
  std::set<std::string> unique(list.begin(), list.end());
  EXPECT_EQ(unique.size(), 25u);
  const auto& rules = event.lotCodeValues;
  for (const auto& code : list) {
    // In the pattern, '#' is a character from the char list, '0' a check digit and anything else a
    // literal such as a separator; crcPass checks the check digits over the whole pattern length.
    EXPECT_TRUE(crcPass(rules.crcLength, static_cast<int>(rules.pattern.size()), code)) << code;
    for (size_t i = 0; i < code.size(); ++i) {
      if (rules.pattern[i] == '#') {
        EXPECT_NE(rules.charList.find(code[i]), std::string::npos) << code;
      } else if (rules.pattern[i] != '0') {
        EXPECT_EQ(code[i], rules.pattern[i]) << code;
      }
    }
  }
  // 5 demo codes plus the 25 just made give 30.
  EXPECT_EQ(details(event.eventId).lotsCreated, 30);
  Account throwaway = Peer::account(std::string("0b9e2f8c-5f43-4f7e-8d0a-6a3f4e2b1c77"));
  // Redeeming the last generated code from a fresh account must yield a lot.
  auto request = lotRequest(event, list.back(), throwaway, peer.server);
  ASSERT_TRUE(request.has_value());
  EXPECT_TRUE(peer.send(*request, throwaway).map().contains("Lot-Content~"));

  // Other rules: ten characters of digits, two check digits, blocks of five.
  Map rulesEvent = eventDefinition("verein", newEvent("Zahlencodes"));
  Map data = rulesEvent.get("Event-Data").asMap();
  data.set("lot_code_rules", Map{{"char_list", "123456789"},
                                 {"final_length", 10},
                                 {"crc_length", 2},
                                 {"group_length", 5},
                                 {"group_separator", "."}});
  rulesEvent.set("Event-Data", data);
  ServerResponse defined = peer.send(rulesEvent, admin);
  ASSERT_EQ(defined.statusCode, 200) << describe(defined);
  VotingEvent digits = details(defined.map().get("Event-Id").toText());
  // 10 characters in blocks of 5 with "." give 11: 8 chosen characters, the separator and 2 check
  // digits at the end, hence "#####.###00".
  EXPECT_EQ(digits.lotCodeValues.pattern, "#####.###00");
  // Each code must pass with 2 check digits over 11 characters; only the first 9, the chosen
  // characters and the separator, are held to the char list, since positions 9 and 10 hold the
  // check digits.
  for (const auto& code : codes(peer.send(multiRegistration(digits, 20), admin), admin)) {
    EXPECT_TRUE(crcPass(2, 11, code)) << code;
    // Check digits are decimal digits, 0 included, whatever the characters.
    EXPECT_EQ(code.substr(0, 9).find_first_not_of("123456789."), std::string::npos) << code;
  }
  // Once codes exist, their rules stay.
  digits.lotCodeValues.finalLength = 12;
  // The update asks for 12 characters instead of 10 after codes were made.
  EXPECT_EQ(peer.send(eventUpdateRequest(digits), admin).statusCode, 409);

  struct Refused {
    const Account* account;
    std::string eventId;
    Value count;
    int status;
  };
  // A member lacks rights (403); counts of 0 and 10001 and the text "3" are rejected (400); the
  // second demo event answers 409.
  const Refused refused[] = {{&member, event.eventId, 3, 403},
                             {&admin, event.eventId, 0, 400},
                             {&admin, event.eventId, 10001, 400},
                             {&admin, event.eventId, "3", 400},
                             {&admin, demo()["events"][1]["id"], 3, 409}};
  for (const auto& r : refused) {
    ServerResponse response = peer.send(
        Map{{"Message-Type", "multi-registration"}, {"Event-Id", r.eventId}, {"Count", r.count}},
        *r.account);
    EXPECT_EQ(response.statusCode, r.status) << describe(response);
  }
}

TEST_F(Admin, InvalidationIsAllOrNothing) {
  // The first lot code the demo lists for the first event.
  const std::string eventId = demo()["events"][0]["id"];
  const std::string known = demo()["events"][0]["lotCodes"][0];
  auto invalidate = [&](List codes, const Account& account) {
    return peer.send(Map{{"Message-Type", "lot-invalidation"},
                         {"Lot-Codes", std::move(codes)},
                         {"Event-Id", eventId}},
                     account);
  };
  EXPECT_EQ(invalidate(List{known}, member).statusCode, 403);
  // One unknown code makes the whole request fail with 404, and the count of created lots stays 5.
  EXPECT_EQ(invalidate(List{known, "AAAA-AAAA-AAAA-AAAA-AAAA-AAA1"}, admin).statusCode, 404);
  EXPECT_EQ(details(eventId).lotsCreated, 5);
  // The known code, left alone by the refused request, is invalidated now with a count of 1.
  ServerResponse response = invalidate(List{known}, admin);
  ASSERT_EQ(response.statusCode, 200) << describe(response);
  EXPECT_EQ(response.map().get("Count"), Value(1));
}

TEST_F(Admin, KeyListsAndCodeDepositsForMembers) {
  // Member ids to participant ids through the key manager's lookup.
  HttpRequest lookup;
  lookup.method = "POST";
  lookup.url = server.keyManagerBase() + "key-manager/profiles2ids.php";
  lookup.contentType = "application/json; charset=utf-8";
  lookup.body = R"([{"id":"1003"},{"id":"1004"},{"id":"4711"},{"id":"1001"}])";
  HttpResult found = runSync(httpExchange(lookup));
  ASSERT_EQ(found.statusCode, 200) << found.error;
  auto ids = nlohmann::json::parse(*found.body);
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_TRUE(ids[2].is_null());  // no such member
  EXPECT_TRUE(ids[3].is_null());  // a member who never logged in has no participant id yet
  // Two found participants plus an id with no keys; the key list below has entries only for the
  // first two.
  std::vector<std::string> participants{ids[0], ids[1], "t999990"};

  EXPECT_EQ(peer.send(keyListRequest(participants), member).statusCode, 403);
  ServerResponse keys = peer.send(keyListRequest(participants), admin);
  ASSERT_EQ(keys.statusCode, 200) << describe(keys);
  const List& list = keys.map().get("Keys").asList();
  ASSERT_EQ(list.size(), 2u);
  // The keys come back in request order, first participant first.
  EXPECT_EQ(list[0].asMap().get("id").asString(), participants[0]);

  VotingEvent event = details(demo()["events"][0]["id"]);
  // Builds a signed deposit of a fixed code for one participant: the public key text from a key
  // list entry is read, its X25519 key is passed to lotCodeDeposit, and the message is turned into
  // a request text signed by signer, ready for an envelope.
  auto deposit = [&](const std::string& participantId, const Value& entry, const Account& signer) {
    PublicKeys memberKeys =
        MyEcCrypt::publicKeysFromConcatText(entry.asMap().get("public_key").asString());
    auto message =
        lotCodeDeposit(participantId, event, "ABCD-EFGH-IJKL-MNPQ-RSTU-VWX1", signer, memberKeys.x);
    EXPECT_TRUE(message.has_value());
    return HttpController().createServerRequest(signer, *message);
  };
  const std::string first = deposit(participants[0], list[0], admin);
  const std::string second = deposit(participants[1], list[1], admin);
  // One envelope carries both deposits; the count confirms both were taken.
  ServerResponse accepted = peer.send(envelope({first, second}), admin);
  ASSERT_EQ(accepted.statusCode, 200) << describe(accepted);
  EXPECT_EQ(accepted.map().get("Count"), Value(2));

  std::string tampered = first;
  // "Participant-Id: " is 16 characters long, so the offset lands on the first character of the
  // id, which is replaced by "x" after signing.
  tampered.replace(tampered.find("Participant-Id: ") + 16, 1, "x");
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    const Account* signer;
    int status;
  };
  // A deposit signed by the member is refused even inside the administrator's envelope; the
  // deposit for "t999990" uses the first participant's key but its participant has no keys (404);
  // a signed request of another type is no deposit (400).
  const Case cases[] = {
      {"deposit signed by someone else",
       {first, deposit(participants[1], list[1], member)},
       &admin,
       403},
      {"envelope of someone without rights",
       {deposit(participants[0], list[0], member)},
       &member,
       403},
      {"changed deposit", {tampered}, &admin, 401},
      {"member without keys", {deposit("t999990", list[0], admin)}, &admin, 404},
      {"not a deposit",
       {HttpController().createServerRequest(admin, Map{{"Message-Type", "ballot"}})},
       &admin,
       400},
  };
  for (const auto& c : cases) {
    ServerResponse response = peer.send(envelope(c.texts), *c.signer);
    EXPECT_EQ(response.statusCode, c.status) << c.what << ": " << describe(response);
  }
}

}  // namespace
}  // namespace vorlix::test
