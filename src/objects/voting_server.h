#pragma once
// A voting server as the wallet keeps it: its address, names, public keys and
// the person's accounts on it.

#include <optional>
#include <string>
#include <vector>

#include "objects/account.h"
#include "utils/crypt/my_ec_crypt.h"

namespace vorlix {

class VotingServer {
 public:
  std::string url;
  std::string name;
  std::string community;
  std::optional<std::string> publicKeyConcatB64;
  std::optional<std::string> keyManager;
  std::vector<Account> accounts;
  bool fromServerList = false;
  std::optional<PublicKey> publicKeyX;
  std::optional<PublicKey> publicKeyEd;
};

}  // namespace vorlix
