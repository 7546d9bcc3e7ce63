#include "ui/files/save_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "async/run_sync.h"
#include "support/log_capture.h"
#include "support/main_loop.h"
#include "support/scripted_window.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t entriesIn(const fs::path& folder) {
  return static_cast<size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

SaveFile exportFile(std::string content) {
  SaveFile file;
  file.saveInExternalStorage = true;
  file.fileName = "Vorlix-Mein Bund/ä:1-241216-1030.txt";
  file.content = std::move(content);
  return file;
}

TEST(SaveFileTest, WritesTheContentWhereThePersonChoseUnderASanitisedName) {
  test::TempDir dir;
  const fs::path target = dir.path() / "export.txt";
  test::LogCapture log;
  test::ScriptedWindow window;
  window.saveFileAnswers.push_back(target);

  SaveFile file = exportFile("NAME: Jürgen\nKEYS: []\n");
  EXPECT_TRUE(runSync(file.save(window)));

  EXPECT_EQ(file.filePathLazy, "Vorlix-Mein-Bund---1-241216-1030.txt");
  EXPECT_EQ(window.proposedSaveNames, std::vector<std::string>{file.filePathLazy});
  EXPECT_TRUE(log.contains("SaveFile") && log.contains("save; filePathLazy: " + file.filePathLazy));
  EXPECT_EQ(readAll(target), "NAME: Jürgen\nKEYS: []\n");
  EXPECT_EQ(file.savedPath, target);
  EXPECT_EQ(entriesIn(dir.path()), 1u) << "no temporary file is left behind";
}

TEST(SaveFileTest, ReplacesAnExistingFileWhole) {
  test::TempDir dir;
  const fs::path target = dir.path() / "export.txt";
  std::ofstream(target) << std::string(10000, 'x');
  test::ScriptedWindow window;
  window.saveFileAnswers.push_back(target);

  SaveFile file = exportFile("kurz\n");
  EXPECT_TRUE(runSync(file.save(window)));
  EXPECT_EQ(readAll(target), "kurz\n");
  EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(SaveFileTest, CancellingOrAFailedWriteSavesNothing) {
  test::TempDir dir;
  test::ScriptedWindow window;
  window.saveFileAnswers.push_back(std::nullopt);
  window.saveFileAnswers.push_back(dir.path() / "missing-folder" / "export.txt");

  SaveFile cancelled = exportFile("a\n");
  EXPECT_FALSE(runSync(cancelled.save(window)));
  EXPECT_EQ(cancelled.savedPath, std::nullopt);
  EXPECT_EQ(cancelled.filePathLazy, "Vorlix-Mein-Bund---1-241216-1030.txt");

  test::LogCapture log;
  SaveFile failed = exportFile("b\n");
  EXPECT_FALSE(runSync(failed.save(window)));
  EXPECT_EQ(failed.savedPath, std::nullopt);
  EXPECT_TRUE(log.contains("save; error: "));

  EXPECT_EQ(entriesIn(dir.path()), 0u);
}

}  // namespace
}  // namespace vorlix
