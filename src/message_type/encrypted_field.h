#pragma once
// The text of an encrypted "~" field: AES-256-CTR under the X25519 shared
// secret of sender and recipient.

#include <optional>
#include <string>
#include <string_view>

#include "utils/crypt/my_ec_crypt.h"

namespace vorlix {

class Account;

// None (logged, without the text) when the sender has no X25519 key pair,
// the recipient key is missing or encrypting fails.
std::optional<std::string> encryptField(const Account& sender, std::string_view text,
                                        const std::optional<PublicKey>& recipientX);

}  // namespace vorlix
