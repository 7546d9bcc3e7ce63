#include "objects/account.h"

namespace vorlix {

std::string Account::publicKeysConcat() const {
  if (!keyPairEd || !keyPairX) return {};
  return MyEcCrypt::concatPublicKeys(keyPairEd->publicKey, keyPairX->publicKey);
}

}  // namespace vorlix
