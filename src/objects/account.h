#pragma once
// An identity: the wallet's own account or an account on a voting server,
// with its two key pairs (present while unlocked) and their protected forms.

#include <optional>
#include <string>
#include <vector>

#include "utils/crypt/my_ec_crypt.h"

namespace vorlix {

enum class Mode { voting, wallet };

class Account {
 public:
  std::optional<std::string> userId;
  std::optional<std::string> userIdEnc;
  std::string name;
  Mode mode = Mode::voting;
  std::optional<std::string> credential;  // memory only
  std::optional<std::string> privateKeyXB64Enc;
  std::optional<std::string> privateKeyEdB64Enc;
  std::optional<KeyPairX> keyPairX;
  std::optional<KeyPairEd> keyPairEd;
  std::optional<bool> pubKeysOnServerValid;
  std::optional<std::string> eventId;
  std::optional<std::string> lotCodeEnc;
  std::vector<std::string> votings;

  // The combined public-key text of both pairs; empty while they are missing.
  [[nodiscard]] std::string publicKeysConcat() const;
};

}  // namespace vorlix
