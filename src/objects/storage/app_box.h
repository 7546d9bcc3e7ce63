#pragma once
// The application store "appBox": the identifier of the wallet last opened.

#include <filesystem>
#include <memory>
#include <string>

#include "objects/storage/store.h"

namespace vorlix {

class AppBox {
 public:
  static constexpr const char* boxName = "appBox";
  static constexpr const char* lastWalletKey = "AppBoxEnum.lastWallet";

  // Opens "appBox" in folder; an open store is closed first.
  StoreResult initBox(const std::filesystem::path& folder);
  // Writes the wallet identifier under "AppBoxEnum.lastWallet".
  StoreResult setValue(const std::string& walletId);

  [[nodiscard]] bool isOpen() const { return _box && _box->isOpen(); }
  // The opened store, or null.
  [[nodiscard]] Store* box() const { return _box.get(); }
  void close();

 private:
  std::unique_ptr<Store> _box;
};

}  // namespace vorlix
