// Unlocking a wallet with 200 server accounts, beside the raw cost of the
// same work in OpenSSL: per account two key blobs (SHA-256 of the password,
// HMAC-SHA-256 over the ciphertext, AES-256-CBC) and the two public-key
// derivations (X25519, Ed25519).

#include <benchmark/benchmark.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "objects/wallet.h"
#include "utils/crypt/base64.h"
#include "utils/log.h"

namespace {

using namespace vorlix;

// With the wallet's own account, each unlock handles kServerAccounts + 1 = 201 accounts, and both
// benchmarks report that number as their items per iteration.
constexpr int kServerAccounts = 200;
// The password holds a non-ASCII character, so its conversion to password bytes goes beyond plain
// ASCII.
const PasswordUnits kPassword = u"Geheimes Passwort \u00e4";

// A locked wallet: one server entry with kServerAccounts accounts.
const std::string& walletYaml() {
  // A static lambda builds the wallet only on the first call, so key generation and encryption
  // stay outside every timed loop and both benchmarks read the same YAML text.
  static const std::string yaml = [] {
    Log::setSink([](const std::string&) {});
    Wallet wallet;
    wallet.account = std::make_shared<Account>();
    wallet.account->mode = Mode::wallet;
    wallet.account->name = "Bench";
    // The wallet's own keys are encrypted with kPassword; setup throws on failure because no
    // benchmark can run without a locked wallet.
    if (!wallet.account->createNewKeys() || !wallet.account->encryptKeys(kPassword)) {
      throw std::runtime_error("wallet keys");
    }
    // Set before the loop below adds the server accounts to the wallet.
    wallet.pwdBytes = kPassword;
    auto server = std::make_shared<VotingServer>();
    server->url = "https://vote.example/api";
    // The server entry carries the public keys of the wallet's own account.
    server->publicKeyConcatB64 = wallet.account->publicKeysConcat();
    wallet.servers.push_back(server);
    for (int i = 0; i < kServerAccounts; ++i) {
      auto account = std::make_shared<Account>();
      account->userId = "p-" + std::to_string(i);
      account->eventId = "g1/e" + std::to_string(i);
      // Each account gets fresh keys and is added under the one server; a failure of either step
      // aborts the setup with an exception.
      if (!account->createNewKeys() || !wallet.addAccount(*server, account)) {
        throw std::runtime_error("account keys");
      }
    }
    // Only the serialized text is kept; each benchmark parses its own wallet from it.
    return wallet.toYaml();
  }();
  return yaml;
}

void BM_DecryptAccounts(benchmark::State& state) {
  // Parsing happens before the loop, so only decryptAccounts is timed, and the same wallet is
  // decrypted again on each iteration.
  auto wallet = Wallet::fromYaml(walletYaml());
  for (auto _ : state) {
    if (!wallet->decryptAccounts(kPassword)) state.SkipWithError("decryptAccounts failed");
  }
  state.SetItemsProcessed(state.iterations() * (kServerAccounts + 1));
}
BENCHMARK(BM_DecryptAccounts)->Unit(benchmark::kMillisecond);

// Layout of a decoded blob: bytes 0–15 are the nonce, used as the AES-CBC IV; bytes 16–47 are the
// HMAC tag; the rest is ciphertext.
struct RawBlob {
  std::vector<uint8_t> nonce, mac, ciphertext;
};

// The decoded blobs of every account, in wallet order.
std::vector<RawBlob> rawBlobs() {
  auto wallet = Wallet::fromYaml(walletYaml());
  std::vector<RawBlob> blobs;
  // Splits at fixed offsets. For example, a 96-byte blob gives nonce 0–15, mac 16–47 and
  // ciphertext 48–95.
  auto add = [&](const std::optional<std::string>& b64) {
    Bytes blob = *base64Decode(*b64);
    blobs.push_back({Bytes(blob.begin(), blob.begin() + 16),
                     Bytes(blob.begin() + 16, blob.begin() + 48),
                     Bytes(blob.begin() + 48, blob.end())});
  };
  // Each account adds its X25519 blob and then its Ed25519 blob, so even indices are X25519 and
  // odd ones Ed25519. The floor loop picks the key type by that parity.
  add(wallet->account->privateKeyXB64Enc);
  add(wallet->account->privateKeyEdB64Enc);
  for (const auto& account : wallet->servers[0]->accounts) {
    add(account->privateKeyXB64Enc);
    add(account->privateKeyEdB64Enc);
  }
  return blobs;
}

// Repeats one blob's decryption with direct OpenSSL calls. The key is the SHA-256 of the password
// bytes, and the HMAC-SHA-256 of the ciphertext under that key must match before AES-256-CBC runs.
// The result is true only when the plaintext totals exactly 32 bytes.
bool rawDecrypt(const RawBlob& blob, const std::vector<uint8_t>& passwordBytes, uint8_t* out) {
  uint8_t key[32];
  unsigned int keyLength = 0;
  // The key is derived again for every blob, so the floor pays one SHA-256 per blob, 402 per
  // iteration.
  EVP_Digest(passwordBytes.data(), passwordBytes.size(), key, &keyLength, EVP_sha256(), nullptr);
  uint8_t mac[32];
  unsigned int macLength = 0;
  HMAC(EVP_sha256(), key, 32, blob.ciphertext.data(), blob.ciphertext.size(), mac, &macLength);
  // CRYPTO_memcmp takes the same time wherever the bytes differ; a mismatch returns before any
  // decryption.
  if (CRYPTO_memcmp(mac, blob.mac.data(), 32) != 0) return false;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int length = 0;
  int finalLength = 0;
  // The && chain skips the later steps after a failed one, but the context is still freed below.
  bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, blob.nonce.data()) == 1 &&
            EVP_DecryptUpdate(ctx, out, &length, blob.ciphertext.data(),
                              static_cast<int>(blob.ciphertext.size())) == 1 &&
            EVP_DecryptFinal_ex(ctx, out + length, &finalLength) == 1;
  EVP_CIPHER_CTX_free(ctx);
  // Wipes the derived key from the stack before returning.
  OPENSSL_cleanse(key, sizeof key);
  // Update and Final output together must be exactly one 32-byte private key.
  return ok && length + finalLength == 32;
}

