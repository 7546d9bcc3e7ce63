/*
 * Store-test helpers: a repeatable 32-byte key made from a seed, and binary whole-file read and
 * overwrite.
 */
#pragma once
// Helpers shared by the store tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "utils/crypt/bytes.h"

namespace vorlix::test {

inline SecureBytes testStoreKey(uint8_t seed = 7) {
  SecureBytes key(32);
  // Byte i is seed + 13·i, truncated to 8 bits. With seed 7 the bytes run 7, 20, 33, and at i = 20
  // the value 267 wraps to 11.
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(seed + i * 13);
  return key;
}

inline std::string readFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace vorlix::test
