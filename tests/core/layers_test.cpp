#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace vorlix {
namespace {

namespace fs = std::filesystem;

struct Layer {
  const char* folder;
  // The folders whose headers the layer may include.
  std::vector<std::string> mayInclude;
};

// The layers of the core include nothing above them. The exchange signs
// for an account at a server, so it knows those two records by name.
const Layer kLayers[] = {
    {"utils", {"utils/"}},
    {"async", {"async/", "utils/"}},
    {"exchange", {"exchange/", "async/", "utils/", "objects/account.h", "objects/voting_server.h"}},
    {"message_type", {"message_type/", "objects/", "exchange/", "async/", "utils/"}},
    {"objects", {"objects/", "message_type/", "exchange/", "embed/", "async/", "utils/"}},
    {"app", {"app/", "objects/", "message_type/", "exchange/", "async/", "utils/"}},
};

// Every project include ("...") of the files under folder that no allowed
// folder holds, as "file: header".
std::vector<std::string> includesAbove(const Layer& layer, size_t& filesRead) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> found;
  const fs::path root = fs::path(VORLIX_SRC_DIR) / layer.folder;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    ++filesRead;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      const std::string header = match[1];
      bool allowed = false;
      for (const auto& prefix : layer.mayInclude) allowed = allowed || header.starts_with(prefix);
      if (!allowed) {
        found.push_back(fs::relative(entry.path(), VORLIX_SRC_DIR).string() + ": " + header);
      }
    }
  }
  return found;
}

// The shared screen elements are leaves: they draw plain values and open no
// screen, so they know nothing of screens, records or exchanges. The folder
// of the built-in files is the one thing below them outside utils/.
const Layer kWidgets = {"widgets", {"widgets/", "utils/", "async/", "embed/assets.h"}};
TEST(Layers, LowerLayersIncludeNothingAboveThem) {
  for (const auto& layer : kLayers) {
    size_t filesRead = 0;
    EXPECT_EQ(includesAbove(layer, filesRead), std::vector<std::string>{}) << layer.folder;
    EXPECT_GT(filesRead, 3u) << layer.folder;
  }
}

TEST(Layers, WidgetsIncludeOnlyWhatIsBelowThem) {
  size_t filesRead = 0;
  EXPECT_EQ(includesAbove(kWidgets, filesRead), std::vector<std::string>{});
  EXPECT_GT(filesRead, 3u);
}

}  // namespace
}  // namespace vorlix
