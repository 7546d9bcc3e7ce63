#pragma once
// Fetching a text document over HTTP (the update index).

#include <functional>
#include <string>

#include "async/task.h"

namespace vorlix {

class FileRead {
 public:
  using OnError = std::function<void(int statusCode, const std::string& message)>;
  using OnSuccess = std::function<void(const std::string& body)>;

  // Starts the GET of `url` at once. Status 200: onSuccess with the body.
  // Another status outside 200-299: onError with the status and the body
  // (status, headers and body are logged as errors). No status at all (no
  // connection, time limit, unreadable body): onError with 500 and the
  // failure's description. A success status other than 200 calls neither.
  // The download runs on when this object goes away.
  FileRead(std::string url, OnError onError, OnSuccess onSuccess);

  // Whether the download has ended (and its callback, if any, has run).
  [[nodiscard]] bool done() const { return _task.done(); }

  // The same download as a task to await.
  static Task<void> download(std::string url, OnError onError, OnSuccess onSuccess);

 private:
  Task<void> _task;
};

}  // namespace vorlix
