#pragma once
// The wallet (keychain): the person's own account, which identifies and
// protects the wallet, and one entry per voting server with the accounts
// used there. It is written as one YAML text; private keys only ever leave
// memory encrypted with the wallet password, which is never stored.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "async/task.h"
#include "objects/account.h"
#include "objects/credential.h"
#include "objects/storage/store.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "utils/crypt/bytes.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/date_time.h"

namespace vorlix {

class Wallet : public std::enable_shared_from_this<Wallet> {
 public:
  std::vector<std::shared_ptr<VotingServer>> servers;
  std::shared_ptr<Account> account;       // mode wallet; a wallet without one is invalid
  std::optional<PasswordUnits> pwdBytes;  // set while unlocked, never written
  // Saves the wallet after a change that must persist (a new event account).
  // The application controller sets it when the wallet becomes current; a
  // wallet without one cannot save itself, and such a change fails.
  std::function<StoreResult(Wallet&)> saveChanges;

  Wallet() = default;
  Wallet(const Wallet&) = default;
  Wallet(Wallet&&) = default;
  Wallet& operator=(const Wallet&) = default;
  Wallet& operator=(Wallet&&) = default;
  ~Wallet();

  // "WALLET" (the wallet account in its wallet form) and "SERVER" (the
  // server entries); user ids are encrypted with pwdBytes where needed.
  [[nodiscard]] std::string toYaml();
  // Null when the text holds no wallet account; keys stay encrypted. An
  // account that cannot be read is kept by its server entry in its written
  // form and written back by toYaml at its place.
  [[nodiscard]] static std::shared_ptr<Wallet> fromYaml(std::string_view text);
  // Whether some stored entry could not be read (it is kept all the same).
  [[nodiscard]] bool hasUnreadEntries() const;

  // Appends the entry unless the same server is already listed; then
  // refreshes the wallet's change date. Gives whether it was added.
  [[nodiscard]] bool addServer(std::shared_ptr<VotingServer> server);
  // Protects the account's keys with pwdBytes and appends it to the entry
  // whose combined public key equals the given server's (an account already
  // there is not appended twice). False when either step fails.
  [[nodiscard]] bool addAccount(const VotingServer& server, std::shared_ptr<Account> newAccount);
  // The first account of the server with that event id, a user id and mode
  // voting; nullptr when there is none.
  [[nodiscard]] std::shared_ptr<Account> accountForEvent(const VotingServer& server,
                                                         std::string_view eventId) const;
  [[nodiscard]] std::shared_ptr<VotingServer> getServerByIdHash(std::string_view idHash) const;
  // The entry that is the same server (VotingServer::sameServerAs), one at
  // the same address first; nullptr when there is none.
  [[nodiscard]] std::shared_ptr<VotingServer> findServer(const VotingServer& server) const;
  // Checks the password against the wallet account; on success keeps it and
  // opens every account's keys. A wrong password changes nothing.
  [[nodiscard]] bool decryptAccounts(const PasswordUnits& pwd);
  void updateWalletDateU();

  // Registers fresh keys for the event's account under participantId with
  // the credential; on success adds the account and saves the wallet
  // (saveChanges). Reports success only when the account is in the wallet
  // and saved; nothing is sent when the wallet is locked or does not hold
  // the server, since the server would then know keys the wallet lacks.
  Task<VotingCredentialResponse> keySubmission(std::string credential, VotingEvent event,
                                               std::shared_ptr<VotingServer> server,
                                               std::string participantId,
                                               VotingCredentialResponse response);
  // Redeems a participation code under a throwaway identity, then submits
  // keys for the participant id the server returned.
  Task<VotingCredentialResponse> requestVotingCredentialsFromLot(
      VotingEvent event, std::string code, std::shared_ptr<VotingServer> server);

  // The wallet identifier: key identifier of the wallet account's X25519
  // public key; empty while locked.
  [[nodiscard]] std::string walledId() const;
  // The key of the wallet's encrypted stores: SHA-256 of the wallet
  // account's X25519 private key; nothing while locked.
  [[nodiscard]] std::optional<SecureBytes> pwdForStrings() const;
};

// "Vorlix-{n}-{d}.txt": {d} the local time as yyMMdd-HHmm, {n} the wallet
// account's name with every character but a-z, A-Z, 0-9 and "." made "-"
// ({n} is kept as it is without a wallet).
std::string walletExportFileName(const Wallet* wallet, DateTime now);

}  // namespace vorlix
