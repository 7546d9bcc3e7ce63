/*
 * Keeps a voting server entry, reads and writes it as a map, sends its requests and fetches the
 * server directory. Each request returns a task whose reader coroutine awaits the exchange and
 * attaches ServerDetails, a group vector or an event vector as the response payload. The apply
 * methods later copy such a payload into the server, so sending a request by itself never changes
 * the entry. serverAddressKey normalises addresses so that identityText and sameServerAs treat
 * differently written addresses of one server alike. fromMap records accounts it cannot read
 * together with their positions, and toMap writes them back through mergeUnread.
 */
#include "objects/voting_server.h"

#include <glib.h>

#include <exception>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "embed/assets.h"
#include "exchange/http_controller.h"
#include "message_type/event_list_request.h"
#include "message_type/group_list_request.h"
#include "message_type/server_details_request.h"
#include "objects/record_reader.h"
#include "utils/log.h"
#include "utils/settings.h"
#include "utils/yaml_converter.h"

namespace vorlix {

namespace {

constexpr const char* kTag = "VotingServer";
constexpr const char* kDirectoryFile = "assets/server_list.txt";
constexpr const char* kDirectoryFailed = "Die Serverliste konnte nicht geladen werden: ";

// Only these two schemes have a default port; any other gives -1, which no port above 0 equals, so
// a port of any other scheme stays in the key.
int defaultPort(std::string_view scheme) {
  if (scheme == "https") return 443;
  if (scheme == "http") return 80;
  return -1;
}

}  // namespace

std::string serverAddressKey(std::string_view url) {
  GUri* uri = g_uri_parse(std::string(url).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::string(url);
  gchar* lowerScheme = g_ascii_strdown(g_uri_get_scheme(uri), -1);
  std::string scheme = lowerScheme;
  g_free(lowerScheme);
  std::string host;
  if (const char* parsedHost = g_uri_get_host(uri)) {
    gchar* lowerHost = g_ascii_strdown(parsedHost, -1);
    host = lowerHost;
    g_free(lowerHost);
  }
  // g_uri_get_port gives -1 when the address names no port, which the port > 0 test below leaves
  // out.
  const int port = g_uri_get_port(uri);
  std::string path = g_uri_get_path(uri);
  while (!path.empty() && path.back() == '/') path.pop_back();
  std::string key = scheme + "://" + host;
  if (port > 0 && port != defaultPort(scheme)) key += ":" + std::to_string(port);
  key += path;
  if (const char* query = g_uri_get_query(uri)) key += std::string("?") + query;
  g_uri_unref(uri);
  return key;
}

namespace {

// The groups under "Groups"; empty when the key is missing or holds no list.
// An entry that is no readable group fails the whole list.
std::vector<Group> readGroups(const Map& body) {
  std::vector<Group> groups;
  const Value& value = body.get("Groups");
  if (value.isNull()) return groups;
  if (!value.isList()) {
    Log::w(kTag, "\"Groups\" is no list; no groups taken");
    return groups;
  }
  // Group::parse throws for an unreadable entry, which ends the loop; every caller runs readGroups
  // inside readOrNone, so the answer is then marked unreadable.
  for (const Value& element : value.asList()) groups.push_back(Group::parse(element));
  record::requireUniqueIds(
      groups, [](const Group& group) -> const std::string& { return group.id; }, "Die Gruppe");
  return groups;
}

// An answer that is not OK or already carries an error passes through untouched. A missing
// "Public-Key" and a missing "Server-Data" get distinct messages, with the key checked first. The
// fields are then read inside readOrNone, so any read error marks the response unreadable. The
// payload is set only after the key text decodes to both an x and an ed key, which means
// applyServerInfo finds details only when every check has passed.
Task<ServerResponse> readServerInfo(Task<ServerResponse> exchange) {
  ServerResponse response = co_await exchange;
  if (!response.isOk() || response.hasError()) co_return response;
  const Map& body = response.map();
  if (!body.contains("Public-Key")) {
    response.setErrorMessage(VotingServer::kMissingPublicKey);
    co_return response;
  }
  if (!body.contains("Server-Data")) {
    response.setErrorMessage(VotingServer::kWrongServer);
    co_return response;
  }
  std::string error;
  auto details = record::readOrNone(
      [&] {
        ServerDetails read;
        read.publicKeyConcatB64 = record::text(body, "Public-Key", "");
        const Map& data = record::asMap(body.get("Server-Data"), "\"Server-Data\"");
        // A missing name falls back to kNoName.
        read.name = record::text(data, "name", VotingServer::kNoName);
        read.community = record::text(data, "community", "");
        read.keyManager = record::optionalText(data, "key_manager");
        read.groups = readGroups(body);
        return read;
      },
      kTag, &error);
  if (!details) {
    record::markUnreadable(response, "Server details: " + error);
    co_return response;
  }
  Log::d(kTag, "pubKeyConcat: " + details->publicKeyConcatB64);
  PublicKeys keys = MyEcCrypt::publicKeysFromConcatText(details->publicKeyConcatB64);
  if (!keys.x || !keys.ed) {
    response.setErrorMessage(VotingServer::kBadPublicKeys);
    co_return response;
  }
  response.payload = std::move(*details);
  co_return response;
}

Task<ServerResponse> readGroupList(Task<ServerResponse> exchange) {
  ServerResponse response = co_await exchange;
  if (!response.isOk() || response.hasError()) co_return response;
  std::string error;
  auto groups = record::readOrNone([&] { return readGroups(response.map()); }, kTag, &error);
  if (!groups) {
    record::markUnreadable(response, "Groups: " + error);
    co_return response;
  }
  response.payload = std::move(*groups);
  co_return response;
}

// The "Events" of an event-list answer, in the server's order; a missing
// key is the empty list. One event that cannot be read fails the answer.
Task<ServerResponse> readEventList(Task<ServerResponse> exchange, std::string serverUrl) {
  ServerResponse response = co_await exchange;
  // The empty vector is set before any check, so even a failed answer carries a vector payload,
  // and applyEventList then caches an empty list for the group.
  response.payload = std::vector<VotingEvent>();
  if (!response.isOk() || response.hasError()) co_return response;
  std::string error;
  auto events = record::readOrNone(
      [&] {
        std::vector<VotingEvent> read;
        const Value& list = response.map().get("Events");
        if (list.isNull()) return read;
        if (!list.isList()) throw RecordError("\"Events\": expected list");
        read.reserve(list.asList().size());
        for (const Value& element : list.asList()) {
          // Any other exception from VotingEvent::parse is rethrown as a RecordError carrying its
          // message, so every failure leaves the loop as a RecordError.
          try {
            read.push_back(VotingEvent::parse(element, serverUrl));
          } catch (const RecordError&) {
            throw;
          } catch (const std::exception& e) {
            throw RecordError(e.what());
          }
        }
        record::requireUniqueIds(
            read, [](const VotingEvent& event) -> const std::string& { return event.eventId; },
            "Die Veranstaltung");
        return read;
      },
      kTag, &error);
  if (!events) {
    record::markUnreadable(response, "Events: " + error);
    co_return response;
  }
  response.payload = std::move(*events);
  co_return response;
}

std::optional<std::string> readTextFile(const std::filesystem::path& path) {
  // Binary mode reads the bytes as stored; a file that cannot be opened or a failed read gives
  // none.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

std::string trimmedText(const Value& value, std::string fallback) {
  const std::string* text = value.string();
  // A value that is not a string but also not null, list or map is turned into its text, such as a
  // number; null, a list or a map gives the fallback.
  if (!text) return value.isNull() || value.isList() || value.isMap() ? fallback : value.toText();
  auto first = text->find_first_not_of(" \t\r\n");
  // Text made only of whitespace gives the empty text, not the fallback.
  if (first == std::string::npos) return {};
  auto last = text->find_last_not_of(" \t\r\n");
  std::string trimmed = text->substr(first, last - first + 1);
  // The writer puts the text null out as null; reading it as none keeps a
  // saved entry the same when it is read again.
  return trimmed == "null" ? fallback : trimmed;
}

}  // namespace

Map VotingServer::toMap(const PasswordUnits* pwd) {
  List list = mergeUnread(accounts, unreadAccounts,
                          [pwd](Account& account) { return Value(account.toMap(false, pwd)); });
  Map map;
  map.set("URL", url);
  map.set("NAME", name);
  map.set("COMMUNITY", community);
  // A missing key is written as null, which fromMap skips, so no key is set when the entry is read
  // back.
  map.set("PUBLIC_KEY_CONCAT_B64", publicKeyConcatB64 ? Value(*publicKeyConcatB64) : Value());
  map.set("ACCOUNTS", std::move(list));
  return map;
}

VotingServer VotingServer::fromMap(const Map& map) {
  VotingServer server;
  server.url = trimmedText(map.get("URL"), "");
  server.name = trimmedText(map.get("NAME"), "");
  server.community = trimmedText(map.get("COMMUNITY"), "");
  const Value& concat = map.get("PUBLIC_KEY_CONCAT_B64");
  // Going through setPublicKeyConcat also derives publicKeyX and publicKeyEd from the text.
  if (!concat.isNull()) server.setPublicKeyConcat(trimmedText(concat, ""));
  if (const List* list = map.get("ACCOUNTS").list()) {
    for (const Value& item : *list) {
      const Map* accountMap = item.map();
      // List items that are not maps are dropped.
      if (!accountMap) continue;
      try {
        server.accounts.push_back(std::make_shared<Account>(Account::fromMap(*accountMap)));
        continue;
      } catch (const std::exception&) {
        // Decided below on the form in which the entry would be kept.
      }
      // An entry that cannot be read is kept as it will be written, and that
      // form decides, so that the next reading agrees with this one: a value
      // the writer cannot tell from none (an empty date) reads there.
      Value kept = YamlConverter().asWritten(item);
      const Map* keptMap = kept.map();
      if (!keptMap) continue;
      try {
        server.accounts.push_back(std::make_shared<Account>(Account::fromMap(*keptMap)));
      } catch (const std::exception& e) {
        Log::e("VotingServer",
               "an account of " + server.url + " cannot be read and is kept as it is: " + e.what());
        // The position is the number of readable accounts so far, which keeps the entry's place
        // among the others when it is written.
        server.unreadAccounts.push_back({server.accounts.size(), std::move(kept), e.what()});
      }
    }
  }
  return server;
}

void VotingServer::setPublicKeyConcat(std::string_view concatB64) {
  // The text is stored even when it decodes to no keys; the two key fields then hold whatever the
  // decode returned.
  publicKeyConcatB64 = std::string(concatB64);
  PublicKeys keys = MyEcCrypt::publicKeysFromConcatText(concatB64);
  publicKeyX = keys.x;
  publicKeyEd = keys.ed;
}

std::string VotingServer::identityText() const { return serverAddressKey(url) + "-" + name; }

bool VotingServer::sameServerAs(const VotingServer& other) const {
  if (identityText() == other.identityText()) return true;
  // Another address of a server the wallet knows: its keys tell.
  return name == other.name && publicKeyConcatB64 && !publicKeyConcatB64->empty() &&
         publicKeyConcatB64 == other.publicKeyConcatB64;
}

// std::hash only guarantees the same value within one run of the program.
std::string VotingServer::idHashCode() const {
  return std::to_string(std::hash<std::string>{}(identityText()));
}

std::shared_ptr<Account> VotingServer::getVotingAccountForEvent(std::string_view eventId) const {
  for (const auto& account : accounts) {
    // Returns the first voting-mode account for the event; null entries are skipped.
    if (account && account->mode == Mode::voting && account->eventId == eventId) return account;
  }
  return nullptr;
}

Task<ServerResponse> VotingServer::getServerInfo(const Account* account) const {
  HttpController http;
  // Without an account the request goes out unsigned to url; with one, it is signed by that
  // account for this server.
  if (!account) return readServerInfo(http.serverRequest(serverDetailsRequest(), nullptr, url));
  return readServerInfo(http.serverRequestSigned(*account, serverDetailsRequest(), *this));
}

const ServerDetails* VotingServer::serverDetailsOf(const ServerResponse& response) {
  // any_cast on a pointer gives null when the payload is empty or holds another type.
  return std::any_cast<ServerDetails>(&response.payload);
}

bool VotingServer::applyServerInfo(const ServerResponse& response) {
  const ServerDetails* details = serverDetailsOf(response);
  if (!details || response.hasError()) return false;
  setPublicKeyConcat(details->publicKeyConcatB64);
  name = details->name;
  community = details->community;
  // keyManager is replaced even when the details carry none.
  keyManager = details->keyManager;
  groups = details->groups;
  return true;
}

Task<ServerResponse> VotingServer::sGroupListRequest(const Account* account,
                                                     bool includeAdminInfo) const {
  HttpController http;
  return readGroupList(http.serverRequest(groupListRequest(includeAdminInfo), account, url));
}

bool VotingServer::applyGroupList(const ServerResponse& response) {
  const auto* list = std::any_cast<std::vector<Group>>(&response.payload);
  if (!list || response.hasError()) return false;
  groups = *list;
  return true;
}

std::optional<Group> VotingServer::getGroupById(std::string_view id) const {
  if (id.empty()) return std::nullopt;
  for (const Group& group : groups) {
    if (group.id == id) return group;
  }
  return std::nullopt;
}

Task<ServerResponse> VotingServer::eventsByGroup(const Account* account, const Group& group,
                                                 std::optional<bool> force, bool includeAdminInfo,
                                                 bool includeOpenVotings) const {
  // Only an explicit false reads the cache; true and none both send a request, and so does an
  // empty cached list.
  if (force == false) {
    auto cached = eventLists.find(group.id);
    if (cached != eventLists.end() && !cached->second.empty()) {
      ServerResponse response;
      response.payload = cached->second;
      return readyTask(std::move(response));
    }
  }
  HttpController http;
  return readEventList(
      http.serverRequest(eventListRequest(group.id, includeOpenVotings, includeAdminInfo), account,
                         url),
      url);
}

void VotingServer::applyEventList(const std::string& groupId, const ServerResponse& response) {
  // Any response, failed ones included, replaces the group's cached list; a response without an
  // event vector stores an empty list, which eventsByGroup then does not reuse.
  eventLists[groupId] = eventListOf(response);
}

std::vector<VotingEvent> VotingServer::eventListOf(const ServerResponse& response) {
  if (const auto* events = std::any_cast<std::vector<VotingEvent>>(&response.payload))
    return *events;
  return {};
}

// Searches only the cached list of the group and sends no request.
std::optional<VotingEvent> VotingServer::getEventById(const Group& group,
                                                      std::string_view eventId) const {
  std::optional<VotingEvent> found;
  if (auto list = eventLists.find(group.id); list != eventLists.end()) {
    for (const VotingEvent& event : list->second) {
      if (event.eventId == eventId) {
        found = event;
        break;
      }
    }
  }
  Log::d(kTag, "getEventById (" + std::string(eventId) + ") => " +
                   (found ? found->name : std::string("null")));
  return found;
}

std::optional<std::string> VotingServer::directoryUrl(std::string* error) {
  // A directory address set in the settings takes precedence over the asset file.
  if (!Settings::current().directoryUrl.empty()) return Settings::current().directoryUrl;
  const auto path = Assets::path(kDirectoryFile);
  std::optional<std::string> text = readTextFile(path);
  if (!text) {
    if (error) *error = "Die Datei " + path.string() + " kann nicht gelesen werden.";
    return std::nullopt;
  }
  Log::d(kTag, "serverData from asset: " + *text);
  // With exceptions turned off, invalid JSON gives a discarded value instead of throwing.
  nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    if (error) *error = "Die Datei " + path.string() + " enthält kein JSON-Objekt.";
    return std::nullopt;
  }
  auto found = json.find("URL");
  if (found == json.end() || found->is_null()) return std::string("https://");
  if (!found->is_string()) {
    if (error) *error = "\"URL\" in " + path.string() + " ist kein Text.";
    return std::nullopt;
  }
  return found->get<std::string>();
}

ServerDirectory VotingServer::readServerList(const Map& body) {
  ServerDirectory directory;
  const List* list = record::listOrNull(body, "Server-List");
  if (!list) {
    directory.error = std::string(kDirectoryFailed) + "\"Server-List\" fehlt.";
    return directory;
  }
  for (const Value& element : *list) {
    const Map* entry = element.map();
    std::string error;
    auto server = record::readOrNone(
        [&] {
          if (!entry) throw RecordError("directory entry: expected map");
          VotingServer read;
          read.name = record::text(*entry, "name", kNoName);
          read.url = "https://" + read.name;
          read.community = record::text(*entry, "description", "");
          read.keyManager = record::optionalText(*entry, "key_manager");
          read.fromServerList = true;
          return read;
        },
        kTag, &error);
    // One unreadable entry does not hide the others.
    if (server) directory.servers.push_back(std::move(*server));
  }
  return directory;
}

Task<ServerDirectory> VotingServer::createServerListFromAssetUrl() {
  std::string error;
  std::optional<std::string> address = directoryUrl(&error);
  if (!address) {
    Log::e(kTag, "createServerListFromAssetUrl; " + error);
    co_return ServerDirectory{{}, kDirectoryFailed + error};
  }
  HttpController http;
  ServerResponse response = co_await http.sendToServer(*address, "");
  // The answer must also carry a body map, since readServerList reads from it.
  if (!response.isOk() || response.hasError() || !response.bodyMap) {
    std::string cause = "keine lesbare Antwort.";
    if (auto message = response.errorMessage()) {
      constexpr std::string_view kPrefix = "[ERROR]: ";
      // "[ERROR]: timeout" is reported as "timeout".
      cause = message->starts_with(kPrefix) ? message->substr(kPrefix.size()) : *message;
    }
    Log::w(kTag, "createServerListFromAssetUrl; " + cause);
    co_return ServerDirectory{{}, kDirectoryFailed + cause};
  }
  co_return readServerList(*response.bodyMap);
}

bool VotingServer::decryptAccountsUserId(const PasswordUnits& pwd) {
  bool allOk = true;
  for (const auto& account : accounts) {
    // Every account is tried even after a failure; null entries count as success, and the result
    // is false if any account fails.
    if (account && !account->decryptUserId(pwd)) allOk = false;
  }
  return allOk;
}

}  // namespace vorlix
