#pragma once
// What a key manager reports: the verification states of the client, the
// person's key data, and the reading of one status answer.

#include <optional>
#include <string>
#include <string_view>

namespace vorlix {

enum class RegStatus { none, startLogin, registerKeys, finish, error, canceled, aborted };

[[nodiscard]] std::string_view regStatusName(RegStatus status);

struct KeyData {
  std::string participantId;
  std::string profileId;
  // One-time; memory only, wiped once used.
  std::optional<std::string> credential;
  std::optional<std::string> participantStatus;
  std::optional<std::string> urlLogout;
  std::optional<std::string> urlRegister;
  std::optional<std::string> urlRenewal;

  static constexpr const char* kComplete = "complete";
  static constexpr const char* kUnregistered = "unregistered";

  void wipeCredential();
};

// One status answer of a key manager, read.
struct KeyManagerAnswer {
  std::optional<std::string> redirect;
  std::optional<std::string> urlStatus;
  bool hasProfile = false;
  // Read when the answer has a profile with an id and a participant id.
  std::optional<KeyData> keyData;
  std::optional<std::string> credential;

  void wipeCredential();
};

// An http or https address with a host.
[[nodiscard]] bool isWebAddress(std::string_view url);
// The host of a web address ("" when it has none).
[[nodiscard]] std::string hostOf(std::string_view url);

// Nothing when the text is not a JSON object, a member has the wrong type,
// or an address in it is not a web address.
[[nodiscard]] std::optional<KeyManagerAnswer> readKeyManagerAnswer(std::string_view text);

}  // namespace vorlix
