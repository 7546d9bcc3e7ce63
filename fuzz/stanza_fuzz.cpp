// A text received on the messaging channel: decoded into a stanza or
// dropped; a decoded stanza can be written again and reads back the same.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "exchange/ws_client/stanza.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlix;
  auto stanza = Stanza::fromRaw(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!stanza) return 0;
  if (stanza->data && !stanza->data->is_object()) std::abort();

  std::string text = stanza->toText();
  auto again = Stanza::fromRaw(text);
  if (!again || again->type != stanza->type || again->stanzaId != stanza->stanzaId ||
      again->from != stanza->from || again->to != stanza->to || again->data != stanza->data) {
    std::abort();
  }
  // The welcome's sender is read as the service's key pair.
  if (stanza->from) (void)WsServer::fromConcat(*stanza->from);
  return 0;
}
