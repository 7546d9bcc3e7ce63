#pragma once
// The HTTPS certificate of the local server: a small CA and a server
// certificate for 127.0.0.1, ::1 and localhost signed by it, made at first
// start and kept in the data folder. Clients trust the CA file.

#include <filesystem>
#include <optional>
#include <string>

namespace vorlix::devserver {

struct TlsFiles {
  std::filesystem::path caFile;
  std::filesystem::path certFile;
  std::filesystem::path keyFile;
};

// Makes the files when any is missing; nothing (and error set) on failure.
std::optional<TlsFiles> ensureTlsMaterial(const std::filesystem::path& dataDir, std::string& error);

}  // namespace vorlix::devserver
