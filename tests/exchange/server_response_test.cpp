/*
 * Tests the error-message property of ServerResponse. Setting a text gives status 800 only when no
 * status was set and keeps an HTTP status that was. Reading back gives "[ERROR]: " before the
 * text. Setting null leaves the status untouched. hasError() follows whether a message is set, and
 * clearing a message does not undo the 800.
 */
#include "exchange/server_response.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vorlix {
namespace {

// statusBefore is set first, written goes to setErrorMessage, and the last two fields are what
// must be read back.
struct ErrorCase {
  const char* name;
  std::optional<int> statusBefore;
  std::optional<std::string> written;
  std::optional<int> statusAfter;
  std::optional<std::string> read;
};

// Even an empty text counts as an error: it sets 800 and reads back as just "[ERROR]: ".
TEST(ServerResponse, ErrorMessagePropertyRules) {
  const ErrorCase cases[] = {
      {"text without status makes it 800", std::nullopt, "kaputt", 800, "[ERROR]: kaputt"},
      {"text keeps an HTTP status", 404, "Not Found : x", 404, "[ERROR]: Not Found : x"},
      {"null keeps a missing status", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"empty text still counts", std::nullopt, "", 800, "[ERROR]: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerResponse response;
    response.statusCode = c.statusBefore;
    response.setErrorMessage(c.written);
    EXPECT_EQ(response.statusCode, c.statusAfter);
    EXPECT_EQ(response.errorMessage(), c.read);
    EXPECT_EQ(response.hasError(), c.written.has_value());
  }
}

TEST(ServerResponse, ClearingTheMessageKeepsTheStatus) {
  ServerResponse response;
  response.setErrorMessage("einmal gezeigt");
  response.setErrorMessage(std::nullopt);
  EXPECT_FALSE(response.errorMessage().has_value());
  // Clearing the message leaves the 800 that setting it gave, so the response stays not OK.
  EXPECT_EQ(response.statusCode, 800);
  EXPECT_FALSE(response.isOk());
}

}  // namespace
}  // namespace vorlix
