/*
 * Reads a voting from server maps and export YAML, derives its display texts, icon and change
 * hash, keeps the local ballot in votes, and builds and sends the voting requests through
 * HttpController. Parsing goes through the record helpers, which throw RecordError on bad fields;
 * fromMap and fromYamlString turn such failures into an empty optional. The request methods build
 * their message from this voting before returning the task. The detail requests pass the exchange
 * to _readVotingDetails, which awaits it and puts a parsed Voting into the payload.
 */
#include "objects/voting.h"

#include <openssl/evp.h>

#include <algorithm>
#include <exception>

#include "exchange/http_controller.h"
#include "message_type/ballot.h"
#include "message_type/voting_definition.h"
#include "message_type/voting_details_request.h"
#include "message_type/voting_status_change.h"
#include "message_type/voting_update_request.h"
#include "objects/account.h"
#include "objects/record_reader.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "objects/voting_type.h"
#include "utils/crypt/base64.h"
#include "utils/log.h"
#include "utils/s_utils.h"
#include "utils/yaml_converter.h"

namespace vorlix {
namespace {

constexpr std::string_view kTag = "Voting";

// A missing date adds the text null, so an open period and a set one hash differently.
std::string periodText(const std::optional<DateTime>& date) {
  return date ? toIso8601Local(*date) : "null";
}

}  // namespace

Voting Voting::parse(const Value& value) {
  const Map& map = record::asMap(value, "voting");
  Voting voting;
  voting.id = record::text(map, "id", "");
  voting.name = record::text(map, "name", "");
  voting.title = record::text(map, "title", "n.a");
  voting.status = record::text(map, "status", "n.a");
  voting.type = record::text(map, "type", "n.a");
  voting.clientData = ClientData::parse(map.get("client_data"));
  (void)record::text(map, "created_by", "n.a");
  (void)record::text(map, "modified_by", "n.a");
  voting.periodStart = record::dateTime(map, "period_start");
  voting.periodEnd = record::dateTime(map, "period_end");
  (void)record::dateTime(map, "created_on");
  (void)record::dateTime(map, "modified_on");
  voting.votingResult = VotingResult::parse(Value(record::nestedMap(map, "voting_result")));

  // Without a list options stays empty; each element that throws is logged and skipped, so one bad
  // option does not lose the whole voting.
  if (const List* options = record::listOrNull(map, "options")) {
    for (const Value& element : *options) {
      try {
        voting.options.push_back(VotingOption::parse(element));
      } catch (const std::exception& e) {
        Log::e(kTag, std::string("Voting fromMap -> create votingOptions -> error: ") + e.what() +
                         ": Stack: " + "VotingOption::parse");
      }
    }
  }
  // A ballot names options by id alone.
  record::requireUniqueIds(
      voting.options, [](const VotingOption& option) -> const std::string& { return option.id; },
      "Die Option");
  // Only text entries are kept, trimmed; any other entry is logged and dropped.
  if (const List* admins = record::listOrNull(map, "admins")) {
    for (const Value& element : *admins) {
      if (const std::string* admin = element.string()) {
        voting.admins.push_back(record::trimmed(*admin));
      } else {
        Log::e(kTag,
               "Voting fromMap -> create votingOptions -> error: admin entry is no text"
               ": Stack: Voting::parse");
      }
    }
  }
  return voting;
}

std::optional<Voting> Voting::fromMap(const Value& map, std::string* error) {
  // A RecordError from parse becomes an empty optional here, with the reason handed to error.
  return record::readOrNone([&] { return parse(map); }, kTag, error);
}

std::optional<Voting> Voting::fromYamlString(std::string_view text) {
  try {
    const Value content = YamlConverter().toDynamicUnCatch(text);
    const Map* map = content.map();
    // Text that is no map, or lacks Voting-Data, is not an export and gives none without a log
    // entry.
    if (!map || !map->contains("Voting-Data")) return std::nullopt;
    Voting voting = parse(map->get("Voting-Data"));
    // The export's Voting-Id replaces any id read from inside Voting-Data.
    voting.id = record::optionalText(*map, "Voting-Id");
    return voting;
  } catch (const std::exception& e) {
    // Failures of both the YAML conversion and parse end here, so this method never throws.
    Log::e(kTag, std::string("createFromYamlString; error: ") + e.what() +
                     "\nStack: Voting::fromYamlString");
    return std::nullopt;
  }
}

std::string Voting::typeTitle() const { return VotingType::title(type); }

std::string Voting::statusText() const {
  // Every status other than the three named, idle and unknown texts alike, shows as vorbereitet.
  if (status == "open") return "aktiv";
  if (status == "closed") return "beendet";
  if (status == "finished") return "ausgezählt";
  return "vorbereitet";
}

VotingStatusIcon Voting::statusIcon() const {
  using Symbol = VotingStatusIcon::Symbol;
  using Tint = VotingStatusIcon::Tint;
  if (status == "open") return {Symbol::stopCircleOutlined, Tint::red};
  if (status == "closed") return {Symbol::checkCircleOutlined, Tint::green};
  if (status == "finished") return {Symbol::barChartOutlined, Tint::green};
  // Unlike statusText, idle has its own icon; any other status gets the unknown symbol.
  if (status == "idle") return {Symbol::playCircleFilled, Tint::grey};
  return {Symbol::deviceUnknown, Tint::grey};
}

std::string Voting::hash() const {
  // Only the editable fields go in: client data, name, title, type, options and period. Id,
  // status, result and ballot changes therefore leave the hash unchanged, and a missing type adds
  // the text null.
  std::string content = clientData.toYaml() + name + title + (type ? *type : "null");
  for (const auto& option : options) content += Value(option.toMap()).toText();
  content += periodText(periodStart) + periodText(periodEnd);
  Log::d(kTag, "hash: " + content);

  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(content.data(), content.size(), digest, &length, EVP_sha1(), nullptr) != 1) {
    Log::e(kTag, "hash; error: SHA-1 failed");
    // The empty text differs from any real Base64 digest, so a failed hash never compares equal to
    // a stored one.
    return {};
  }
  return base64Encode(std::span<const uint8_t>(digest, length));
}

