/*
 * Reads a voting event from server maps and keeps its votings, rules, client data and
 * administrators, orders the votings by the client data's sort order, names its per-event stores,
 * and sends the event requests. parse builds a new event, while updateFromMap rereads the fields
 * into a copy, so a failure leaves the event unchanged. Each request method builds its message at
 * once and hands the exchange to a static coroutine that parses the answer into the response
 * payload. applyEventDetails and applyVotingList then copy that payload in, so parsing and
 * applying are separate steps.
 */
#include "objects/voting_event.h"

#include <algorithm>
#include <unordered_map>

#include "exchange/http_controller.h"
#include "message_type/event_details_request.h"
#include "message_type/event_update_request_voting_sort_order.h"
#include "message_type/voting_list_request.h"
#include "objects/account.h"
#include "objects/record_reader.h"
#include "objects/voting_server.h"
#include "utils/file_name.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr std::string_view kTag = "VotingEvent";

// True for an empty list as well, which then adds no administrator.
bool isListOfTexts(const List& list) {
  return std::all_of(list.begin(), list.end(), [](const Value& v) { return v.isString(); });
}

// A rules block; a missing one gives all defaults, one of the wrong kind
// fails the event.
template <class Rules>
Rules rules(const Map& map, std::string_view key) {
  // A block tryFromMap cannot read is raised as RecordError, so the whole event fails to read
  // instead of keeping wrong rules.
  auto read = Rules::tryFromMap(Value(record::nestedMap(map, key)));
  if (!read) throw RecordError("\"" + std::string(key) + "\": cannot be read");
  return std::move(*read);
}

std::string storeName(const std::string& serverUrl, const std::string& eventId,
                      std::string_view suffix) {
  std::string server = serverUrl;
  for (size_t at; (at = server.find("https://")) != std::string::npos;) server.erase(at, 8);
  // The server part is filtered on its own and then the whole name again; the suffix keeps the
  // lot-code and participant stores of one event apart.
  return fileNameRegExp("Event-" + fileNameRegExp(server) + "-" + eventId + std::string(suffix));
}

// A ballot and the voted marks name a voting by its id alone.
void requireUniqueVotingIds(const std::vector<Voting>& votings) {
  // Static, so the reference the lambda returns for a voting without id stays valid after the
  // lambda returns.
  static const std::string kNoId;
  record::requireUniqueIds(
      votings,
      [](const Voting& voting) -> const std::string& { return voting.id ? *voting.id : kNoId; },
      "Die Abstimmung");
}

}  // namespace

// A new event is dated with the current time.
VotingEvent::VotingEvent() : date(dateTimeNow()) {}

void VotingEvent::readFields(const Map& map) {
  name = record::text(map, "name", "");
  paperLots = record::flag(map, "paper_lots");
  lotCodes = record::flag(map, "lot_codes");
  estimatedTurnout = record::integer(map, "estimated_turnout", 0);
  (void)record::text(map, "created_by", "");
  (void)record::text(map, "modified_by", "");
  administrable = record::flag(map, "administrable");
  (void)record::flag(map, "lot_code_deposited");
  date = record::dateTime(map, "date");
  (void)record::dateTime(map, "created_on");
  (void)record::dateTime(map, "modified_on");

  namingValues = rules<NamingValues>(map, "naming_rules");
  lotCodeValues = rules<LotCodeValues>(map, "lot_code_rules");
  credentialValues = rules<CredentialValues>(map, "credential_rules");
  votingCount = VotingCount::parse(Value(record::nestedMap(map, "voting_count")));

  // Votings from open_votings are appended to those the event already holds; their ids are checked
  // only among themselves.
  if (const List* open = record::listOrNull(map, "open_votings")) {
    Log::d(kTag, "openVotings: " + Value(*open).toText());
    std::vector<Voting> listed;
    // One voting that fails to parse throws out of readFields and fails the event, unlike options,
    // which Voting::parse skips.
    for (const Value& element : *open) listed.push_back(Voting::parse(element));
    requireUniqueVotingIds(listed);
    votings.insert(votings.end(), std::make_move_iterator(listed.begin()),
                   std::make_move_iterator(listed.end()));
  }

  std::string error;
  // Client data that cannot be read is replaced by defaults with a warning instead of failing the
  // event.
  if (auto data = ClientData::fromYaml(map.get("client_data"), &error)) {
    clientData = std::move(*data);
  } else {
    Log::w(kTag, "fromMap; error: " + error + " => Setting clientData = ClientData()");
    clientData = ClientData();
  }

  // Refreshing an event must not repeat the administrators it already lists.
  if (const List* list = record::listOrNull(map, "admins"); list && isListOfTexts(*list)) {
    for (const Value& element : *list) {
      // Entries are trimmed before comparing, so " a" and "a" count as one administrator.
      std::string admin = record::trimmed(element.asString());
      if (std::find(admins.begin(), admins.end(), admin) == admins.end()) {
        admins.push_back(std::move(admin));
      }
    }
  }
}

