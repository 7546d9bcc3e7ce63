/*
 * Turns Maps into request texts, posts them, and turns the answers into ServerResponses that carry
 * a body map, an error message, or both. A signed request puts a signature over the trimmed YAML
 * on its first line. When the server's key is known, a 200 answer must carry a valid signature of
 * its own, or it is replaced by an unverified error. Each entry point checks its input first and
 * returns a finished response, with no network call, when the text cannot be built. The default
 * time limit is shared by the process and copied when a controller is made.
 */
#include "exchange/http_controller.h"

#include <exception>
#include <string_view>

#include "exchange/soup_exchange.h"
#include "utils/crypt/crypto_error.h"
#include "utils/crypt/my_ec_crypt.h"
#include "utils/log.h"
#include "utils/s_utils.h"
#include "utils/yaml_scalar.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "HttpController";
constexpr const char* kDashes = "------------------------------------------------------------";

// Tests change this through setDefaultTimeout, which affects only controllers constructed
// afterwards.
std::chrono::milliseconds& defaultTimeoutValue() {
  static std::chrono::milliseconds value = HttpController::kDefaultTimeout;
  return value;
}

// Participation codes travel in plain text in a few messages (invalidation
// lists); the debug log shows "***" in their place.
std::string redactForLog(std::string_view body) {
  // For example, "Lot-Code: abc" becomes "Lot-Code: ***". A bare "Lot-Codes:" starts a list whose
  // following lines such as "  - x" become "  - ***", until a line starts with neither a space nor
  // a dash.
  static constexpr std::string_view kSecretKeys[] = {"Lot-Codes:", "Lot-Code:"};
  std::string out;
  bool inSecretList = false;
  size_t start = 0;
  // The <= lets a body that ends in a newline keep its final empty line, so the output has the
  // same line breaks as the input. An empty body gives an empty result.
  while (start <= body.size()) {
    size_t end = body.find('\n', start);
    bool last = end == std::string_view::npos;
    std::string_view line = body.substr(start, last ? std::string_view::npos : end - start);
    std::string written(line);
    if (inSecretList && (line.starts_with(' ') || line.starts_with('-'))) {
      // A list line without "- " is copied unchanged.
      auto dash = line.find("- ");
      written = dash == std::string_view::npos ? std::string(line)
                                               : std::string(line.substr(0, dash)) + "- ***";
    } else {
      // Any other line ends a secret list and is then checked for a key itself.
      inSecretList = false;
      for (auto key : kSecretKeys) {
        if (!line.starts_with(key)) continue;
        // Only whitespace after the key means the values follow as a list on the next lines.
        if (SUtils::trimAscii(line.substr(key.size())).empty()) {
          inSecretList = true;
        } else {
          written = std::string(key) + " ***";
        }
      }
    }
    out += written;
    if (last) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

std::string orNull(const std::optional<std::string>& text) { return text ? *text : "null"; }

void setSender(Map& message, const Account& account) {
  // An account without userId still sets From, to an empty Value, rather than leaving it out.
  message.set("From", account.userId ? Value(*account.userId) : Value());
}

// A request that does not leave the device: the error is the whole answer.
Task<ServerResponse> notSent(std::string error) {
  // As on the other failure paths here, bodyMap is set to an empty Map next to the error.
  ServerResponse response;
  response.bodyMap = Map();
  response.setErrorMessage(std::move(error));
  co_return response;
}

}  // namespace

HttpController::HttpController(std::chrono::milliseconds timeout) : _timeout(timeout) {}

std::chrono::milliseconds HttpController::defaultTimeout() { return defaultTimeoutValue(); }
void HttpController::setDefaultTimeout(std::chrono::milliseconds timeout) {
  defaultTimeoutValue() = timeout;
}

std::string HttpController::createServerRequest(const Account& account, Map message) const {
  // Without an Ed25519 pair there is nothing to sign with. The empty string tells callers that no
  // request was built.
  if (!account.keyPairEd) {
    Log::e(kTag, "createServerRequest: the account has no signing key");
    return {};
  }
  setSender(message, account);
  // From and Public-Key are set on this copy before the YAML is written, so both are covered by
  // the signature.
  message.set("Public-Key", account.publicKeysConcat());
  std::optional<std::string> yaml = _yaml.toRequestYaml(message);
  if (!yaml) return {};
  // The signature covers exactly the trimmed text that follows the first line. The server has to
  // verify that same text.
  std::string text = SUtils::trimAscii(*yaml);
  std::string signature = MyEcCrypt::createSignatureString(text, *account.keyPairEd);
  return "Signature: '" + signature + "'\n" + text;
}

std::string HttpController::createUnsignedRequest(Map message, const Account* account) const {
  if (account) setSender(message, *account);
  // A Map that cannot be written as YAML gives an empty text, which serverRequest turns into a
  // local error.
  return _yaml.toRequestYaml(message).value_or(std::string());
}

Task<ServerResponse> HttpController::serverRequestSigned(const Account& account, Map message,
                                                         const VotingServer& server) {
  // Nothing that could be signed: no request leaves the device.
  if (!account.keyPairEd) return notSent("Das Konto hat keinen Schlüssel zum Signieren.");
  // The key is checked again inside, so an empty text here means the YAML conversion failed.
  std::string text = createServerRequest(account, std::move(message));
  if (text.empty()) return notSent(kInvalidTextMessage);
  // The url and key are copied into _sendSigned's by-value parameters here, so the VotingServer
  // need not outlive the returned task.
  return _sendSigned(server.url, std::move(text), server.publicKeyEd, _timeout);
}

Task<ServerResponse> HttpController::serverRequest(Map message, const Account* account,
                                                   std::string url) {
  std::string text = createUnsignedRequest(std::move(message), account);
  if (text.empty()) return notSent(kInvalidTextMessage);
  return _sendToServer(std::move(url), std::move(text), _timeout);
}

Task<ServerResponse> HttpController::sendToServer(std::string url, std::string body) {
  return _sendToServer(std::move(url), std::move(body), _timeout);
}

Task<ServerResponse> HttpController::_sendSigned(std::string url, std::string text,
                                                 std::optional<PublicKey> serverKeyEd,
                                                 std::chrono::milliseconds timeout) {
  ServerResponse response = co_await _sendToServer(std::move(url), std::move(text), timeout);
  // Only a 200 answer is checked, and only when the server's key is known; other answers pass
  // unchanged.
  if (response.statusCode == 200 && serverKeyEd) verifyServerResponse(response, *serverKeyEd);
  co_return response;
}

Task<ServerResponse> HttpController::_sendToServer(std::string url, std::string body,
                                                   std::chrono::milliseconds timeout) {
  // Invalid UTF-8 is refused locally and gives the same error as a request that could not be
  // built.
  if (!yaml::isValidUtf8(body)) {
    // No server could read it; its content stays out of the log.
    Log::e(kTag, "_sendToServer: the request is not valid UTF-8 and is not sent: " + url);
    co_return co_await notSent(kInvalidTextMessage);
  }
  Log::d(kTag, "");
  Log::d(kTag, kDashes);
  Log::d(kTag, "_sendToServer: url: " + url);
  // The body is redacted only when debug logging is on, which avoids the copy otherwise.
  if (Log::debugEnabled()) Log::d(kTag, "_sendToServer: body: \n" + redactForLog(body));
  Log::d(kTag, "");

  ServerResponse response;
  // The request text stays on the response for callers. isBusy is true only while the exchange is
  // awaited.
  response.request = body;
  response.isBusy = true;

  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.body = std::move(body);
  request.contentType = "text/plain";
  request.timeout = timeout;
  // This caps the answer's size; a larger answer ends as Failure::tooLarge.
  request.maxResponseBytes = kMaxResponseBytes;
  HttpResult result = co_await httpExchange(std::move(request));
  response.isBusy = false;

  response.statusCode = result.statusCode;
  response.statusText = result.reason;
  response.body = result.body;
  using Failure = HttpResult::Failure;
  // An oversized or undecodable answer is reported as status 500, even when the server sent 200.
  if (result.failure == Failure::tooLarge || result.failure == Failure::decoding) {
    response.bodyMap = Map();
    response.setErrorMessage("Wrong Server Response!\n Details:\n " + result.error);
    response.statusCode = 500;
  } else if (!result.ok() || *result.statusCode < 200 || *result.statusCode > 299) {
    response.bodyMap = Map();
    std::string message = response.statusText.value_or("");
    if (response.body && !response.body->empty())
      message += " : " + boundedBodyText(*response.body);
    response.setErrorMessage(message);
  } else {
    // Only 2xx answers are parsed as YAML.
    readAnswerBody(response);
  }

  Log::d(kTag, "_sendToServer -> statusCode: " +
                   (response.statusCode ? std::to_string(*response.statusCode) : "null"));
  Log::d(kTag, "_sendToServer -> statusText: " + orNull(response.statusText));
  if (Log::debugEnabled()) {
    // An error page is logged in part only; it may be many megabytes.
    const bool success =
        response.statusCode && *response.statusCode >= 200 && *response.statusCode <= 299;
    Log::d(kTag, "_sendToServer -> response: \n" + (response.body && !success
                                                        ? boundedBodyText(*response.body)
                                                        : orNull(response.body)));
  }
  if (auto error = response.errorMessage())
    Log::w(kTag, "_sendToServer -> errorMessage: " + *error);
  Log::d(kTag, kDashes);
  Log::d(kTag, "");
  co_return response;
}

// A map answer becomes the body map as it is, and a top-level list is wrapped as {list: ...}. A
// scalar, missing or unreadable body sets the error and status 500.
void HttpController::readAnswerBody(ServerResponse& response) {
  try {
    // Throwing sends a missing body through the same error path as a parse failure.
    if (!response.body) throw YamlError("no body");
    YamlConverter yaml;
    Value value = yaml.toDynamicUnCatch(*response.body);
    if (const Map* map = value.map()) {
      response.bodyMap = *map;
    } else if (value.isList()) {
      response.bodyMap = Map{{"list", std::move(value)}};
    } else {
      throw YamlError("Wrong Server Response, ist weder Liste noch Map");
    }
  } catch (const std::exception& error) {
    response.setErrorMessage(std::string("Wrong Server Response!\n Details:\n ") + error.what());
    response.statusCode = 500;
  }
}

void HttpController::verifyServerResponse(ServerResponse& response, const PublicKey& serverKeyEd) {
  bool verified = false;
  // A missing body reads as empty, which has no Signature line and so ends unverified.
  const std::string body = response.body.value_or("");
  try {
    auto lineBreak = body.find('\n');
    std::string_view firstLine = std::string_view(body).substr(0, lineBreak);
    // The signature line must be followed by more text; a body that is only that line stays
    // unverified.
    if (firstLine.starts_with("Signature") && lineBreak != std::string::npos) {
      // The whole body reads as one YAML map; its "Signature" is the signature.
      const Value& signatureValue = response.map().get("Signature");
      if (!signatureValue.isString()) throw YamlError("no signature text");
      std::string signature = SUtils::trimAscii(signatureValue.asString());
      // Everything after the first line is the signed text, the same layout createServerRequest
      // produces.
      std::string signedText = body.substr(lineBreak + 1);
      verified = MyEcCrypt::verifySignature(signedText, signature, serverKeyEd);
      Log::d(kTag, "_verifyResponseSignature; sigB64: " + signature);
      Log::d(kTag,
             std::string("_verifyResponseSignature; isCorrect: ") + (verified ? "true" : "false"));
    }
  } catch (const std::exception& error) {
    Log::e(kTag, std::string("_verifyServerResponse; error: ") + error.what());
    verified = false;
  }
  if (verified) return;
  Log::w(kTag, "_verifyServerResponse: the answer is not signed by the server");
  // An unverified answer keeps its raw body but loses its parsed map, so nothing unchecked is read
  // from it, and its status is replaced.
  response.bodyMap = Map();
  response.statusCode = kUnverifiedStatus;
  response.setErrorMessage(kUnverifiedMessage);
}

}  // namespace vorlix
