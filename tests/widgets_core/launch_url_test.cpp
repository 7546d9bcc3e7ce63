#include "ui/files/launch_url.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_window.h"

namespace vorlix {
namespace {

TEST(LaunchUrlTest, OpensOnlyWebAndMailAddresses) {
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {
      {"https://example.org/download/app.deb", true},
      {"http://127.0.0.1:8080/x?y=1#z", true},
      {"HTTPS://Example.org", true},
      {"mailto:wahl@example.org", true},
      {"mailto:wahl@example.org?subject=Frage", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {"ftp://example.org/a", false},
      {"ssh://example.org", false},
      {"/usr/bin/xterm", false},
      {"example.org", false},
      {"https://", false},
      {"https:///path", false},
      {"mailto:", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    test::ScriptedWindow window;
    auto error = launchURL(window, c.url);
    if (c.opened) {
      EXPECT_FALSE(error.has_value());
      EXPECT_EQ(window.openedUrls, std::vector<std::string>{c.url});
    } else {
      EXPECT_EQ(error, "Could not launch " + std::string(c.url));
      EXPECT_TRUE(window.openedUrls.empty());
    }
  }
}

// A system without a handler for the address.
class NoHandlerWindow : public test::ScriptedWindow {
 public:
  bool openUrl(std::string url) override {
    openedUrls.push_back(std::move(url));
    return false;
  }
};

TEST(LaunchUrlTest, FailsWhenTheSystemCannotOpenIt) {
  NoHandlerWindow window;
  EXPECT_EQ(launchURL(window, "https://example.org"), "Could not launch https://example.org");
  EXPECT_EQ(window.openedUrls.size(), 1u);
}

}  // namespace
}  // namespace vorlix
