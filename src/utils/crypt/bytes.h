#pragma once
// Byte buffers. SecureBytes wipes its content when it goes away; use it for
// private keys, shared secrets, password bytes and store keys.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlix {

using Bytes = std::vector<uint8_t>;

class SecureBytes {
 public:
  SecureBytes() = default;
  explicit SecureBytes(size_t size) : _data(size) {}
  explicit SecureBytes(std::span<const uint8_t> bytes) : _data(bytes.begin(), bytes.end()) {}
  SecureBytes(const SecureBytes& other) = default;
  SecureBytes(SecureBytes&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
  SecureBytes& operator=(const SecureBytes& other);
  SecureBytes& operator=(SecureBytes&& other) noexcept;
  ~SecureBytes() { wipe(); }

  void wipe() noexcept;
  [[nodiscard]] uint8_t* data() { return _data.data(); }
  [[nodiscard]] const uint8_t* data() const { return _data.data(); }
  [[nodiscard]] size_t size() const { return _data.size(); }
  [[nodiscard]] bool empty() const { return _data.empty(); }
  [[nodiscard]] std::span<const uint8_t> span() const { return _data; }
  [[nodiscard]] Bytes copy() const { return _data; }
  uint8_t& operator[](size_t i) { return _data[i]; }
  uint8_t operator[](size_t i) const { return _data[i]; }
  bool operator==(const SecureBytes& other) const { return _data == other._data; }

 private:
  std::vector<uint8_t> _data;
};

inline std::span<const uint8_t> asBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string toString(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string toHex(std::span<const uint8_t> bytes);
// Empty optional-like result: an empty vector with ok=false when the text is not hex.
bool fromHex(std::string_view hex, Bytes& out);

}  // namespace vorlix
