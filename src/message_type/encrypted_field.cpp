/*
 * Encrypts one field's text with the sender's X25519 key pair for the recipient's public key; a
 * missing key on either side, or any exception thrown while encrypting, is logged with the error
 * only and gives no result.
 */
#include "message_type/encrypted_field.h"

#include <exception>

#include "objects/account.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/log.h"

namespace vorlix {

std::optional<std::string> encryptField(const Account& sender, std::string_view text,
                                        const std::optional<PublicKey>& recipientX) {
  if (!sender.keyPairX || !recipientX) {
    Log::e("MessageType", "encryptField; error: key missing");
    return std::nullopt;
  }
  try {
    return MyAesCrypt::encryptMessage(*sender.keyPairX, text, *recipientX);
  } catch (const std::exception& e) {
    Log::e("MessageType", std::string("encryptField; error: ") + e.what());
    return std::nullopt;
  }
}

}  // namespace vorlix
