/*
 * Keeps one wallet's settings in an encrypted Store named from the wallet's public key. initBox
 * opens the store and seeds moderatorLastGroupId; getValue and setValue map each UserBoxEnum to a
 * fixed text key, and the group-id calls use the server URL itself as the key. Each read or write
 * checks isOpen first, so calls before initBox or after close give the default, the empty text or
 * a failure instead of touching the store.
 */
#include "objects/storage/user_box.h"

#include "utils/log.h"

namespace vorlix {

namespace {

constexpr const char* logTag = "MyBox";

}  // namespace

std::string userBoxKey(UserBoxEnum key) {
  switch (key) {
    case UserBoxEnum::moderator:
      return "UserBoxEnum.moderator";
    case UserBoxEnum::moderatorLastGroupId:
      return "UserBoxEnum.moderatorLastGroupId";
    case UserBoxEnum::userLastServer:
      return "UserBoxEnum.userLastServer";
  }
  // Reached only for a value outside the three enumerators, such as one cast from an integer.
  return {};
}

std::string UserBox::boxName(const PublicKey& publicKeyX) {
  return "userBox-" + MyEcCrypt::hashFromPublicKeyX(publicKeyX);
}

StoreResult UserBox::initBox(const std::filesystem::path& folder, const PublicKey& publicKeyX,
                             const SecureBytes& storeKey) {
  // Closing first releases a store that is already open, so initBox can switch to another wallet.
  close();
  const std::string name = boxName(publicKeyX);
  Log::d(logTag, "initBox; boxName: " + name);
  std::string error;
  _box = Store::open(folder, name, storeKey, &error);
  if (!_box) return StoreResult::failure(error);
  const std::string lastGroupKey = userBoxKey(UserBoxEnum::moderatorLastGroupId);
  // Seeded only when missing, so a group id saved earlier survives reopening.
  if (!_box->contains(lastGroupKey)) {
    StoreResult result = _box->put(lastGroupKey, Value(""));
    if (!result) return result;
  }
  return {};
}

Value UserBox::getValue(UserBoxEnum key, const Value& ifNotExists) const {
  const std::string storedKey = userBoxKey(key);
  std::optional<Value> stored = isOpen() ? _box->get(storedKey) : std::nullopt;
  Value value = stored ? std::move(*stored) : ifNotExists;
  // These settings are switches, group ids and URLs: nothing secret.
  Log::d(logTag, "getValue: " + storedKey + ", {ifNotExists: " + ifNotExists.toText() + "} => " +
                     value.toText());
  return value;
}

StoreResult UserBox::setValue(UserBoxEnum key, const Value& value) {
  if (!isOpen()) return StoreResult::failure("UserBox: the store is not open");
  return _box->put(userBoxKey(key), value);
}

std::string UserBox::getLastGroupIdByServer(std::string_view serverUrl) const {
  if (!isOpen()) return {};
  std::optional<Value> stored = _box->get(std::string(serverUrl));
  // Any stored value that is not text reads as no group id.
  if (!stored || !stored->isString()) return {};
  return stored->asString();
}

std::string UserBox::getLastGroupIdByServer(const VotingServer& server) const {
  return getLastGroupIdByServer(server.url);
}

StoreResult UserBox::setLastGroupIdByServer(std::string_view serverUrl, std::string_view groupId) {
  if (!isOpen()) return StoreResult::failure("UserBox: the store is not open");
  return _box->put(std::string(serverUrl), Value(groupId));
}

StoreResult UserBox::setLastGroupIdByServer(const VotingServer& server, std::string_view groupId) {
  return setLastGroupIdByServer(server.url, groupId);
}

void UserBox::close() {
  // After this isOpen is false until initBox succeeds again.
  if (_box) _box->close();
  _box.reset();
}

}  // namespace vorlix
