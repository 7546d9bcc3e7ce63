/*
 * Holds the server's X25519 and Ed25519 key pairs. It restores them from the two private parts
 * stored in the database, or makes and stores fresh ones, and uses them to sign answers and to
 * encrypt and open fields exchanged with a peer's X25519 key.
 */
#include "server_identity.h"

#include <stdexcept>

#include "utils/crypt/my_aes_crypt.h"

namespace vorlix::devserver {

ServerIdentity::ServerIdentity(KeyPairX x, KeyPairEd ed) : _x(std::move(x)), _ed(std::move(ed)) {
  // Computed once at construction; the Ed25519 public key comes first, then the X25519 one.
  _publicKeyConcat = MyEcCrypt::concatPublicKeys(_ed.publicKey, _x.publicKey);
}

ServerIdentity ServerIdentity::loadOrCreate(Database& db) {
  SecureBytes xPrivate, edSeed;
  if (db.loadServerKeys(xPrivate, edSeed)) {
    return ServerIdentity(MyEcCrypt::createKeyPairXFromSeed(xPrivate.span()),
                          MyEcCrypt::createKeyPairEdFromSeed(edSeed.span()));
  }
  auto x = MyEcCrypt::createKeyPairX();
  auto ed = MyEcCrypt::createKeyPairEd();
  if (!x || !ed) throw std::runtime_error("cannot make the server's key pairs");
  // The pairs are stored before first use, so a restart restores the same identity instead of
  // making a new one.
  db.saveServerKeys(x->privateKey, ed->seed);
  return ServerIdentity(std::move(*x), std::move(*ed));
}

std::string ServerIdentity::sign(std::string_view text) const {
  return MyEcCrypt::createSignatureString(text, _ed);
}

std::string ServerIdentity::encryptFor(std::string_view plaintext, const PublicKey& peerX) const {
  return MyAesCrypt::encryptMessage(_x, plaintext, peerX);
}

std::string ServerIdentity::decryptFrom(std::string_view encrypted, const PublicKey& peerX) const {
  std::string text;
  for (char c : encrypted) {
    if (c != '\n' && c != '\r' && c != ' ') text.push_back(c);
  }
  return MyAesCrypt::decryptMessage(_x, text, peerX);
}

}  // namespace vorlix::devserver
