/*
 * Thin wrappers over libsoup and GLib for replying, reading the request body and query or form
 * fields, plus HTML escaping and random hex strings.
 */
#include "http_util.h"

#include "utils/crypt/bytes.h"
#include "utils/crypt/my_aes_crypt.h"

namespace vorlix::devserver {

void reply(SoupServerMessage* msg, int status, std::string_view contentType,
           std::string_view body) {
  soup_server_message_set_status(msg, static_cast<guint>(status), nullptr);
  std::string type(contentType);
  // SOUP_MEMORY_COPY makes libsoup copy the body, so the caller's view may point into a temporary.
  soup_server_message_set_response(msg, type.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
}

std::string requestBody(SoupServerMessage* msg) {
  GBytes* bytes = soup_message_body_flatten(soup_server_message_get_request_body(msg));
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // An empty body may give a null data pointer; the fallback keeps the string constructor from
  // reading it.
  std::string body(data ? data : "", size);
  g_bytes_unref(bytes);
  return body;
}

std::string field(GHashTable* table, const char* key) {
  // A null table, as when no form was decoded, reads as every field empty.
  if (!table) return {};
  auto* value = static_cast<const char*>(g_hash_table_lookup(table, key));
  return value ? value : "";
}

std::string htmlEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string randomHex(size_t bytes) { return toHex(randomBytes(bytes)); }

}  // namespace vorlix::devserver
