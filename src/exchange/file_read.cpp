/*
 * Fetches a text document with one GET and sorts the outcome by status into success, ignored and
 * error. The constructor starts the coroutine and keeps its Task so that done() can report
 * completion.
 */
#include "exchange/file_read.h"

#include "exchange/soup_exchange.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "FileRead";

// Headers are rendered as "{A: 1, B: 2}" for the error log; no headers give "{}".
std::string headersText(const HttpHeaders& headers) {
  std::string text;
  for (const auto& [name, value] : headers) {
    if (!text.empty()) text += ", ";
    text += name + ": " + value;
  }
  return "{" + text + "}";
}

}  // namespace

FileRead::FileRead(std::string url, OnError onError, OnSuccess onSuccess)
    : _task(download(std::move(url), std::move(onError), std::move(onSuccess))) {}

Task<void> FileRead::download(std::string url, OnError onError, OnSuccess onSuccess) {
  Log::d(kTag, "_download url: " + url);
  HttpRequest request;
  request.method = "GET";
  request.url = url;
  // Sent for the benefit of servers that expect them; they change nothing
  // for a desktop client.
  request.headers = {
      {"Access-Control-Allow-Origin", "*"},
      {"Access-Control-Allow-Credentials", "true"},
      {"Access-Control-Allow-Headers",
       "Origin,Content-Type,X-Amz-Date,Authorization,X-Api-Key,X-Amz-Security-Token,locale"},
      {"Access-Control-Allow-Methods", "POST, OPTIONS"},
  };
  HttpResult result = co_await httpExchange(std::move(request));

  // A status without a body falls through to the error path below and is reported as 500.
  if (result.ok() && result.statusCode && result.body) {
    const int status = *result.statusCode;
    if (status == 200) {
      if (onSuccess) onSuccess(*result.body);
    } else if (status >= 200 && status < 300) {
      Log::w(kTag, "_download; status " + std::to_string(status) + " not used: " + url);
    } else {
      Log::e(kTag, "_download; body: " + *result.body);
      Log::e(kTag, "_download; headers: " + headersText(result.headers));
      Log::e(kTag, "_download; statusCode: " + std::to_string(status));
      if (onError) onError(status, *result.body);
    }
    co_return;
  }
  // Without a usable status the caller gets 500 and the failure text, or a fixed text when the
  // failure gave none.
  std::string message = result.error.empty() ? "unbekannter Fehler" : result.error;
  Log::e(kTag, "_download; error: " + message);
  if (onError) onError(500, message);
}

}  // namespace vorlix