VotingEvent VotingEvent::parse(const Value& value, const std::string& serverUrl) {
  const Map& map = record::asMap(value, "event");
  VotingEvent event;
  auto id = record::optionalText(map, "id");
  // An event without an id cannot be read at all, as the store names and requests need it.
  if (!id) throw RecordError("\"id\": missing");
  event.eventId = std::move(*id);
  // The server URL comes from the caller, not from the map.
  event.serverUrl = serverUrl;
  event.readFields(map);
  return event;
}

std::optional<VotingEvent> VotingEvent::fromMap(const Value& map, const std::string& serverUrl,
                                                std::string* error) {
  return record::readOrNone([&] { return parse(map, serverUrl); }, kTag, error);
}

bool VotingEvent::updateFromMap(const Value& value, std::string* error) {
  auto updated = record::readOrNone(
      [&] {
        // readFields appends to votings and admins, so an update adds to the lists it copies; a
        // throw halfway leaves this event as it was.
        VotingEvent copy = *this;
        copy.readFields(record::asMap(value, "event"));
        return copy;
      },
      kTag, error);
  if (!updated) return false;
  *this = std::move(*updated);
  return true;
}

void VotingEvent::sortVotings() {
  if (votings.empty()) return;
  // Indices are grouped per id, so votings sharing an id move together and keep their original
  // order.
  std::unordered_map<std::string, std::vector<size_t>> byId;
  for (size_t i = 0; i < votings.size(); ++i) {
    if (votings[i].id) byId[*votings[i].id].push_back(i);
  }
  std::vector<bool> placed(votings.size(), false);
  std::vector<Voting> sorted;
  sorted.reserve(votings.size());
  // Each id takes its votings at its first mention; later mentions and ids
  // without a voting find nothing left.
  for (const auto& id : clientData.votingSortOrder) {
    auto it = byId.find(id);
    if (it == byId.end()) continue;
    for (size_t index : it->second) {
      placed[index] = true;
      sorted.push_back(std::move(votings[index]));
    }
    byId.erase(it);
  }
  // The rest keep their order after the named ones: order [b, a] with votings a, b, c gives b, a,
  // c.
  for (size_t i = 0; i < votings.size(); ++i) {
    if (!placed[i]) sorted.push_back(std::move(votings[i]));
  }
  votings = std::move(sorted);
  // The stored order is rewritten from the result, dropping ids that have no voting and adding ids
  // the order did not name.
  updateClientDataVotingOrder();
}

void VotingEvent::updateClientDataVotingOrder() {
  clientData.votingSortOrder.clear();
  for (const auto& voting : votings) {
    // Votings with an empty id are left out, as hasId requires a nonempty one.
    if (voting.hasId()) clientData.votingSortOrder.push_back(*voting.id);
  }
}

std::string VotingEvent::eventBoxLotCodes() const {
  return storeName(serverUrl, eventId, "-LotCodes");
}

std::string VotingEvent::eventBoxParticipants() const {
  return storeName(serverUrl, eventId, "-Participants");
}

// The public requests do their work on this event and their parameters at
// once, before anything is awaited; the coroutines they hand over to hold
// nothing but values.
Task<ServerResponse> VotingEvent::sEventDetailsRequest(const VotingServer& server,
                                                       const Account* account) const {
  HttpController http;
  return _readEventDetails(http.serverRequest(eventDetailsRequest(*this), account, server.url),
                           eventId, serverUrl);
}

