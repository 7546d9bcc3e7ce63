#pragma once
// Small helpers for the services that answer plain HTTP requests.

#include <libsoup/soup.h>

#include <string>
#include <string_view>

namespace vorlix::devserver {

void reply(SoupServerMessage* msg, int status, std::string_view contentType, std::string_view body);
std::string requestBody(SoupServerMessage* msg);
// The value of a query or form field, or empty.
std::string field(GHashTable* table, const char* key);
std::string htmlEscape(std::string_view text);
// Random bytes as lower-case hex, for session ids and the like.
std::string randomHex(size_t bytes);

}  // namespace vorlix::devserver