Map Voting::toVotingData() const {
  Map data;
  // Name and title are sent trimmed.
  data.set("name", record::trimmed(name));
  data.set("title", record::trimmed(title));
  data.set("type", type ? Value(*type) : Value());
  data.set("period_start", SUtils::dateTimeToServer(periodStart));
  data.set("period_end", SUtils::dateTimeToServer(periodEnd));
  List list;
  for (const auto& option : options) list.emplace_back(option.toMap());
  data.set("options", std::move(list));
  // client_data is sent as YAML text, not as a nested map.
  data.set("client_data", clientData.toYaml());
  return data;
}

const Vote* Voting::vote(std::string_view optionId) const {
  auto it = std::find_if(votes.begin(), votes.end(),
                         [&](const Vote& vote) { return vote.id == optionId; });
  // The pointer is into votes and is no longer valid after any call that changes the ballot.
  return it == votes.end() ? nullptr : &*it;
}

void Voting::setVoteSingle(const std::string& optionId) {
  // The entry is made before the ballot is emptied: the id may be one of its own.
  Vote chosen{optionId, 1};
  votes.clear();
  votes.push_back(std::move(chosen));
}

bool Voting::setVoteMulti(const std::string& optionId, bool selected) {
  auto existing = std::find_if(votes.begin(), votes.end(),
                               [&](const Vote& vote) { return vote.id == optionId; });
  // Deselecting removes the entry and always succeeds, even when the option was not on the ballot.
  if (!selected) {
    if (existing != votes.end()) votes.erase(existing);
    return true;
  }
  // Only entries with value 1 count toward the limit; an entry given another value by
  // setVoteValued does not.
  const auto chosen =
      std::count_if(votes.begin(), votes.end(), [](const Vote& vote) { return vote.value == 1; });
  Log::d(kTag, "setVoteMulti; selected: true; votes: " + std::to_string(chosen) + ";");
  // Choosing an option twice must not put it twice on the ballot.
  if (existing != votes.end() && existing->value == 1) return true;
  // E.g. a type allowing 3 choices with 3 already chosen refuses a fourth; a missing type is
  // looked up as the empty text.
  if (chosen >= VotingType::getMultipleChoiceCountFromType(type.value_or(""))) return false;
  if (existing != votes.end()) {
    // An existing entry with another value becomes a choice instead of a second entry for the same
    // option.
    existing->value = 1;
  } else {
    votes.push_back(Vote{optionId, 1});
  }
  return true;
}

