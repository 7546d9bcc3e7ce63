#pragma once
// The server's own key pairs: Ed25519 to sign its answers, X25519 to open the
// encrypted fields sent to it and to encrypt those it answers. Made at first
// start and kept in the database.

#include <string>
#include <string_view>

#include "database.h"
#include "utils/crypt/my_ec_crypt.h"

namespace vorlix::devserver {

class ServerIdentity {
 public:
  // Loads the stored pairs or makes and stores new ones; throws on failure.
  static ServerIdentity loadOrCreate(Database& db);

  [[nodiscard]] const std::string& publicKeyConcat() const { return _publicKeyConcat; }
  [[nodiscard]] const KeyPairX& keyPairX() const { return _x; }

  [[nodiscard]] std::string sign(std::string_view text) const;
  [[nodiscard]] std::string encryptFor(std::string_view plaintext, const PublicKey& peerX) const;
  // Throws CryptoError when the text cannot be opened.
  [[nodiscard]] std::string decryptFrom(std::string_view encrypted, const PublicKey& peerX) const;

 private:
  ServerIdentity(KeyPairX x, KeyPairEd ed);
  KeyPairX _x;
  KeyPairEd _ed;
  std::string _publicKeyConcat;
};

}  // namespace vorlix::devserver
