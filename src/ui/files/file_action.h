#pragma once
// Reading a text file that the person picks in the system's file dialog
// (wallet import, voting import).

#include <cstdint>
#include <optional>
#include <string>

#include "async/task.h"

namespace vorlix {

class Window;

class FileActions {
 public:
  // A text file larger than this is not read (the files read here, wallets and
  // voting definitions, are a few kilobytes).
  static constexpr std::uintmax_t kMaxFileBytes = 16 * 1024 * 1024;

  // Opens the file-open dialog limited to "*.txt" (titled `title`) and
  // returns the chosen file's text. Nothing when the person cancels, or when
  // the file cannot be read, is too large or is not valid UTF-8; these are
  // told to the person in a notice titled `title`.
  // `directory` is kept for callers that name a folder; the dialog decides
  // where it starts.
  static Task<std::optional<std::string>> textFileFromExternalStorage(Window& window,
                                                                      std::string directory,
                                                                      std::string title);
};

}  // namespace vorlix
