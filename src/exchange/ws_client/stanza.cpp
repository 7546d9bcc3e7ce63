/*
 * Serializes stanzas as compact JSON with short keys and parses them back, maps stanza types to
 * names, builds a WsServer's keys from its concatenated text, and routes incoming stanzas to
 * one-shot callbacks registered by stanza id in a single shared StanzaListener.
 */
#include "exchange/ws_client/stanza.h"

#include <algorithm>
#include <cctype>

#include "utils/crypt/bytes.h"
#include "utils/log.h"

namespace vorlix {
namespace {

// Both lookups scan this table; a type missing from it is written as an empty name.
constexpr std::pair<StanzaType, const char*> kNames[] = {
    {StanzaType::ack, "ack"},
    {StanzaType::auth, "auth"},
    {StanzaType::authenticated, "authenticated"},
    {StanzaType::info, "info"},
    {StanzaType::msg, "msg"},
    {StanzaType::welcome, "welcome"},
};

// Bytes are lowered one by one, so "ACK" parses as ack, while toText always writes the lowercase
// name.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string keyText(const std::optional<PublicKey>& key) {
  return key ? toHex(key->bytes) : std::string("null");
}

}  // namespace

std::string stanzaTypeName(StanzaType type) {
  for (const auto& [value, name] : kNames) {
    if (value == type) return name;
  }
  return "";
}

std::optional<StanzaType> stanzaTypeFromName(std::string_view name) {
  for (const auto& [value, text] : kNames) {
    if (equalsIgnoringCase(name, text)) return value;
  }
  return std::nullopt;
}

std::string Stanza::toText() const {
  // ordered_json keeps insertion order: "t" and "s" first, then any of "from", "to" and "d".
  nlohmann::ordered_json json{{"t", stanzaTypeName(type)}, {"s", stanzaId}};
  if (from) json["from"] = *from;
  if (to) json["to"] = *to;
  if (data) json["d"] = *data;
  std::string text = json.dump();
  Log::d("Stanza", text);
  return text;
}

std::optional<Stanza> Stanza::fromRaw(std::string_view text) {
  try {
    auto json = nlohmann::ordered_json::parse(text);
    // Every rejection, including a JSON parse error, ends in the catch below, is logged and gives
    // nothing.
    if (!json.is_object()) throw std::runtime_error("not a JSON object");
    auto field = [&json](const char* key) -> const nlohmann::ordered_json* {
      auto it = json.find(key);
      return it == json.end() ? nullptr : &*it;
    };
    const auto* t = field("t");
    const auto* s = field("s");
    if (!t || !t->is_string()) throw std::runtime_error("\"t\" is missing or not a text");
    if (!s || !s->is_string()) throw std::runtime_error("\"s\" is missing or not a text");
    auto type = stanzaTypeFromName(t->get<std::string>());
    if (!type) throw std::runtime_error("unknown stanza type " + t->get<std::string>());

    Stanza stanza;
    stanza.type = *type;
    stanza.stanzaId = s->get<std::string>();
    // Optional fields of the wrong type are dropped without rejecting the stanza; "d" is kept only
    // as an object.
    if (const auto* from = field("from"); from && from->is_string())
      stanza.from = from->get<std::string>();
    if (const auto* to = field("to"); to && to->is_string()) stanza.to = to->get<std::string>();
    if (const auto* d = field("d"); d && d->is_object()) stanza.data = *d;
    return stanza;
  } catch (const std::exception& e) {
    Log::e("Stanza", std::string("OutStanza.fromRaw: ") + e.what() + "; ");
  }
  return std::nullopt;
}

WsServer WsServer::fromConcat(std::string from) {
  WsServer server;
  // The keys are parsed before from is moved into the server.
  PublicKeys keys = MyEcCrypt::publicKeysFromConcatText(from);
  server.from = std::move(from);
  server.publicKeyX = keys.x;
  server.publicKeyEd = keys.ed;
  Log::d("WsServer", "createPublicKeysFromConcat; publicKeyX: " + keyText(server.publicKeyX));
  Log::d("WsServer", "createPublicKeysFromConcat; publicKeyEd: " + keyText(server.publicKeyEd));
  return server;
}

StanzaListener& StanzaListener::instance() {
  static StanzaListener listener;
  return listener;
}

void StanzaListener::add(std::string stanzaId, Callback callback) {
  // A second registration under the same id replaces the first callback.
  _callbacks[std::move(stanzaId)] = std::move(callback);
}

bool StanzaListener::onStanza(const Stanza& stanza) {
  auto it = _callbacks.find(stanza.stanzaId);
  if (it == _callbacks.end()) return false;
  // Moved out and erased before the call, so each callback runs at most once and may itself
  // register a new one, even under the same id; a found id counts as handled even with an empty
  // callback.
  Callback callback = std::move(it->second);
  _callbacks.erase(it);
  Log::d("StanzaListener - ", "onStanza stanzaId: " + stanza.stanzaId);
  if (callback) callback(stanza);
  return true;
}

}  // namespace vorlix
