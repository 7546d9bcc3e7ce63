#pragma once
// One HTTP exchange on libsoup, awaited by a Task on the GLib main loop:
// method, URL, headers, body and time limit in; status, reason phrase, headers
// and body out, or the transport's description of what went wrong. Nothing is
// thrown: every outcome is an HttpResult.
//
// Certificates are always verified against the system's trust store. When an
// extra CA file is configured (Settings::caFile), a certificate that the system
// store rejects is accepted if it verifies against that file for the host.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "async/task.h"

namespace vorlix {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  static constexpr std::chrono::milliseconds kDefaultTimeout{15'000};
  static constexpr size_t kDefaultMaxResponseBytes = 32 * 1024 * 1024;

  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  // Sent with the content type when present (an empty body is still sent).
  std::optional<std::string> body;
  std::string contentType = "text/plain";
  // Limits connecting (TLS handshake included) and, separately, the arrival of
  // the whole response once connected.
  std::chrono::milliseconds timeout = kDefaultTimeout;
  // A larger response body is not read (HttpResult::Failure::tooLarge).
  size_t maxResponseBytes = kDefaultMaxResponseBytes;
  // Extra trusted CA certificates (PEM); empty: Settings::current().caFile.
  std::optional<std::string> caFile;
};

struct HttpResult {
  enum class Failure {
    none,
    transport,  // refused, not resolved, TLS refused, connection lost
    timeout,    // connecting or the response took too long
    tooLarge,   // the response body exceeds maxResponseBytes
    decoding,   // the body could not be converted from its charset
  };

  Failure failure = Failure::none;
  // Set when an HTTP status arrived and the response was read completely
  // (also for tooLarge and decoding, where the status did arrive).
  std::optional<int> statusCode;
  // The reason phrase when a status arrived, otherwise the description of
  // the failure.
  std::optional<std::string> reason;
  // What went wrong; empty when failure is none.
  std::string error;
  HttpHeaders headers;
  // The body as UTF-8 text, decoded with the charset of its content type
  // (UTF-8 when none is named); absent on failure.
  std::optional<std::string> body;

  [[nodiscard]] bool ok() const { return failure == Failure::none; }
};

// Runs the exchange. The request is taken by value, so the caller's copy may
// go away at once; the task may be detached.
Task<HttpResult> httpExchange(HttpRequest request);

// Decodes body bytes named with charset (UTF-8 when empty) into UTF-8; invalid
// UTF-8 sequences are replaced. Nothing when the charset is unknown or the
// bytes are not in it.
std::optional<std::string> decodeCharset(std::string_view bytes, std::string_view charset);

}  // namespace vorlix
