#pragma once
// Saving a text (wallet export, voting export) where the person chooses in the
// system's save dialog.

#include <filesystem>
#include <optional>
#include <string>

#include "async/task.h"

namespace vorlix {

class Window;

class SaveFile {
 public:
  bool saveInExternalStorage = false;
  std::string fileName;
  std::optional<std::string> subDir;  // e.g. "Exports"; the dialog decides the folder
  std::string content;
  // Set by save(): fileName with every character other than a-z, A-Z, 0-9
  // and "." replaced by "-". Callers show it after saving.
  std::string filePathLazy;
  // Set by save() when the content was written: the path the person chose.
  std::optional<std::filesystem::path> savedPath;
  // Set by save() when writing the chosen file failed (not when cancelled).
  std::optional<std::string> writeError;
  // The file holds secrets (a wallet): readable and writable by its owner only.
  bool ownerOnly = false;

  // Opens the save dialog in the documents folder with the sanitised name
  // proposed and writes `content` to the chosen path, replacing the file
  // there in one step (a temporary file in the same folder, then a rename),
  // so an interrupted save never leaves half a file. True when written;
  // false when the person cancelled (nothing is written) or writing failed.
  [[nodiscard]] Task<bool> save(Window& window);

  // The user's documents folder, or the home folder when there is none.
  static std::filesystem::path documentsDirectory();
  // Writes the text to the path as described for save(), with mode 0600
  // when ownerOnly, else 0666 less the umask; the error text when it could
  // not.
  [[nodiscard]] static std::optional<std::string> writeAtomically(const std::filesystem::path& path,
                                                                  const std::string& text,
                                                                  bool ownerOnly = false);
};

}  // namespace vorlix
