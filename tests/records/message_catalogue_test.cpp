/*
 * Checks the message builders by writing each built Map with YamlConverter and comparing it with
 * the exact text the server receives, key order, quoting and null values included. The same sample
 * event and voting feed every builder, so one changed field shows up across many expected texts.
 * Status-change selection is checked per voting status, encrypted fields are opened again with the
 * recipient's key pair and the sender's public key, and an envelope of signed deposits is written,
 * read back and each part verified against its signature.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "exchange/http_controller.h"
#include "message_type/ballot.h"
#include "message_type/envelope.h"
#include "message_type/event_definition.h"
#include "message_type/event_details_request.h"
#include "message_type/event_list_request.h"
#include "message_type/event_update_request.h"
#include "message_type/event_update_request_voting_sort_order.h"
#include "message_type/group_list_request.h"
#include "message_type/key_list_request.h"
#include "message_type/key_submission.h"
#include "message_type/lot_code_deposit.h"
#include "message_type/lot_invalidation.h"
#include "message_type/lot_request.h"
#include "message_type/multi_registration.h"
#include "message_type/participant_details_request.h"
#include "message_type/server_details_request.h"
#include "message_type/vote_count_request.h"
#include "message_type/voting_definition.h"
#include "message_type/voting_details_request.h"
#include "message_type/voting_end_declaration.h"
#include "message_type/voting_list_request.h"
#include "message_type/voting_start_declaration.h"
#include "message_type/voting_status_change.h"
#include "message_type/voting_update_request.h"
#include "objects/voting.h"
#include "objects/voting_event.h"
#include "records/records_helpers.h"
#include "utils/crypt/base64.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/yaml_converter.h"

namespace vorlix {
namespace {

// The date appears only in event definitions and updates, written as a day; the short description
// reappears in kEventClientData.
VotingEvent sampleEvent() {
  VotingEvent event;
  event.eventId = "g1/e7";
  event.name = "Versammlung";
  event.date = localDateTime(2024, 3, 5, 18, 30);
  event.estimatedTurnout = 120;
  event.clientData.shortDescription = "Jahrestreffen";
  return event;
}

// Name, title and option name carry surrounding spaces that kVotingData shows trimmed; the id "17"
// is written quoted, "\"17\"", so it stays text; the second vote names option "1", which is not
// among the options, yet the ballot still writes it.
Voting sampleVoting() {
  Voting voting;
  voting.id = "17";
  voting.name = " wahl_1 ";
  voting.title = " Vorstand ";
  voting.status = "idle";
  voting.type = "single-choice";
  voting.periodStart = localDateTime(2024, 3, 5, 14, 7);
  VotingOption yes;
  yes.id = "0";
  yes.name = " Ja ";
  yes.clientData.shortDescription = "Zustimmung";
  voting.options.push_back(yes);
  voting.votes = {{"0", 1}, {"1", -100}};
  return voting;
}

// Client data is written as a block scalar of its own lines: unset fields appear as empty keys,
// followed by data-rev: 1.
const char* const kEventClientData =
    "  client_data: |\n"
    "    short-description: Jahrestreffen\n"
    "    description:\n"
    "    link-url:\n"
    "    voting-sort-order:\n"
    "    data-rev: 1\n";

// Shared by the voting definition and the voting update; period_end is null because sampleVoting
// sets no end, and the voting's own client data holds only data-rev.
const char* const kVotingData =
    "Voting-Data:\n"
    "  name: wahl_1\n"
    "  title: Vorstand\n"
    "  type: single-choice\n"
    "  period_start: 2024-03-05 14:07\n"
    "  period_end: null\n"
    "  options:\n"
    "    - id: \"0\"\n"
    "      name: Ja\n"
    "      client_data: |\n"
    "        short-description: Zustimmung\n"
    "        description:\n"
    "        link-url:\n"
    "        voting-sort-order:\n"
    "        data-rev: 1\n"
    "  client_data: |\n"
    "    short-description:\n"
    "    description:\n"
    "    link-url:\n"
    "    voting-sort-order:\n"
    "    data-rev: 1\n";

// build is a deferred call, so each builder runs inside the loop and a failure is reported under
// name.
struct BuilderCase {
  const char* name;
  std::function<Map()> build;
  std::string yaml;
};

// Every builder's message, written as the server receives it.
TEST(MessageCatalogue, EveryBuilderWritesItsFieldsInOrder) {
  // Kept alive for the whole test, so the dates and times written by the builders match the
  // expected texts.
  test::BerlinTime berlin;
  const VotingEvent event = sampleEvent();
  const Voting voting = sampleVoting();
  // Without an id the voting definition leaves out Voting-Id; with one it writes it, as in an
  // export file.
  Voting newVoting = voting;
  newVoting.id.reset();
  Account account;
  account.userId = "p0001-7";
  // No date gives an empty "date:" line; lot codes and paper lots switch on the rules blocks,
  // whose lot-code final length 12 and credential char list "123" (quoted, being all digits) come
  // from here.
  VotingEvent withRules = event;
  withRules.date.reset();
  withRules.lotCodes = true;
  withRules.paperLots = true;
  withRules.lotCodeValues.finalLength = 12;
  withRules.credentialValues.charList = "123";
  VotingEvent sorted = event;
  // "17" is written quoted and "a2" bare in the sort order.
  sorted.clientData.votingSortOrder = {"17", "a2"};

  // Written in both event definitions and the event update although the sample event sets none of
  // these values.
  const std::string naming =
      "  naming_rules:\n"
      "    prefix: p\n"
      "    counter_width: 4\n"
      "    group_length: 4\n"
      "    group_separator: \"-\"\n"
      "    crc_length: 1\n";
  // Appended only when credentials and codes are on; the credential final length stays 16 while
  // the lot-code length follows withRules.
  const std::string rules =
      "  credential_rules:\n"
      "    char_list: \"123\"\n"
      "    final_length: 16\n"
      "    crc_length: 1\n"
      "    group_length: 4\n"
      "    group_separator: \"-\"\n"
      "  lot_code_rules:\n"
      "    char_list: ABCDEFGHJKLMNPQRSTUVWXYabcdefghijklmnopqrstuvwxyzZ123456789\n"
      "    final_length: 12\n"
      "    crc_length: 1\n"
      "    group_length: 4\n"
      "    group_separator: \"-\"\n";

  // Key order differs between builders: the event update writes Event-Id after Event-Data while
  // the sort-order update writes it before, and the lot invalidation writes Event-Id last.
  const BuilderCase cases[] = {
      {"server details", [] { return serverDetailsRequest(); },
       "Message-Type: server-details-request\nInclude-Events: true\nInclude-Subgroups: true\n"},
      {"group list", [] { return groupListRequest(true); },
       "Message-Type: group-list-request\nInclude-Admin-Info: true\nInclude-Subgroups: true\n"},
      {"event list", [] { return eventListRequest("g1", true, false); },
       "Message-Type: event-list-request\nGroup-Id: g1\nInclude-Voting-Count: true\n"
       "Include-Open-Votings: true\nInclude-Admin-Info: false\n"},
      {"event details", [&] { return eventDetailsRequest(event); },
       "Message-Type: event-details-request\nEvent-Id: g1/e7\n"},
      {"voting list", [&] { return votingListRequest(event); },
       "Message-Type: voting-list-request\nEvent-Id: g1/e7\nVoting-Status: all\n"},
      {"voting details", [&] { return votingDetailsRequest(event, voting); },
       "Message-Type: voting-details-request\nEvent-Id: g1/e7\nVoting-Id: \"17\"\n"
       "Include-Subgroups: true\n"},
      {"participant details", [&] { return participantDetailsRequest(account); },
       "Message-Type: participant-details-request\nParticipant-Id: p0001-7\n"},
      {"ballot", [&] { return ballot(event, voting); },
       "Message-Type: ballot\nEvent-Id: g1/e7\nVoting-Id: \"17\"\nVotes:\n"
       "  - id: \"0\"\n    vote: 1\n  - id: \"1\"\n    vote: -100\n"},
      {"voting start", [&] { return votingStartDeclaration(event, voting); },
       "Message-Type: voting-start-declaration\nEvent-Id: g1/e7\nVoting-Id: \"17\"\n"},
      {"voting end", [&] { return votingEndDeclaration(event, voting); },
       "Message-Type: voting-end-declaration\nEvent-Id: g1/e7\nVoting-Id: \"17\"\n"},
      {"vote count", [&] { return voteCountRequest(event, voting); },
       "Message-Type: vote-count-request\nEvent-Id: g1/e7\nVoting-Id: \"17\"\n"},
      {"voting definition without id", [&] { return votingDefinition(event, newVoting); },
       std::string("Message-Type: voting-definition\nEvent-Id: g1/e7\n") + kVotingData},
      {"voting definition with id (export file)", [&] { return votingDefinition(event, voting); },
       std::string("Message-Type: voting-definition\nEvent-Id: g1/e7\nVoting-Id: \"17\"\n") +
           kVotingData},
      {"voting update", [&] { return votingUpdateRequest(event, voting); },
       std::string("Message-Type: voting-update-request\nEvent-Id: g1/e7\nVoting-Id: \"17\"\n") +
           kVotingData},
      {"event definition, neither credentials nor codes",
       [&] { return eventDefinition("g1", event); },
       "Message-Type: event-definition\nGroup-Id: g1\nEvent-Data:\n  name: Versammlung\n"
       "  date: 2024-03-05\n  estimated_turnout: 120\n" +
           naming + kEventClientData},
      {"event definition without date, with credentials and codes",
       [&] { return eventDefinition("g1", withRules); },
       "Message-Type: event-definition\nGroup-Id: g1\nEvent-Data:\n  name: Versammlung\n"
       "  date:\n  estimated_turnout: 120\n" +
           naming + kEventClientData + rules},
      {"event update", [&] { return eventUpdateRequest(event); },
       "Message-Type: event-update-request\nEvent-Data:\n  name: Versammlung\n"
       "  date: 2024-03-05\n  estimated_turnout: 120\n" +
           naming + kEventClientData + "Event-Id: g1/e7\n"},
      {"event voting order", [&] { return eventUpdateRequestVotingSortOrder(sorted); },
       "Message-Type: event-update-request\nEvent-Id: g1/e7\nEvent-Data:\n  client_data:\n"
       "    voting-sort-order:\n      - \"17\"\n      - a2\n"},
      {"multi-registration", [&] { return multiRegistration(event, 50); },
       "Message-Type: multi-registration\nEvent-Id: g1/e7\nCount: 50\n"},
      {"lot invalidation",
       [&] {
         // A lot code without a value is written as null in its place in the list.
         return lotInvalidation({LotCode{"AbCd-2345", 1}, LotCode{std::nullopt, 0}}, event);
       },
       "Message-Type: lot-invalidation\nLot-Codes:\n  - AbCd-2345\n  - null\nEvent-Id: g1/e7\n"},
      {"key list",
       [] {
         // "0042" is written quoted so its leading zeros survive; "p1" stays bare.
         return keyListRequest({"p1", "0042"});
       },
       "Message-Type: key-list-request\nParticipants:\n  - p1\n  - \"0042\"\n"},
      {"envelope",
       [] {
         // Each signed text becomes indented lines in the Content block, each followed by a "---"
         // line, the last one included.
         return envelope({"Signature: 'c2ln'\nMessage-Type: lot-code-deposit\nEvent-Id: g1/e7",
                          "Signature: 'c2lnMg=='\nMessage-Type: lot-code-deposit"});
       },
       "Message-Type: envelope\nContent: |\n  Signature: 'c2ln'\n  Message-Type: lot-code-deposit\n"
       "  Event-Id: g1/e7\n  ---\n  Signature: 'c2lnMg=='\n  Message-Type: lot-code-deposit\n"
       "  ---\n"},
  };
  const YamlConverter yaml;
  for (const auto& c : cases) {
    // The case name tells which builder failed without stopping the others.
    EXPECT_EQ(yaml.toYaml(c.build()), c.yaml) << c.name;
  }
}

// idle leads to a start declaration, open to an end declaration, closed to a count request;
// finished and any unknown status give no message.
TEST(MessageCatalogue, StatusDecidesTheStatusChange) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"idle", "voting-start-declaration"},
      {"open", "voting-end-declaration"},
      {"closed", "vote-count-request"},
      {"finished", std::nullopt},
      {"n.a", std::nullopt},
  };
  Voting voting = sampleVoting();
  for (const auto& [status, messageType] : cases) {
    voting.status = status;
    auto message = votingStatusChangeRequest(sampleEvent(), voting);
    // ASSERT stops this case before an empty message would be dereferenced.
    ASSERT_EQ(message.has_value(), messageType.has_value()) << status;
    if (message) {
      EXPECT_EQ(message->get("Message-Type"), Value(*messageType)) << status;
    }
  }
}

// Keys in the Map's iteration order, which is the order they are written in; used where values are
// encrypted and cannot be compared as text.
std::vector<std::string> keysOf(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.key);
  return keys;
}

// An encrypted field is "Base64(16-byte counter block):Base64(ciphertext)";
// only the recipient's key pair with the sender's public key opens it.
std::string openField(const Value& field, const Account& recipient, const Account& sender) {
  // Checks the shape first: exactly one colon, a 16-byte counter block before it and valid Base64
  // after it, then returns whatever decryptMessage yields for this recipient and sender.
  const std::string text = field.asString();
  const size_t colon = text.find(':');
  EXPECT_NE(colon, std::string::npos) << text;
  EXPECT_EQ(text.find(':', colon + 1), std::string::npos) << text;
  auto counter = base64Decode(text.substr(0, colon));
  EXPECT_TRUE(counter && counter->size() == 16) << text;
  EXPECT_TRUE(base64Decode(text.substr(colon + 1))) << text;
  return MyAesCrypt::decryptMessage(*recipient.keyPairX, text, sender.keyPairX->publicKey);
}

TEST(MessageCatalogue, EncryptedFieldsOpenForTheirRecipient) {
  // Opening the server's fields with serverKeys only succeeds if these are the key pair matching
  // the public key the keyed server carries.
  const Account serverKeys = test::vectorAccount("server", std::nullopt);
  const VotingServer server = test::keyedServer("https://s");
  Account alice = test::vectorAccount("alice", "p0001-7");
  const Account bob = test::vectorAccount("bob", "p0002-3");
  const VotingEvent event = sampleEvent();

  // With credential and event bound, the credential is sent encrypted under a key ending in "~"
  // and the event id in clear after it.
  alice.credential = "TAN-1234-5678";
  alice.eventId = "g1/e7";
  auto submission = keySubmission(alice, server);
  ASSERT_TRUE(submission);
  EXPECT_EQ(keysOf(*submission),
            (std::vector<std::string>{"Message-Type", "Credential~", "Event-Id"}));
  EXPECT_EQ(openField(submission->get("Credential~"), serverKeys, alice), "TAN-1234-5678");
  EXPECT_EQ(submission->get("Event-Id"), Value("g1/e7"));

  // Without credential and event the submission holds only its message type.
  Account unbound = alice;
  unbound.credential.reset();
  unbound.eventId.reset();
  submission = keySubmission(unbound, server);
  ASSERT_TRUE(submission);
  EXPECT_EQ(YamlConverter().toYaml(*submission), "Message-Type: key-submission\n");

  // The lot code is encrypted as given, surrounding spaces included, unlike the trimmed voting
  // names.
  auto lot = lotRequest(event, " AbCd-2345 ", alice, server);
  ASSERT_TRUE(lot);
  EXPECT_EQ(keysOf(*lot), (std::vector<std::string>{"Message-Type", "Event-Id", "Lot-Code~"}));
  EXPECT_EQ(openField(lot->get("Lot-Code~"), serverKeys, alice), " AbCd-2345 ");
  // Each encryption takes a fresh counter block.
  EXPECT_NE(lotRequest(event, " AbCd-2345 ", alice, server)->get("Lot-Code~"),
            lot->get("Lot-Code~"));
  // The field text needs no quotes on the wire.
  const std::string written = YamlConverter().toYaml(*lot);
  // The written line must contain the field text bare, so colon and Base64 characters need no
  // quoting.
  EXPECT_NE(written.find("Lot-Code~: " + lot->get("Lot-Code~").asString() + "\n"),
            std::string::npos);

  // Encrypted for bob, so it opens with bob's key pair and alice's public key, not with the
  // server's keys.
  auto deposit = lotCodeDeposit("p0002-3", event, "AbCd-2345", alice, bob.keyPairX->publicKey);
  ASSERT_TRUE(deposit);
  EXPECT_EQ(keysOf(*deposit),
            (std::vector<std::string>{"Message-Type", "Participant-Id", "Event-Id", "Lot-Code~"}));
  EXPECT_EQ(openField(deposit->get("Lot-Code~"), bob, alice), "AbCd-2345");

  // Without the keys to encrypt with there is no message.
  VotingServer keyless;
  // A server with a url but no keys cannot encrypt; an empty account and a missing recipient key
  // both give no message either.
  keyless.url = "https://s";
  EXPECT_FALSE(keySubmission(alice, keyless));
  EXPECT_FALSE(lotRequest(event, "x", Account(), server));
  EXPECT_FALSE(lotCodeDeposit("p", event, "x", alice, std::nullopt));
}

// The envelope carries complete signed deposits that each still verify.
TEST(MessageCatalogue, EnvelopeOfSignedDeposits) {
  const Account alice = test::vectorAccount("alice", "p0001-7");
  const Account bob = test::vectorAccount("bob", "p0002-3");
  const VotingEvent event = sampleEvent();
  const HttpController http;
  std::vector<std::string> signedTexts;
  for (const char* code : {"AbCd-2345", "EfGh-6789"}) {
    auto deposit = lotCodeDeposit("p0002-3", event, code, alice, bob.keyPairX->publicKey);
    ASSERT_TRUE(deposit);
    // createServerRequest gives the signed text, whose first line is the Signature field.
    signedTexts.push_back(http.createServerRequest(alice, *deposit));
  }
  const Map message = envelope(signedTexts);
  // Written and read back, so the test sees the Content text as the server would read it.
  const Map read = YamlConverter().toMap(YamlConverter().toYaml(message));
  const std::string content = read.get("Content").asString();
  // Each part is followed by the separator, the last one included.
  EXPECT_EQ(content, signedTexts[0] + "\n---\n" + signedTexts[1] + "\n---\n");

  size_t start = 0;
  for (const auto& expected : signedTexts) {
    const size_t end = content.find("\n---\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string text = content.substr(start, end - start);
    EXPECT_EQ(text, expected);
    const size_t lineEnd = text.find('\n');
    const std::string signature = YamlConverter().toMap(text).get("Signature").asString();
    // The signature covers the text after its own first line, the Signature line.
    EXPECT_TRUE(MyEcCrypt::verifySignature(text.substr(lineEnd + 1), signature,
                                           alice.keyPairEd->publicKey));
    // Skips the five characters of the separator to reach the next part.
    start = end + 5;
  }
  // Nothing follows the last separator.
  EXPECT_EQ(start, content.size());
}

}  // namespace
}  // namespace vorlix
