#pragma once
// The errors the low-level primitives raise; callers catch them at their
// boundary and turn them into false or empty results.

#include <stdexcept>
#include <string>

namespace vorlix {

class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A MAC that does not match: a wrong wallet password or a damaged blob.
class AuthenticationError : public CryptoError {
 public:
  using CryptoError::CryptoError;
};

}  // namespace vorlix
