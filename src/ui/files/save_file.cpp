/*
 * Saves text through the window's save dialog. save() proposes a sanitised name in the documents
 * folder, awaits the chosen path and passes it to writeAtomically. The outcome is recorded in
 * savedPath or writeError.
 */
#include "ui/files/save_file.h"

#include <glib.h>

#include "ui/window.h"
#include "utils/file_name.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "SaveFile";

}  // namespace

std::filesystem::path SaveFile::documentsDirectory() {
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  // GLib gives null when the folder is not configured; an empty value is refused as well.
  if (documents && *documents) return documents;
  return g_get_home_dir();
}

std::optional<std::string> SaveFile::writeAtomically(const std::filesystem::path& path,
                                                     const std::string& text, bool ownerOnly) {
  GError* error = nullptr;
  // Writes a temporary file next to the target, syncs it and renames it over
  // the target; the new file has the mode given here, whatever the old had.
  if (g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                               G_FILE_SET_CONTENTS_CONSISTENT, ownerOnly ? 0600 : 0666, &error)) {
    return std::nullopt;
  }
  // Falls back to a fixed text if GLib reported failure without an error.
  std::string message = error ? error->message : "unknown error";
  g_clear_error(&error);
  return message;
}

Task<bool> SaveFile::save(Window& window) {
  // All three outputs are reset first, so an earlier save's results never outlive a cancel or
  // failure.
  filePathLazy = fileNameRegExp(fileName);
  savedPath.reset();
  writeError.reset();
  Log::d(kTag, "save; filePathLazy: " + filePathLazy);
  std::optional<std::filesystem::path> chosen;
  try {
    chosen = co_await window.chooseFileToSave(filePathLazy, documentsDirectory());
  } catch (const std::exception& e) {
    Log::e(kTag, std::string("save; dialog error: ") + e.what());
    co_return false;
  }
  if (!chosen) {
    Log::d(kTag, "save; cancelled");
    co_return false;
  }
  if (auto error = writeAtomically(*chosen, content, ownerOnly)) {
    Log::e(kTag, "save; error: " + *error);
    writeError = std::move(error);
    co_return false;
  }
  savedPath = *chosen;
  co_return true;
}

}  // namespace vorlix
