/*
 * Holds the single "appBox" store and writes the identifier of the last opened wallet into it;
 * initBox must succeed before setValue writes anything.
 */
#include "objects/storage/app_box.h"

#include "utils/log.h"

namespace vorlix {

StoreResult AppBox::initBox(const std::filesystem::path& folder) {
  Log::d("AppBox", std::string("initBox; boxName: ") + boxName);
  // Closing first means that a failed open leaves no store, so isOpen is false.
  close();
  std::string error;
  _box = Store::open(folder, boxName, std::nullopt, &error);
  if (!_box) return StoreResult::failure(error);
  return {};
}

StoreResult AppBox::setValue(const std::string& walletId) {
  if (!isOpen()) return StoreResult::failure("AppBox: the store is not open");
  return _box->put(std::string(lastWalletKey), Value(walletId));
}

void AppBox::close() {
  if (_box) _box->close();
  _box.reset();
}

}  // namespace vorlix
