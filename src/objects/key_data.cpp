/*
 * Reads a key manager's JSON status answer into a KeyManagerAnswer and its KeyData. It checks each
 * member's type and requires every address to be http or https with a host, using GLib to parse
 * addresses. Credentials are overwritten with OpenSSL before they are dropped, and every failure
 * path does this to the credential already read before it returns none.
 */
#include "objects/key_data.h"

#include <glib.h>
#include <openssl/crypto.h>

#include <memory>
#include <nlohmann/json.hpp>

namespace vorlix {
namespace {

using Json = nlohmann::json;

// Overwrites the bytes before reset so the credential does not stay in released memory; an empty
// optional is left alone.
void wipe(std::optional<std::string>& text) {
  if (!text) return;
  OPENSSL_cleanse(text->data(), text->size());
  text.reset();
}

// Member `key` as text: nothing when absent or null, false when of another type.
bool readText(const Json& object, const char* key, std::optional<std::string>& out) {
  auto it = object.find(key);
  // An absent or null member leaves `out` unset and still counts as success.
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// The profile id may come as a number or as text.
std::optional<std::string> idText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  // An integer gives its decimal text, so 42 becomes "42"; a float, bool or other kind gives none.
  if (value.is_number_integer()) return value.dump();
  return std::nullopt;
}

std::unique_ptr<GUri, decltype(&g_uri_unref)> parse(std::string_view url) {
  // g_uri_parse returns null when the text does not parse; unique_ptr runs g_uri_unref only on a
  // non-null pointer.
  return {g_uri_parse(std::string(url).c_str(), G_URI_FLAGS_NONE, nullptr), &g_uri_unref};
}

}  // namespace

std::string_view regStatusName(RegStatus status) {
  switch (status) {
    case RegStatus::none:
      return "none";
    case RegStatus::startLogin:
      return "startLogin";
    case RegStatus::registerKeys:
      return "registerKeys";
    case RegStatus::finish:
      return "finish";
    case RegStatus::error:
      return "error";
    case RegStatus::canceled:
      return "canceled";
    case RegStatus::aborted:
      return "aborted";
  }
  // Reached only for a value outside the listed enumerators.
  return "unknown";
}

void KeyData::wipeCredential() { wipe(credential); }
void KeyManagerAnswer::wipeCredential() { wipe(credential); }

bool isWebAddress(std::string_view url) {
  auto uri = parse(url);
  if (!uri) return false;
  std::string scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  return (scheme == "http" || scheme == "https") && host && *host;
}

std::string hostOf(std::string_view url) {
  auto uri = parse(url);
  // Gives "" both for text that does not parse and for an address without a host.
  const char* host = uri ? g_uri_get_host(uri.get()) : nullptr;
  return host ? std::string(host) : std::string();
}

std::optional<KeyManagerAnswer> readKeyManagerAnswer(std::string_view text) {
  // With exceptions turned off, malformed text yields a discarded value instead of throwing.
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  KeyManagerAnswer answer;
  std::optional<std::string> participantId;
  std::optional<std::string> email;
  KeyData data;
  // The chain stops at the first member of the wrong type, but "credential" may already be filled
  // by then, which is why it is wiped.
  if (!readText(json, "redirect", answer.redirect) ||
      !readText(json, "url_status", answer.urlStatus) ||
      !readText(json, "credential", answer.credential) ||
      !readText(json, "participant_id", participantId) ||
      !readText(json, "participant_status", data.participantStatus) ||
      !readText(json, "url_logout", data.urlLogout) ||
      !readText(json, "url_register", data.urlRegister) ||
      !readText(json, "url_renewal", data.urlRenewal) || !readText(json, "email", email)) {
    answer.wipeCredential();
    return std::nullopt;
  }
  // "email_verified" is only type-checked; its value is not kept.
  if (auto verified = json.find("email_verified");
      verified != json.end() && !verified->is_null() && !verified->is_boolean()) {
    answer.wipeCredential();
    return std::nullopt;
  }
  // Addresses from outside are opened or fetched: only web addresses.
  for (const auto* url : {&answer.redirect, &answer.urlStatus, &data.urlLogout, &data.urlRegister,
                          &data.urlRenewal}) {
    // Only addresses that are present are checked; one bad address rejects the whole answer.
    if (*url && !isWebAddress(**url)) {
      answer.wipeCredential();
      return std::nullopt;
    }
  }
  // A null profile counts as absent. hasProfile is set even without an id, but keyData is filled
  // only when both "participant_id" and the profile id exist; otherwise the status and addresses
  // read into `data` are dropped.
  if (auto profile = json.find("profile"); profile != json.end() && !profile->is_null()) {
    if (!profile->is_object()) {
      answer.wipeCredential();
      return std::nullopt;
    }
    answer.hasProfile = true;
    auto id = profile->find("id");
    std::optional<std::string> profileId = id == profile->end() ? std::nullopt : idText(*id);
    if (participantId && profileId) {
      data.participantId = *participantId;
      data.profileId = *profileId;
      answer.keyData = std::move(data);
    }
  }
  return answer;
}

}  // namespace vorlix
