#pragma once
// The settings store of one wallet, "userBox-" + the key identifier of the
// wallet account's X25519 public key, encrypted under the wallet's store key.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "objects/storage/store.h"
#include "objects/voting_server.h"
#include "utils/crypt/bytes.h"
#include "utils/crypt/my_ec_crypt.h"
#include "utils/value.h"

namespace vorlix {

enum class UserBoxEnum { moderator, moderatorLastGroupId, userLastServer };

// The stored key: "UserBoxEnum." + the name.
std::string userBoxKey(UserBoxEnum key);

class UserBox {
 public:
  // "userBox-" + hashFromPublicKeyX(publicKeyX).
  static std::string boxName(const PublicKey& publicKeyX);

  // Opens the wallet's store with its store key (an open store is closed
  // first) and sets moderatorLastGroupId to the empty text when missing.
  StoreResult initBox(const std::filesystem::path& folder, const PublicKey& publicKeyX,
                      const SecureBytes& storeKey);

  // The stored value, or ifNotExists when there is none (or no open store).
  [[nodiscard]] Value getValue(UserBoxEnum key, const Value& ifNotExists) const;
  StoreResult setValue(UserBoxEnum key, const Value& value);

  // The id of the group last chosen on a server, the empty text when none.
  [[nodiscard]] std::string getLastGroupIdByServer(std::string_view serverUrl) const;
  [[nodiscard]] std::string getLastGroupIdByServer(const VotingServer& server) const;
  StoreResult setLastGroupIdByServer(std::string_view serverUrl, std::string_view groupId);
  StoreResult setLastGroupIdByServer(const VotingServer& server, std::string_view groupId);

  [[nodiscard]] bool isOpen() const { return _box && _box->isOpen(); }
  [[nodiscard]] Store* box() const { return _box.get(); }
  void close();

 private:
  std::unique_ptr<Store> _box;
};

}  // namespace vorlix
