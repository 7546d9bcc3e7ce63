#pragma once
// Helpers shared by the cryptography tests.

#include <gtest/gtest.h>

#include <string>

#include "support/vectors.h"
#include "utils/crypt/my_ec_crypt.h"

namespace vorlix::test {

// The message of the exception of type E that call throws; a test failure
// when it throws nothing.
template <class E, class F>
std::string errorOf(F&& call) {
  try {
    call();
  } catch (const E& error) {
    return error.what();
  }
  ADD_FAILURE() << "expected an exception";
  return {};
}

// The X25519 and Ed25519 pairs of an identity of the shared key vectors
// ("alice", "bob", "server").
inline KeyPairX vectorKeyPairX(const std::string& name) {
  return MyEcCrypt::createKeyPairXFromSeed(
      hexBytes(loadVector("keys.json")[name]["x25519_seed_hex"].get<std::string>()));
}

inline KeyPairEd vectorKeyPairEd(const std::string& name) {
  return MyEcCrypt::createKeyPairEdFromSeed(
      hexBytes(loadVector("keys.json")[name]["ed25519_seed_hex"].get<std::string>()));
}

}  // namespace vorlix::test
