#pragma once
// A voting server as the wallet keeps it: its address, names, public keys and
// the person's accounts on it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "objects/account.h"
#include "objects/group.h"
#include "objects/unread_entry.h"
#include "objects/voting_event.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/crypt/my_ec_crypt.h"
#include "utils/value.h"

namespace vorlix {

class VotingServer {
 public:
  std::string url;
  std::string name;
  std::string community;
  std::optional<std::string> publicKeyConcatB64;
  std::optional<std::string> keyManager;
  // Shared so that screens may hold an account while the list grows.
  std::vector<std::shared_ptr<Account>> accounts;
  // Stored accounts that could not be read; written back unchanged.
  std::vector<UnreadEntry> unreadAccounts;
  bool fromServerList = false;
  // Cache of the event lists by group id, and the server's groups; neither
  // is stored.
  std::map<std::string, std::vector<VotingEvent>> eventLists;
  std::vector<Group> groups;
  std::optional<PublicKey> publicKeyX;
  std::optional<PublicKey> publicKeyEd;

  // The stored form: "URL", "NAME", "COMMUNITY", "PUBLIC_KEY_CONCAT_B64",
  // "ACCOUNTS" (each account in its server form, user ids encrypted with pwd).
  Map toMap(const PasswordUnits* pwd);
  // Reads the stored form and splits the combined key into publicKeyX and
  // publicKeyEd. An account that cannot be read is kept in unreadAccounts
  // (logged at error level); the other accounts are read all the same.
  static VotingServer fromMap(const Map& map);

  // Splits a combined public-key text into publicKeyX and publicKeyEd.
  void setPublicKeyConcat(std::string_view concatB64);

  // scheme + "-" + host + "-" + name: two entries are the same server
  // exactly when these texts are equal.
  [[nodiscard]] std::string identityText() const;
  // A decimal hash of identityText(); compared within one run only.
  [[nodiscard]] std::string idHashCode() const;

  // The first voting account bound to the event.
  [[nodiscard]] std::shared_ptr<Account> getVotingAccountForEvent(std::string_view eventId) const;
  // decryptUserId for every account; false when any of them failed.
  [[nodiscard]] bool decryptAccountsUserId(const PasswordUnits& pwd);
};

}  // namespace vorlix
