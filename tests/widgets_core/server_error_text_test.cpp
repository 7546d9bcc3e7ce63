#include "ui/server_error_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/log_capture.h"

namespace vorlix {
namespace {

TEST(ServerErrorTextTest, AnErrorIsTakenOnceWithItsClipboardText) {
  struct Case {
    const char* name;
    std::optional<std::string> request;
    std::string clipboard;
  };
  const Case cases[] = {
      {"request known", "Message-Type: ballot\nFrom: 42\n",
       "Request:\nMessage-Type: ballot\nFrom: 42\n\n\n=>\n [ERROR]: Zeit abgelaufen"},
      {"empty request", "", "Request:\n\n\n=>\n [ERROR]: Zeit abgelaufen"},
      {"no request", std::nullopt, " [ERROR]: Zeit abgelaufen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    ServerResponse response;
    response.request = c.request;
    response.setErrorMessage("Zeit abgelaufen");

    auto shown = takeServerError(response);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->message, "[ERROR]: Zeit abgelaufen");
    EXPECT_EQ(shown->clipboardText, c.clipboard);
    EXPECT_TRUE(log.contains("ServerErrorMessage") && log.contains("show errorMessage"));

    // A second redraw shows nothing; the next error is shown again.
    EXPECT_FALSE(response.errorMessage().has_value());
    EXPECT_FALSE(takeServerError(response).has_value());
    response.setErrorMessage("Nochmal");
    EXPECT_EQ(takeServerError(response)->message, "[ERROR]: Nochmal");
  }
}

TEST(ServerErrorTextTest, AResponseWithoutErrorShowsNothingAndStaysAsItWas) {
  test::LogCapture log;
  ServerResponse response;
  response.statusCode = 200;
  EXPECT_FALSE(takeServerError(response).has_value());
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_FALSE(log.contains("show errorMessage"));
}

}  // namespace
}  // namespace vorlix
