#include "ui/files/file_action.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "async/run_sync.h"
#include "support/log_capture.h"
#include "support/main_loop.h"
#include "support/scripted_window.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(FileActionTest, ReadsThePickedFileAsUtf8OrSaysWhyNot) {
  test::TempDir dir;
  writeBytes(dir.path() / "wallet.txt", "NAME: Schlüsselbund für Jürgen\r\nX: 1\n");
  writeBytes(dir.path() / "empty.txt", "");
  writeBytes(dir.path() / "latin1.txt",
             "Gr\xfc\xdf"
             "e\n");
  writeBytes(dir.path() / "truncated.txt", "ab\xc3");
  writeBytes(dir.path() / "nul.txt", std::string("a\0b", 3));
  fs::create_directory(dir.path() / "folder.txt");
  {
    std::ofstream(dir.path() / "huge.txt").put('x');
    fs::resize_file(dir.path() / "huge.txt", FileActions::kMaxFileBytes + 1);
  }

  struct Case {
    const char* name;
    std::optional<fs::path> picked;  // nothing: the dialog was cancelled
    std::optional<std::string> text;
    bool errorLogged;
    const char* notice;  // what the person is told, "" for nothing
  };
  const Case cases[] = {
      {"UTF-8 text, kept byte for byte", dir.path() / "wallet.txt",
       "NAME: Schlüsselbund für Jürgen\r\nX: 1\n", false, ""},
      {"empty file", dir.path() / "empty.txt", "", false, ""},
      {"cancelled", std::nullopt, std::nullopt, false, ""},
      {"Latin-1 bytes", dir.path() / "latin1.txt", std::nullopt, true,
       "Wallet: Die Datei „latin1.txt“ ist keine Textdatei in UTF-8."},
      {"cut-off sequence", dir.path() / "truncated.txt", std::nullopt, true,
       "Wallet: Die Datei „truncated.txt“ ist keine Textdatei in UTF-8."},
      {"NUL byte", dir.path() / "nul.txt", std::nullopt, true,
       "Wallet: Die Datei „nul.txt“ ist keine Textdatei in UTF-8."},
      {"missing file", dir.path() / "gone.txt", std::nullopt, true,
       "Wallet: Die Datei „gone.txt“ konnte nicht gelesen werden."},
      {"a folder", dir.path() / "folder.txt", std::nullopt, true,
       "Wallet: Die Datei „folder.txt“ konnte nicht gelesen werden."},
      {"larger than the limit", dir.path() / "huge.txt", std::nullopt, true,
       "Wallet: Die Datei „huge.txt“ ist zu groß."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    test::ScriptedWindow window;
    window.openFileAnswers.push_back(c.picked);
    auto text = runSync(FileActions::textFileFromExternalStorage(window, "Exports", "Wallet"));
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(log.contains("file_action") && log.contains("_openFileAction"));
    EXPECT_EQ(log.contains("textFileFromExternalStorage (Web); error: "), c.errorLogged);
    EXPECT_EQ(window.okDialogs,
              std::string(c.notice).empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{c.notice});
  }
}

// A dialog that cannot be shown.
class BrokenDialogWindow : public test::ScriptedWindow {
 public:
  Task<std::optional<std::filesystem::path>> chooseFileToOpen(std::string, std::string) override {
    throw std::runtime_error("no portal");
    co_return std::nullopt;
  }
};

TEST(FileActionTest, AFailingDialogGivesNothing) {
  test::LogCapture log;
  BrokenDialogWindow window;
  EXPECT_EQ(runSync(FileActions::textFileFromExternalStorage(window, "", "Voting Import")),
            std::nullopt);
  EXPECT_TRUE(log.contains("_openFileAction; no portal"));
}

}  // namespace
}  // namespace vorlix