// eventId and serverUrl are taken by value, so the coroutine frame owns copies and needs no
// pointer to the event.
Task<ServerResponse> VotingEvent::_readEventDetails(Task<ServerResponse> exchange,
                                                    std::string eventId, std::string serverUrl) {
  ServerResponse response = co_await exchange;
  if (!response.isOk()) co_return response;

  std::string error;
  auto details = record::readOrNone(
      [&] {
        const Map& body = response.map();
        // A fresh event, not a copy of this one, so the details hold no locally kept votings or
        // admins; applyEventDetails merges the admins back.
        VotingEvent event;
        event.eventId = eventId;
        event.serverUrl = serverUrl;
        event.readFields(record::nestedMap(body, "Event-Data"));

        const Map& participants = record::nestedMap(body, "Participants");
        // Each participant count is 0 when missing.
        event.lotsCreated = record::integer(participants, "lots_created", 0);
        event.lotsRedeemed = record::integer(participants, "lots_redeemed", 0);
        event.keysSubmitted = record::integer(participants, "keys_submitted", 0);

        // Drops the votings readFields took from open_votings; the Votings list, when present,
        // replaces them.
        event.votings.clear();
        const Value& list = body.get("Votings");
        // A null Votings keeps the voting_count from Event-Data; any other non-list value fails
        // the details.
        if (!list.isNull() && !list.isList()) throw RecordError("\"Votings\": expected list");
        if (list.isList()) {
          // The listed votings are the authority on how many are in each
          // status; counting them on top of "voting_count" would count twice.
          event.votingCount = VotingCount();
          for (const Value& element : list.asList()) {
            Voting voting = Voting::parse(element);
            // E.g. two open votings and one finished give open 2, finished 1, idle and closed 0;
            // other statuses add to no count.
            if (voting.status == "open") ++event.votingCount.open;
            if (voting.status == "idle") ++event.votingCount.idle;
            if (voting.status == "closed") ++event.votingCount.closed;
            if (voting.status == "finished") ++event.votingCount.finished;
            event.votings.push_back(std::move(voting));
          }
          requireUniqueVotingIds(event.votings);
        }
        // Sorted by the votingSortOrder just read from the client data, which is then rewritten
        // from the result.
        event.sortVotings();
        return event;
      },
      kTag, &error);
  if (!details) {
    // A failure marks the response with the reason instead of throwing out of the task.
    record::markUnreadable(response, "Event details: " + error);
    co_return response;
  }
  response.payload = std::move(*details);
  co_return response;
}

bool VotingEvent::applyEventDetails(const ServerResponse& response) {
  // Only a payload holding a VotingEvent, as _readEventDetails leaves on success, is applied; any
  // other gives false and changes nothing.
  const auto* details = std::any_cast<VotingEvent>(&response.payload);
  if (!details) return false;
  // Details of another event or server are refused, so a late answer cannot overwrite the wrong
  // event.
  if (details->eventId != eventId || details->serverUrl != serverUrl) {
    Log::w(kTag, "applyEventDetails; details of " + details->eventId + " not taken for " + eventId);
    return false;
  }
  // The known admins are taken out before the copy overwrites every field, then the new ones are
  // appended after them in order.
  std::vector<std::string> knownAdmins = std::move(admins);
  *this = *details;
  // Refreshing an event must not repeat the administrators it already lists.
  for (auto& admin : admins) {
    if (std::find(knownAdmins.begin(), knownAdmins.end(), admin) == knownAdmins.end()) {
      knownAdmins.push_back(std::move(admin));
    }
  }
  admins = std::move(knownAdmins);
  return true;
}

Task<ServerResponse> VotingEvent::sVotingListRequest(const VotingServer& server,
                                                     const Account* account) const {
  HttpController http;
  return _readVotingList(http.serverRequest(votingListRequest(*this), account, server.url));
}

Task<ServerResponse> VotingEvent::_readVotingList(Task<ServerResponse> exchange) {
  ServerResponse response = co_await exchange;
  if (!response.isOk()) co_return response;

  std::string error;
  auto list = record::readOrNone(
      [&] {
        std::vector<Voting> read;
        const Value& elements = response.map().get("Votings");
        // A null Votings value gives an empty list, not a failure.
        if (elements.isNull()) return read;
        if (!elements.isList()) throw RecordError("\"Votings\": expected list");
        for (const Value& element : elements.asList()) read.push_back(Voting::parse(element));
        requireUniqueVotingIds(read);
        return read;
      },
      kTag, &error);
  if (!list) {
    record::markUnreadable(response, "Votings: " + error);
    co_return response;
  }
  Log::d(kTag, "sVotingListRequest; _votingsList: " + std::to_string(list->size()));
  // The payload is a std::vector<Voting>, the type applyVotingList looks for.
  response.payload = std::move(*list);
  co_return response;
}

bool VotingEvent::applyVotingList(const ServerResponse& response) {
  const auto* list = std::any_cast<std::vector<Voting>>(&response.payload);
  if (!list) return false;
  // Replaces all votings without reordering them by the client data's sort order.
  votings = *list;
  return true;
}

Task<ServerResponse> VotingEvent::sendUpdateRequestClientData(const VotingServer& server,
                                                              const Account& account) const {
  HttpController http;
  // Sends the event's current votingSortOrder, signed by the account.
  return http.serverRequestSigned(account, eventUpdateRequestVotingSortOrder(*this), server);
}

}  // namespace vorlix
