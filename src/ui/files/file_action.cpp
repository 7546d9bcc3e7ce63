/*
 * Reads the text file a person picks. The window's open dialog yields a path, and readUtf8File
 * measures, opens, reads and validates it as UTF-8. Each failure comes back with a log message and
 * a notice, which the task shows before it returns nothing.
 */
#include "ui/files/file_action.h"

#include <glib.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "ui/window.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "file_action";
constexpr auto kMaxFileBytes = FileActions::kMaxFileBytes;

// The file's text, or the reason it cannot be had (for the log) and what
// the person is told.
struct ReadResult {
  std::optional<std::string> text;
  std::string error;
  std::string notice;
};

std::string quotedName(const std::filesystem::path& path) {
  return "„" + path.filename().string() + "“";
}

ReadResult readUtf8File(const std::filesystem::path& path) {
  std::error_code code;
  // The error_code overload reports a missing or unreadable path without throwing.
  const auto size = std::filesystem::file_size(path, code);
  const std::string unreadable = "Die Datei " + quotedName(path) + " konnte nicht gelesen werden.";
  if (code) return {std::nullopt, path.string() + ": " + code.message(), unreadable};
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxFileBytes) {
    return {std::nullopt, path.string() + ": file too large (" + std::to_string(size) + " bytes)",
            "Die Datei " + quotedName(path) + " ist zu groß."};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, path.string() + ": cannot be opened", unreadable};
  // One byte more than expected shows a file that grew since it was measured.
  std::string bytes(static_cast<size_t>(size) + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return {std::nullopt, path.string() + ": read error", unreadable};
  // gcount is what was actually read. For a 10-byte file the buffer holds 11 bytes, so reading 11
  // means the file grew.
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.size() > size) {
    return {std::nullopt, path.string() + ": changed while being read", unreadable};
  }
  const char* invalidAt = nullptr;
  // On failure invalidAt points at the first bad byte, and its offset goes into the log: 4 when
  // the fifth byte is invalid.
  if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), &invalidAt)) {
    return {std::nullopt,
            "FormatException: invalid UTF-8 at byte " + std::to_string(invalidAt - bytes.data()),
            "Die Datei " + quotedName(path) + " ist keine Textdatei in UTF-8."};
  }
  return {std::move(bytes), "", ""};
}

}  // namespace

Task<std::optional<std::string>> FileActions::textFileFromExternalStorage(Window& window,
                                                                          std::string directory,
                                                                          std::string title) {
  (void)directory;
  Log::d(kTag, "_openFileAction");
  std::optional<std::filesystem::path> chosen;
  try {
    chosen = co_await window.chooseFileToOpen(title, "txt");
  } catch (const std::exception& e) {
    Log::e(kTag, std::string("_openFileAction; ") + e.what());
    co_return std::nullopt;
  }
  // Cancelling returns nothing without a notice.
  if (!chosen) co_return std::nullopt;
  ReadResult read = readUtf8File(*chosen);
  if (!read.text) {
    Log::e(kTag, "textFileFromExternalStorage (Web); error: " + read.error);
    // Said to the person too: a chosen file that yields nothing would
    // otherwise look like a cancelled choice.
    co_await window.showOk(title, read.notice);
    co_return std::nullopt;
  }
  co_return std::move(read.text);
}

}  // namespace vorlix
