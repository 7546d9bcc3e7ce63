#pragma once
// Shared pieces of the exchange tests: identities from the key vectors and
// scoped changes of the trusted CA file and the default time limit.

#include <chrono>
#include <optional>
#include <string>

#include "exchange/http_controller.h"
#include "utils/settings.h"
#include "objects/account.h"
#include "support/vectors.h"
#include "utils/crypt/my_ec_crypt.h"

namespace vorlix::test {

class ScopedCaFile {
 public:
  explicit ScopedCaFile(std::string path) : _saved(Settings::current().caFile) {
    Settings::current().caFile = std::move(path);
  }
  ~ScopedCaFile() { Settings::current().caFile = _saved; }
  ScopedCaFile(const ScopedCaFile&) = delete;
  ScopedCaFile& operator=(const ScopedCaFile&) = delete;

 private:
  std::string _saved;
};

class ScopedTimeout {
 public:
  explicit ScopedTimeout(std::chrono::milliseconds limit)
      : _saved(HttpController::defaultTimeout()) {
    HttpController::setDefaultTimeout(limit);
  }
  ~ScopedTimeout() { HttpController::setDefaultTimeout(_saved); }
  ScopedTimeout(const ScopedTimeout&) = delete;
  ScopedTimeout& operator=(const ScopedTimeout&) = delete;

 private:
  std::chrono::milliseconds _saved;
};

}  // namespace vorlix::test
