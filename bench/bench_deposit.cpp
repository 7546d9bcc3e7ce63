// Building the code-deposit envelope for 999 members: for each member the
// code is encrypted from the administrator's X25519 key for the member's key
// (key agreement, AES-256-CTR), put into its "lot-code-deposit" message and
// signed with the administrator's Ed25519 key; the signed texts are joined
// into one envelope.
// Beside it the floor: per member the raw OpenSSL calls of the same work
// (reading the member's public key, X25519 agreement, a fresh counter
// block, AES-256-CTR over the code, an Ed25519 signature over a text of
// the deposit's size).

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "objects/account.h"
#include "ui/admin/deposit_envelope.h"
#include "utils/crypt/my_ec_crypt.h"

namespace {

using namespace vorlix;

constexpr int kMembers = 999;
const std::string kCode = "ABCD-EFGH-IJKL-MNPQ-RSTU-VWX1";

struct Fixture {
  Account admin;
  std::vector<DepositEntry> entries;
  std::vector<KeyPairX> memberKeys;

  Fixture() {
    admin.userId = "t00001";
    if (!admin.createNewKeys()) throw std::runtime_error("no keys");
    for (int i = 0; i < kMembers; ++i) {
      memberKeys.push_back(*MyEcCrypt::createKeyPairX());
      entries.push_back({"t" + std::to_string(10000 + i), memberKeys.back().publicKey, kCode});
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_DepositEnvelope(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto envelope = depositEnvelope(f.admin, "verein/3", f.entries);
    if (!envelope) state.SkipWithError("envelope failed");
    benchmark::DoNotOptimize(envelope);
  }
}

void BM_DepositEnvelope_Floor(benchmark::State& state) {
  Fixture& f = fixture();
  // The size of one signed deposit's YAML text.
  const std::string signedText(360, 'x');
  EVP_PKEY* own = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr,
                                               f.admin.keyPairX->privateKey.data(), 32);
  EVP_PKEY* signer =
      EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, f.admin.keyPairEd->seed.data(), 32);
  EVP_CIPHER_CTX* aes = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    for (const auto& entry : f.entries) {
      EVP_PKEY* peer =
          EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, entry.memberX.bytes.data(), 32);
      EVP_PKEY_CTX* derive = EVP_PKEY_CTX_new(own, nullptr);
      uint8_t secret[32];
      size_t length = sizeof secret;
      EVP_PKEY_derive_init(derive);
      EVP_PKEY_derive_set_peer(derive, peer);
      EVP_PKEY_derive(derive, secret, &length);
      EVP_PKEY_CTX_free(derive);
      EVP_PKEY_free(peer);

      uint8_t counter[16];
      RAND_bytes(counter, sizeof counter);
      uint8_t cipher[64];
      int written = 0;
      EVP_EncryptInit_ex(aes, EVP_aes_256_ctr(), nullptr, secret, counter);
      EVP_EncryptUpdate(aes, cipher, &written, reinterpret_cast<const uint8_t*>(kCode.data()),
                        static_cast<int>(kCode.size()));
      benchmark::DoNotOptimize(cipher);

      EVP_MD_CTX* sign = EVP_MD_CTX_new();
      uint8_t signature[64];
      size_t signatureLength = sizeof signature;
      EVP_DigestSignInit_ex(sign, nullptr, nullptr, nullptr, nullptr, signer, nullptr);
      EVP_DigestSign(sign, signature, &signatureLength,
                     reinterpret_cast<const uint8_t*>(signedText.data()), signedText.size());
      EVP_MD_CTX_free(sign);
      benchmark::DoNotOptimize(signature);
    }
  }
  EVP_CIPHER_CTX_free(aes);
  EVP_PKEY_free(signer);
  EVP_PKEY_free(own);
}

}  // namespace

BENCHMARK(BM_DepositEnvelope)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_DepositEnvelope_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
