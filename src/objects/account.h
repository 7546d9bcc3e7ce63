#pragma once
// An identity: the wallet's own account or an account on a voting server,
// with its two key pairs (present while unlocked) and their protected forms.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/credential.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/crypt/my_ec_crypt.h"
#include "utils/date_time.h"
#include "utils/value.h"

namespace vorlix {

class VotingServer;

enum class Mode { voting, wallet };

// "Mode.voting" / "Mode.wallet".
std::string modeText(Mode mode);
// The mode of a stored text; anything but "Mode.wallet" is a voting account.
Mode modeFromText(std::string_view text);

// The server's record of a participant ("Participant-Data").
struct ParticipantData {
  std::optional<std::string> publicKey;  // "public_key", trimmed
  static ParticipantData fromMap(const Value& map);
};

// The answer of checkUsersPubKeyOnServer: `valid` is set when the server
// answered with the participant's record (true when its registered keys are
// this account's); `response` is set whenever a request was made, with the
// ParticipantData attached as payload when there was one.
struct PubKeysOnServerCheck {
  std::optional<bool> valid;
  std::optional<ServerResponse> response;
};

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
  std::optional<DateTime> dateC;
  std::optional<DateTime> dateU;

  // New X25519 and Ed25519 pairs; dateC and dateU become now.
  [[nodiscard]] bool createNewKeys();
  // Protects both private keys with the password (Base64 blobs).
  [[nodiscard]] bool encryptKeys(const PasswordUnits& pwd);
  // Restores both pairs from their blobs; false (and no pairs) when the
  // password is wrong or a blob is damaged.
  [[nodiscard]] bool decryptKeys(const PasswordUnits& pwd);
  [[nodiscard]] bool encryptUserId(const PasswordUnits& pwd);
  // Does nothing (true) when there is no encrypted user id.
  [[nodiscard]] bool decryptUserId(const PasswordUnits& pwd);

  [[nodiscard]] std::optional<PublicKey> publicKeyX() const;
  [[nodiscard]] std::optional<PublicKey> publicKeyEd() const;
  // The combined public-key text of both pairs; empty while they are missing.
  [[nodiscard]] std::string publicKeysConcat() const;
  // The key identifier of the X25519 public key; empty without a pair.
  [[nodiscard]] std::string walledId() const;

  // Field encryption with the server's X25519 key; nothing after an error.
  [[nodiscard]] std::optional<std::string> encryptServerMessage(std::string_view text,
                                                                const VotingServer& server) const;
  // Removes every line break first; nothing after an error.
  [[nodiscard]] std::optional<std::string> decryptServerMessage(std::string_view text,
                                                                const VotingServer& server) const;
  // The same for the messaging test peer, given by its X25519 public key.
  [[nodiscard]] std::optional<std::string> encryptWsServerMessage(std::string_view text,
                                                                  const PublicKey& peerX) const;

  // Both key pairs present, or else both encrypted keys present.
  [[nodiscard]] bool isValidAccount() const;
  [[nodiscard]] bool isVoted(std::string_view votingId) const;
  void saveVoted(const std::string& votingId);
  // name, else the user id, else "".
  [[nodiscard]] std::string title() const;

  // The wallet form (isWallet) or the server form. In the server form a
  // plain user id without its encrypted form is encrypted first with pwd.
  Map toMap(bool isWallet, const PasswordUnits* pwd);
  // Reads either form. Throws std::runtime_error for a date that does not
  // parse; the wallet reader turns that into its error result.
  static Account fromMap(const Map& map);

  // Registers this account's keys under its user id with its credential.
  Task<ServerResponse> submitIdToServer(const VotingServer& server) const;
  // Asks the server which keys it holds for this account's user id.
  Task<PubKeysOnServerCheck> checkUsersPubKeyOnServer(const VotingServer& server) const;
  // Reads the participant id and credential that a server returned for a
  // redeemed participation code.
  [[nodiscard]] Credential decryptCredentialFromLotContent(const VotingServer& server,
                                                           std::string_view content) const;
};

}  // namespace vorlix