// Sets the first entry for the option or appends one, with no limit; kAbstention is stored like
// any other value.
void Voting::setVoteValued(const std::string& optionId, int64_t value) {
  for (auto& vote : votes) {
    if (vote.id == optionId) {
      vote.value = value;
      return;
    }
  }
  votes.push_back(Vote{optionId, value});
}

// The requests do their work on this voting and their parameters at once,
// before anything is awaited; what runs on afterwards holds only values.
Task<ServerResponse> Voting::sVotingDetailRequest(const VotingServer& server,
                                                  const Account* account,
                                                  const VotingEvent& event) const {
  HttpController http;
  return _readVotingDetails(
      http.serverRequest(votingDetailsRequest(event, *this), account, server.url));
}

Task<ServerResponse> Voting::sVotingDetailRequestSigned(const VotingServer& server,
                                                        const Account& account,
                                                        const VotingEvent& event) const {
  HttpController http;
  return _readVotingDetails(
      http.serverRequestSigned(account, votingDetailsRequest(event, *this), server));
}

// Static, so the coroutine frame holds only the exchange task and no pointer to a voting that may
// be gone when it resumes.
Task<ServerResponse> Voting::_readVotingDetails(Task<ServerResponse> exchange) {
  ServerResponse response = co_await exchange;
  // Only an ok response that carries Voting-Data is parsed; any other response passes through
  // unchanged.
  if (response.isOk() && response.map().contains("Voting-Data")) {
    std::string error;
    if (auto voting = fromMap(response.map().get("Voting-Data"), &error)) {
      response.payload = std::move(*voting);
    } else {
      // A voting that cannot be read marks the response with the reason instead of throwing out of
      // the task.
      record::markUnreadable(response, "Voting-Data: " + error);
    }
  }
  co_return response;
}

Task<ServerResponse> Voting::sendBallot(const VotingServer& server, const Account& account,
                                        const VotingEvent& event) const {
  HttpController http;
  return http.serverRequestSigned(account, ballot(event, *this), server);
}

Task<ServerResponse> Voting::sendStatusChangeRequest(const VotingServer& server,
                                                     const VotingEvent& event,
                                                     const Account& account) const {
  std::optional<Map> message = votingStatusChangeRequest(event, *this);
  // No message for the current status: the task completes at once with a default response and
  // nothing is sent.
  if (!message) {
    Log::w(kTag, "sendStatusChangeRequest; no change for status: " + status);
    return readyTask(ServerResponse{});
  }
  HttpController http;
  return http.serverRequestSigned(account, std::move(*message), server);
}

Task<ServerResponse> Voting::sendDefinitionOrUpdateRequest(const VotingServer& server,
                                                           const Account& account,
                                                           const VotingEvent& event) const {
  // A voting with an empty id counts as new, as hasId requires a nonempty one.
  Map message = hasId() ? votingUpdateRequest(event, *this) : votingDefinition(event, *this);
  HttpController http;
  return http.serverRequestSigned(account, std::move(message), server);
}

}  // namespace vorlix
