// The body of a 2xx answer as the exchange reads it: decoded as UTF-8, read
// into the body map, then checked as the answer to a signed request against
// a fixed server key (the "server" identity of the key vectors), so that a
// seed signed with that key reaches the signature check.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "exchange/http_controller.h"
#include "exchange/soup_exchange.h"
#include "fuzz_support.h"
#include "utils/crypt/bytes.h"

namespace {

const vorlix::PublicKey& serverKeyEd() {
  static const vorlix::PublicKey key = [] {
    vorlix::PublicKey k;
    k.type = vorlix::KeyType::ed25519;
    if (!vorlix::fromHex("bfc9c4f3719cf4cc64d2424cc44511f3f5b39ff76bc00716befc5951d01767a2",
                         k.bytes)) {
      std::abort();
    }
    return k;
  }();
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlix;
  auto body = decodeCharset(std::string_view(reinterpret_cast<const char*>(data), size), "");
  if (!body) return 0;

  ServerResponse response;
  response.statusCode = 200;
  response.statusText = "OK";
  response.body = std::move(*body);
  HttpController::readAnswerBody(response);
  // Either a body map and status 200, or status 500 with an error message.
  const bool read = response.statusCode == 200;
  if (read != response.bodyMap.has_value() || read == response.hasError()) std::abort();
  if (!read) return 0;

  HttpController::verifyServerResponse(response, serverKeyEd());
  // An answer that keeps status 200 has a signature line and is still read.
  if (response.isOk() &&
      (!std::string_view(*response.body).starts_with("Signature") || response.hasError())) {
    std::abort();
  }
  if (!response.isOk() && (response.statusCode != HttpController::kUnverifiedStatus ||
                           !response.map().empty() || !response.hasError())) {
    std::abort();
  }
  return 0;
}
