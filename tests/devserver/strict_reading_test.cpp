// Raw request texts: the server takes the client's own texts and refuses
// every variant whose framing or field kinds the client's writer never
// produces, with 400 and a reason naming what is wrong.

#include <gtest/gtest.h>

#include "exchange/http_controller.h"
#include "message_type/ballot.h"
#include "message_type/event_definition.h"
#include "message_type/event_list_request.h"
#include "message_type/event_update_request_voting_sort_order.h"
#include "message_type/key_list_request.h"
#include "message_type/lot_request.h"
#include "message_type/server_details_request.h"
#include "message_type/voting_definition.h"
#include "message_type/voting_details_request.h"
#include "objects/voting.h"
#include "objects/voting_event.h"
#include "peer.h"
#include "utils/crypt/my_ec_crypt.h"

namespace vorlix::test {
namespace {

// The text with its first occurrence of `from` replaced; the test fails when
// the text does not hold it, so that a case never passes by missing its mark.
std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  // Only the first occurrence is replaced. When `from` is missing, a failure is recorded and the
  // text comes back unchanged.
  auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "\"" << from << "\" not in:\n" << text;
  if (at == std::string::npos) return text;
  return text.substr(0, at) + to + text.substr(at + from.size());
}

// A signed text: the exact signature line and the YAML text it covers.
std::string signedYaml(const std::string& yaml, const Account& account) {
  // Builds the exact line form the client writes: a single-quoted signature over the YAML text
  // that follows the newline.
  return "Signature: '" + MyEcCrypt::createSignatureString(yaml, *account.keyPairEd) + "'\n" + yaml;
}

// Drops the first line. For text without a newline, npos + 1 wraps to 0 and the whole text is
// returned.
std::string yamlOf(const std::string& signedText) {
  return signedText.substr(signedText.find('\n') + 1);
}

// The client's signed text with a change in its YAML, signed again, so that
// only the change can be the reason for a refusal.
std::string resigned(const std::string& signedText, const std::string& from, const std::string& to,
                     const Account& account) {
  // The change is made in the YAML alone and then signed again, so the signature itself stays
  // valid.
  return signedYaml(replaced(yamlOf(signedText), from, to), account);
}

// Each test gets a fresh server with demo data. SetUp registers a voter from the first paper
// credential of event 1, scoped to that event, and the demo admin.
class StrictReading : public testing::Test {
 protected:
  void SetUp() override {
    const auto& paper = demo()["events"][1]["paperCredentials"][0];
    voter = peer.registered(paper["userId"], paper["tan"], eventId(1));
    admin = peer.registered(demo()["admin"]["participantId"], demo()["admin"]["verificationCode"]);
  }

  const nlohmann::json& demo() { return server.demo(); }
  std::string eventId(int index) { return demo()["events"][index]["id"]; }

  // Returns the first open voting of the given type in the event. When there is none, it records a
  // failure and returns a default Voting.
  Voting openVoting(int event, const std::string& type) {
    ServerResponse list = peer.send(Map{{"Message-Type", "voting-list-request"},
                                        {"Event-Id", eventId(event)},
                                        {"Voting-Status", "open"}});
    for (const Value& item : list.map().get("Votings").asList()) {
      Voting voting = Voting::parse(item);
      if (voting.type == type) return voting;
    }
    ADD_FAILURE() << "no open " << type << " voting";
    return {};
  }

  struct Case {
    std::string what;
    std::string text;
    int status;
    std::string reason;  // a part of the refusal's text
  };

  // Posts each text as it stands. The reason is checked only for cases that expect a status other
  // than 200, and then it must appear somewhere in the answer body.
  void expectAll(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      ServerResponse response = peer.post(c.text);
      EXPECT_EQ(response.statusCode, c.status) << c.what << ":\n"
                                               << c.text << "\n-> " << describe(response);
      if (c.status != 200) {
        EXPECT_NE(response.body.value_or("").find(c.reason), std::string::npos)
            << c.what << " -> " << describe(response);
      }
    }
  }

  // The server is declared before the peer, so it is constructed first; the peer is built from it.
  DevServer server{serverOptions(true)};
  Peer peer{server};
  Account voter;
  Account admin;
};

