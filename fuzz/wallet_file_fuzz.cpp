// A wallet text as an imported file or a stored entry gives it: read into a
// locked wallet, written again as it would be stored, and unlocked with the
// password of the wallet vector, so that seeds made from that wallet reach
// the key and user-id decryption.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "objects/wallet.h"
#include "utils/crypt/my_aes_crypt.h"

namespace {

size_t accountCount(const vorlix::Wallet& wallet) {
  size_t count = 0;
  for (const auto& server : wallet.servers) count += server ? server->accounts.size() : 0;
  return count;
}

// A wallet written by the program must read back with every entry, and
// writing what was read gives the same text again: saving never changes a
// wallet by itself.
void checkWrittenForm(vorlix::Wallet& wallet) {
  const std::string text = wallet.toYaml();
  auto again = vorlix::Wallet::fromYaml(text);
  if (!again || again->servers.size() != wallet.servers.size() ||
      accountCount(*again) != accountCount(wallet)) {
    std::abort();
  }
  again->pwdBytes = wallet.pwdBytes;
  if (again->toYaml() != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlix;
  auto wallet = Wallet::fromYaml(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!wallet) return 0;
  if (!wallet->account) std::abort();
  checkWrittenForm(*wallet);

  static const PasswordUnits password = passwordFromUtf8("geheim-\xc3\xa4");
  if (!wallet->decryptAccounts(password)) return 0;
  for (const auto& server : wallet->servers) {
    // A user id that cannot be decrypted is a readable outcome here.
    if (server) (void)server->decryptAccountsUserId(password);
  }
  (void)wallet->walledId();
  (void)wallet->pwdForStrings();
  checkWrittenForm(*wallet);
  return 0;
}
