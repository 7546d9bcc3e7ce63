#pragma once
// The small JSON messages of the messaging channel, the peer's identity as it
// introduced itself, and the callbacks waiting for answers to stanzas.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "utils/crypt/my_ec_crypt.h"

namespace vorlix {

enum class StanzaType { ack, auth, authenticated, info, msg, welcome };

// The wire name of a type ("ack", "welcome", ...).
std::string stanzaTypeName(StanzaType type);
// The type of a wire name, read without regard to letter case.
std::optional<StanzaType> stanzaTypeFromName(std::string_view name);

struct Stanza {
  StanzaType type = StanzaType::msg;
  std::string stanzaId;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<nlohmann::ordered_json> data;  // always an object when present

  // {"t", "s"[, "from"][, "to"][, "d"]} in this order; logged under "Stanza".
  [[nodiscard]] std::string toText() const;
  // Decodes a received text: "t" and "s" must be texts and "t" a known type;
  // "from" and "to" are taken when they are texts, "d" when it is an object.
  // Nothing (logged) for anything else.
  static std::optional<Stanza> fromRaw(std::string_view text);
};

// The messaging service as it introduced itself in its welcome.
struct WsServer {
  std::string from;  // its combined public keys in Base64
  std::optional<PublicKey> publicKeyX;
  std::optional<PublicKey> publicKeyEd;

  // The keys of a combined public-key text; keys that do not read stay empty.
  static WsServer fromConcat(std::string from);
};

// Callbacks for answers to stanzas, by stanza id; each is called once.
class StanzaListener {
 public:
  using Callback = std::function<void(const Stanza&)>;

  // The one shared instance.
  static StanzaListener& instance();

  void add(std::string stanzaId, Callback callback);
  // Calls and removes the callback registered for the stanza's id; false
  // when there is none.
  bool onStanza(const Stanza& stanza);
  [[nodiscard]] size_t size() const { return _callbacks.size(); }

 private:
  std::map<std::string, Callback, std::less<>> _callbacks;
};

}  // namespace vorlix
