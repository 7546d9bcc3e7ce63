/*
 * Unit tests for the update check and the two information pages: version comparison, reading the
 * update index from YAML, building the download address, skipping the request on platforms without
 * a package, platform names, and the rows and links the controllers show. Table-driven tests print
 * the failing input with each expectation. The one test that changes the global Settings copies it
 * first and restores it before checking the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "async/run_sync.h"
#include "app/check_for_update.h"
#include "utils/settings.h"
#include "objects/app_update.h"
#include "support/log_capture.h"
#include "ui/app_update/app_update_controller.h"
#include "ui/info/info_page_controller.h"
#include "utils/log.h"
#include "utils/yaml_converter.h"

namespace vorlix {
namespace {

// The cases pin the comparison: parts compare as integers, so 2 is below 10; a d build is older
// than the r build of the same number; a missing part is 0; only three parts count; and any text
// that doesn't parse, or a part too large to count, gives false rather than an exception.
TEST(IsNewRev, ComparesDottedVersionsNumerically) {
  struct Case {
    const char* installed;
    const char* published;
    bool newer;
  };
  const Case cases[] = {
      {"1.4.2", "1.4.10", true},  // numbers, not texts
      {"1.4.10", "1.4.2", false},
      {"1.4.2", "1.4.2", false},
      {"1.4.2d", "1.4.2r", true},  // a development build before its release
      {"1.4.2r", "1.4.2r", false},
      {"1.4.2d", "1.4.2", false},
      {"1.4.2", "1.4.2r", false},
      {"1.4", "1.4.0", false},  // a missing part counts as 0
      {"1.4", "1.4.1", true},
      {"1", "2", true},
      {"1.9.9", "2.0.0", true},
      {"2.0.0", "1.99.99", false},
      {"1.4.2", "1.4.2.9", false},               // parts after the third are ignored
      {"v1.4.2", "Version 1.4.3 (beta)", true},  // only digits and dots count
      {"1..2", "9.9.9", false},                  // an empty part fails
      {"1.4.2", "1.4.", false},
      {"", "1.0.0", false},
      {"1.0.0", "", false},
      {"Unknown", "1.0.0", false},
      {"1.0.0", "Unknown", false},
      {"1.0.0", "latest", false},
      {"1.0.0", "99999999999999999999999.0.0", false},  // too large to count
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckForUpdate::isNewRev(c.installed, c.published), c.newer)
        << c.installed << " -> " << c.published;
  }
}

TEST(AppUpdate, ReadsTheIndexAndRefusesNonTextValues) {
  struct Case {
    const char* yaml;
    bool ok;
    const char* revision;
    const char* dir;
    const char* file;
  };
  const Case cases[] = {
      {"App-Revision: \"1.2.3\"\nApp-Dir: /dl/\nApp-Filename: v.deb\n", true, "1.2.3", "/dl/",
       "v.deb"},
      {"App-Revision: 1.2.3\n", true, "1.2.3", "", ""},
      {"App-Dir: /dl/\nApp-Filename: v.deb\n", false, "", "", ""},  // no revision
      {"App-Revision: 2\n", false, "", "", ""},                     // a number
      {"App-Revision: 1.5\n", false, "", "", ""},
      {"App-Revision: \"1.5\"\nApp-Dir: [a]\n", false, "", "", ""},
      {"App-Revision: \"1.5\"\nApp-Filename: ~\n", false, "", "", ""},
      {"- App-Revision\n", false, "", "", ""},  // not a mapping
  };
  for (const Case& c : cases) {
    std::string error;
    auto update = AppUpdate::fromMap(YamlConverter().toDynamicUnCatch(c.yaml), &error);
    // ASSERT ends the test at the first wrong result, so the fields below are only read from a
    // present value.
    ASSERT_EQ(update.has_value(), c.ok) << c.yaml;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.yaml;
      continue;
    }
    EXPECT_EQ(update->appRevision, c.revision);
    EXPECT_EQ(update->appDir, c.dir);
    EXPECT_EQ(update->appFilename, c.file);
  }
}

// appUrl joins base and directory so that a base with or without a final slash gives the same
// address, with no double slash.
TEST(AppUpdate, DownloadAddressDropsTheFinalSlashOfTheBase) {
  AppUpdate update{"1.2.3", "/downloads/linux/", "vorlix-client-1.2.3.deb"};
  EXPECT_EQ(update.appUrl("https://update.example.org/"),
            "https://update.example.org/downloads/linux/vorlix-client-1.2.3.deb");
  EXPECT_EQ(update.appUrl("https://update.example.org"),
            "https://update.example.org/downloads/linux/vorlix-client-1.2.3.deb");
}

// The update address points at a loopback port where nothing serves; checks for Windows and other
// platforms must answer false without a download, which the captured log shows by holding no line
// that mentions _download.
TEST(CheckForUpdate, OtherSystemsAnswerFalseWithoutARequest) {
  test::LogCapture log;
  const Settings saved = Settings::current();
  Settings::current().updateUrl = "https://127.0.0.1:1/";

  EXPECT_FALSE(runSync(CheckForUpdate::check(ClientPlatform::windowsDesktop)));
  EXPECT_FALSE(runSync(CheckForUpdate::check(ClientPlatform::other)));

  Settings::current() = saved;
  for (const std::string& line : log.lines)
    EXPECT_EQ(line.find("_download"), std::string::npos) << line;
}

// clientKind maps each platform to its package kind in the index, empty for other; the test binary
// itself counts as a Linux desktop build.
TEST(CheckForUpdate, ClientKinds) {
  EXPECT_EQ(CheckForUpdate::clientKind(ClientPlatform::linuxDesktop), "linux");
  EXPECT_EQ(CheckForUpdate::clientKind(ClientPlatform::windowsDesktop), "windows");
  EXPECT_EQ(CheckForUpdate::clientKind(ClientPlatform::android), "apk");
  EXPECT_EQ(CheckForUpdate::clientKind(ClientPlatform::other), "");
  EXPECT_EQ(CheckForUpdate::currentPlatform(), ClientPlatform::linuxDesktop);
}

// Before any index is read, all three values read here are the word Unknown.
TEST(AppUpdateController, ShowsUnknownUntilAnIndexWasRead) {
  AppUpdateController controller;
  EXPECT_EQ(controller.availableRevision(), "Unknown");
  EXPECT_EQ(controller.appUrl(), "Unknown");
  EXPECT_EQ(controller.packageInfo.version, "Unknown");
}

// splitLinks cuts a text into plain and linked parts in order: http and https addresses link to
// themselves, mail addresses get a mailto: link, while paths, addresses without a domain and other
// schemes stay plain.
TEST(AppUpdateController, MakesLinksOfWebAndMailAddresses) {
  using Part = AppUpdateController::TextPart;
  struct Case {
    std::string value;
    std::vector<std::pair<std::string, std::string>> parts;  // text, url
  };
  const Case cases[] = {
      {"1.2.3", {{"1.2.3", ""}}},
      {"https://u.example.org/a.deb",
       {{"https://u.example.org/a.deb", "https://u.example.org/a.deb"}}},
      {"see http://x.org and mail info@vorlix.example",
       {{"see ", ""},
        {"http://x.org", "http://x.org"},
        {" and mail ", ""},
        {"info@vorlix.example", "mailto:info@vorlix.example"}}},
      {"/home/jo/.VorlixClient", {{"/home/jo/.VorlixClient", ""}}},
      {"a@b", {{"a@b", ""}}},                                // no domain
      {"file:///etc/passwd", {{"file:///etc/passwd", ""}}},  // only web addresses
  };
  for (const Case& c : cases) {
    std::vector<Part> parts = AppUpdateController::splitLinks(c.value);
    ASSERT_EQ(parts.size(), c.parts.size()) << c.value;
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].text, c.parts[i].first) << c.value;
      EXPECT_EQ(parts[i].url, c.parts[i].second) << c.value;
    }
  }
}

// platformRows lists only the true flags, in the fixed order the cases show, whatever order they
// were set in. packageRows has five rows; version and build number come from compile-time
// definitions.
TEST(InfoPageController, ListsTheTrueFlagsAndThePackageData) {
  InfoPageController controller;
  controller.platform = PlatformFlags{};
  controller.platform.isDesktop = true;
  controller.platform.isLinux = true;
  EXPECT_EQ(controller.platformRows(), (std::vector<std::string>{"Desktop", "Linux"}));
  controller.platform.isMobile = true;
  controller.platform.isIOS = true;
  EXPECT_EQ(controller.platformRows(),
            (std::vector<std::string>{"Mobile", "Desktop", "IOS", "Linux"}));

  controller.packageInfo = PackageInfo::fromPlatform();
  auto rows = controller.packageRows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].first, "App name");
  EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"App version", VORLIX_VERSION}));
  EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"Build number", VORLIX_BUILD_NUMBER}));
  // A desktop build carries no signature.
  EXPECT_EQ(rows[4], (std::pair<std::string, std::string>{"Build signature", "Not set"}));
}

}  // namespace
}  // namespace vorlix