// Builds a key of the given type from 32 raw private bytes and exports its 32-byte public key; the
// result is false if either step fails. length starts as the size of the output buffer.
bool rawPublicKey(int type, const uint8_t* privateKey, uint8_t* publicKey) {
  EVP_PKEY* key = EVP_PKEY_new_raw_private_key(type, nullptr, privateKey, 32);
  size_t length = 32;
  bool ok = key && EVP_PKEY_get_raw_public_key(key, publicKey, &length) == 1;
  EVP_PKEY_free(key);
  return ok;
}

void BM_DecryptAccounts_Floor(benchmark::State& state) {
  // Decoding and the password conversion happen before timing, so the loop holds only the
  // cryptographic calls.
  const std::vector<RawBlob> blobs = rawBlobs();
  const SecureBytes passwordBytesSecure = passwordBytes(kPassword);
  const std::vector<uint8_t> password = passwordBytesSecure.copy();
  uint8_t plain[64];
  uint8_t publicKey[32];
  for (auto _ : state) {
    for (size_t i = 0; i < blobs.size(); ++i) {
      if (!rawDecrypt(blobs[i], password, plain)) state.SkipWithError("raw decrypt failed");
      // Even index means X25519 and odd means Ed25519, matching the order in rawBlobs.
      const int type = i % 2 == 0 ? EVP_PKEY_X25519 : EVP_PKEY_ED25519;
      if (!rawPublicKey(type, plain, publicKey)) state.SkipWithError("raw key failed");
      // Keeps the compiler from dropping the key derivation as unused.
      benchmark::DoNotOptimize(publicKey);
    }
  }
  // Uses the same item count as BM_DecryptAccounts, so the items per second of the two benchmarks
  // compare directly.
  state.SetItemsProcessed(state.iterations() * (kServerAccounts + 1));
}
BENCHMARK(BM_DecryptAccounts_Floor)->Unit(benchmark::kMillisecond);

}  // namespace
