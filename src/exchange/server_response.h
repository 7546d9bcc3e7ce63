#pragma once
// The outcome of one exchange with a server. Failures never throw to the
// screens: everything a caller needs to know is in here.

#include <any>
#include <optional>
#include <string>
#include <string_view>

#include "utils/bounded_text.h"
#include "utils/value.h"

namespace vorlix {


class ServerResponse {
 public:
  std::optional<std::string> request;
  std::optional<int> statusCode;
  std::optional<std::string> statusText;
  std::optional<std::string> body;
  std::optional<Map> bodyMap;
  // errorMessage: "[ERROR]: " + the stored text, or nothing when none is stored.
  [[nodiscard]] std::optional<std::string> errorMessage() const;
  // Stores the text; when no status is set yet, a text makes the status 800.
  void setErrorMessage(std::optional<std::string> text);
  [[nodiscard]] bool hasError() const { return _errorMessage.has_value(); }
  bool isBusy = false;
  // What the calling screen derived from the answer (events, member data, ...).
  std::any payload;

  [[nodiscard]] bool isOk() const { return statusCode == 200; }
  // bodyMap, or an empty map when there is none.
  [[nodiscard]] const Map& map() const;

 private:
  std::optional<std::string> _errorMessage;
};

}  // namespace vorlix
