#pragma once
// The envelope that deposits participation codes for members: one signed
// "lot-code-deposit" per member, each code encrypted from the administering
// account's X25519 key for the member's X25519 key, carried in one
// "envelope" message. Pure: it neither sends nor stores anything.

#include <optional>
#include <string>
#include <vector>

#include "objects/account.h"
#include "utils/crypt/my_ec_crypt.h"
#include "utils/value.h"

namespace vorlix {

struct DepositEntry {
  std::string participantId;
  PublicKey memberX;
  std::string codeText;
};

// The signed text of each member's deposit, in order; nothing when a code
// cannot be encrypted or signed (the account lacks a key pair, a member
// key is unusable).
std::optional<std::vector<std::string>> depositTexts(const Account& admin,
                                                     const std::string& eventId,
                                                     const std::vector<DepositEntry>& entries);

// The "envelope" message around the deposits of all entries.
std::optional<Map> depositEnvelope(const Account& admin, const std::string& eventId,
                                   const std::vector<DepositEntry>& entries);

}  // namespace vorlix
