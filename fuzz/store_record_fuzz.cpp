// An opened store record as the store decodes it: the record key, then
// exactly one value filling the rest. A value that decodes is written again
// in the same canonical form every time.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "fuzz_support.h"
#include "objects/storage/store_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlix;
  size_t pos = 0;
  std::variant<int64_t, std::string> key;
  if (!store_codec::readKey(data, size, pos, key)) return 0;
  if (pos > size) std::abort();
  Value value;
  if (!store_codec::decodeValue(data + pos, size - pos, value)) return 0;

  const std::string encoded = store_codec::encodeValue(value);
  Value again;
  if (!store_codec::decodeValue(reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size(),
                                again) ||
      store_codec::encodeValue(again) != encoded) {
    std::abort();
  }
  return 0;
}