TEST_F(StrictReading, TheSignatureLineHasExactlyTheClientsForm) {
  const std::string text = peer.signedText(serverDetailsRequest(), voter);
  const std::string line = text.substr(0, text.find('\n'));
  // Strips "Signature: '" (12 characters) and the closing quote. For example, "Signature: 'abc'"
  // has size 16, and substr(12, 3) gives "abc".
  const std::string signature = line.substr(12, line.size() - 13);
  // Replaces only the signature line and keeps the client's YAML, so the line's form is the only
  // thing that changes.
  auto withLine = [&](const std::string& other) { return other + "\n" + yamlOf(text); };
  // The inner signature line is inserted into the YAML and then signed again, so the outer
  // signature is valid and only the second signature can cause the refusal.
  expectAll({
      {"client's text", text, 200, ""},
      {"double quotes", withLine("Signature: \"" + signature + "\""), 400, "Signaturzeile"},
      {"no quotes", withLine("Signature: " + signature), 400, "Signaturzeile"},
      {"two spaces", withLine("Signature:  '" + signature + "'"), 400, "Signaturzeile"},
      {"space before colon", withLine("Signature : '" + signature + "'"), 400, "Signaturzeile"},
      {"trailing space", withLine(line + " "), 400, "Signaturzeile"},
      {"carriage return", withLine(line + "\r"), 400, "Signaturzeile"},
      {"empty signature", withLine("Signature: ''"), 400, "Signaturzeile"},
      {"signature line only", line, 400, "Nachricht"},
      // The signed text itself must not bring a second signature.
      {"signature inside the signed text",
       resigned(text, "Message-Type", "Signature: '" + signature + "'\nMessage-Type", voter), 400,
       "Signature"},
  });
}

TEST_F(StrictReading, UnsignedRequestsCarryNoKeysAndNoSignature) {
  // Appending a Public-Key or Signature line to the unsigned text must be refused with a reason
  // naming that field.
  const std::string text =
      HttpController().createUnsignedRequest(eventListRequest("verein", true, false), &voter);
  expectAll({
      {"client's text", text, 200, ""},
      {"with Public-Key", text + "Public-Key: " + voter.publicKeysConcat() + "\n", 400,
       "Public-Key"},
      {"with Signature below the first line", text + "Signature: 'AAAA'\n", 400, "Signature"},
  });
}

TEST_F(StrictReading, BooleansAreYamlBooleans) {
  const std::string list =
      HttpController().createUnsignedRequest(eventListRequest("verein", true, false), &voter);
  const std::string details =
      HttpController().createUnsignedRequest(serverDetailsRequest(), nullptr);
  VotingEvent event;
  event.eventId = eventId(1);
  // Voting details are signed, so their flag is changed with resigned, while the unsigned texts
  // are changed directly with replaced.
  const std::string voting =
      peer.signedText(votingDetailsRequest(event, openVoting(1, "single-choice")), voter);
  expectAll({
      {"event list", list, 200, ""},
      {"false as text",
       replaced(list, "Include-Admin-Info: false", "Include-Admin-Info: \"false\""), 400,
       "Include-Admin-Info"},
      {"true as text",
       replaced(list, "Include-Open-Votings: true", "Include-Open-Votings: \"true\""), 400,
       "Include-Open-Votings"},
      {"1 as text", replaced(list, "Include-Voting-Count: true", "Include-Voting-Count: \"1\""),
       400, "Include-Voting-Count"},
      {"the integer 1", replaced(details, "Include-Events: true", "Include-Events: 1"), 400,
       "Include-Events"},
      {"server details", details, 200, ""},
      // A flag the answer does not depend on is still a flag.
      {"voting details", voting, 200, ""},
      {"unread flag as text",
       resigned(voting, "Include-Subgroups: true", "Include-Subgroups: \"true\"", voter), 400,
       "Include-Subgroups"},
  });
}

TEST_F(StrictReading, IdentifiersAndOptionIdsAreTexts) {
  VotingEvent event;
  event.eventId = eventId(1);
  Voting open = openVoting(1, "single-choice");
  open.setVoteSingle("0");
  const std::string ballotText = peer.signedText(ballot(event, open), voter);
  const std::string list =
      HttpController().createUnsignedRequest(eventListRequest("verein", true, false), &voter);
  // Event id "1" reads as a number, so the client quotes it. Quoted it parses and fails only
  // because no such event exists (404); unquoted it is an integer and gets 400.
  const std::string details = HttpController().createUnsignedRequest(
      Map{{"Message-Type", "event-details-request"}, {"Event-Id", "1"}}, nullptr);
  // Each case turns one quoted identifier into an integer and expects a refusal that names the
  // field.
  expectAll({
      {"client's ballot", ballotText, 200, ""},
      {"option id as integer", resigned(ballotText, "id: \"0\"", "id: 0", voter), 400, "id"},
      // Voting ids are numbers in text form: the same id unquoted is an integer.
      {"voting id as integer",
       resigned(ballotText, "Voting-Id: \"" + *open.id + "\"", "Voting-Id: " + *open.id, voter),
       400, "Voting-Id"},
      {"From as integer", replaced(list, "From: " + *voter.userId, "From: 100234"), 400, "From"},
      // The client quotes an id that reads as a number; unquoted it is one.
      {"numeric event id quoted", details, 404, "Veranstaltung"},
      {"numeric event id unquoted", replaced(details, "\"1\"", "1"), 400, "Event-Id"},
  });
}

TEST_F(StrictReading, ALotRequestComesFromARandomUuid) {
  // A version 4 UUID. Upper-case hex is accepted, but a version 1 UUID, a variant digit outside 8
  // to b (here 1), missing dashes, a missing digit or a missing From line are all refused.
  const std::string uuid = "3f1b7a52-0d64-4a53-9a55-5d7b2c7e6b0a";
  Account throwaway = Peer::account(uuid);
  VotingEvent event;
  event.eventId = eventId(0);
  auto message = lotRequest(event, "AAAA-BBBB-CCCC-DDDD-EEEE-FFF1", throwaway, peer.server);
  ASSERT_TRUE(message.has_value());
  const std::string text = peer.signedText(*message, throwaway);
  auto from = [&](const std::string& other) {
    return resigned(text, "From: " + uuid, "From: " + other, throwaway);
  };
  expectAll({
      {"client's lot request", text, 200, ""},
      {"capital letters", from("3F1B7A52-0D64-4A53-9A55-5D7B2C7E6B0A"), 200, ""},
      {"participant id", from("p0001-4"), 400, "UUID"},
      {"version 1", from("6ba7b810-9dad-11d1-80b4-00c04fd430c8"), 400, "UUID"},
      {"wrong variant", from("3f1b7a52-0d64-4a53-1a55-5d7b2c7e6b0a"), 400, "UUID"},
      {"without dashes", from("3f1b7a520d644a539a555d7b2c7e6b0a"), 400, "UUID"},
      {"one digit short", from("3f1b7a52-0d64-4a53-9a55-5d7b2c7e6b0"), 400, "UUID"},
      {"no sender", resigned(text, "From: " + uuid + "\n", "", throwaway), 400, "UUID"},
  });
}

TEST_F(StrictReading, AdministrativeRecordsKeepTheirKinds) {
  VotingEvent definition;
  definition.name = "Prüfabend";
  definition.estimatedTurnout = 12;
  definition.lotCodes = true;
  definition.clientData.shortDescription = "Kurz";
  // The event is really defined first, so that the voting definition has an Event-Id and the sort
  // order has a real voting id.
  const std::string eventText = peer.signedText(eventDefinition("verein", definition), admin);
  ServerResponse defined = peer.post(eventText);
  ASSERT_EQ(defined.statusCode, 200) << describe(defined);
  VotingEvent event;
  event.eventId = defined.map().get("Event-Id").asString();

  // A copy of the client's definition whose client_data becomes a map; the changed data is written
  // back into Event-Data.
  Map withMap = eventDefinition("verein", definition);
  Map data = withMap.get("Event-Data").asMap();
  data.set("client_data", Map{{"short-description", "Kurz"}});
  withMap.set("Event-Data", data);

  Voting voting;
  voting.title = "Antrag";
  voting.type = "yes-no-rating";
  VotingOption option;
  option.id = "0";
  option.name = "Ja";
  voting.options.push_back(option);
  const std::string votingText = peer.signedText(votingDefinition(event, voting), admin);
  ServerResponse votingDefined = peer.post(votingText);
  ASSERT_EQ(votingDefined.statusCode, 200) << describe(votingDefined);
  const std::string votingId = votingDefined.map().get("Voting-Id").asString();

  const std::string keys = peer.signedText(keyListRequest({"100234"}), admin);
  event.clientData.votingSortOrder = {votingId};
  const std::string order = peer.signedText(eventUpdateRequestVotingSortOrder(event), admin);

  // Every refused case changes one field kind from the client's own text, and the client's
  // unchanged texts must pass.
  expectAll({
      {"client data as a map", peer.signedText(withMap, admin), 400, "client_data"},
      {"code characters as integer",
       resigned(eventText, "char_list: " + std::string(LotCodeValues::kDefaultCharList),
                "char_list: 123456789", admin),
       400, "char_list"},
      {"option id as integer", resigned(votingText, "id: \"0\"", "id: 0", admin), 400, "id"},
      {"client's key list", keys, 200, ""},
      {"participant id as integer", resigned(keys, "- \"100234\"", "- 100234", admin), 400,
       "Participants"},
      {"client's voting order", order, 200, ""},
      {"voting id in the order as integer",
       resigned(order, "- \"" + votingId + "\"", "- " + votingId, admin), 400, "voting-sort-order"},
  });
}

}  // namespace
}  // namespace vorlix::test
