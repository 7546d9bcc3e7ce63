#pragma once
// The voting-server endpoint: one POST per message. Reads the YAML message,
// checks the signature line of signed requests and who signed them,
// dispatches by "Message-Type" and frames the answer: signed answers to
// signed requests (signature line + YAML, as requests are), plain YAML to
// unsigned ones, and refusals as a 4xx status with a short reason.

#include <libsoup/soup.h>

#include <string>
#include <string_view>

#include "request.h"

namespace vorlix::devserver {

inline constexpr size_t kMaxRequestBytes = 8 * 1024 * 1024;

// Reads a message text. A text that begins with "Signature" is signed: its
// first line must be "Signature: '<Base64>'" exactly, and the signature must
// be valid over everything after that line for the Ed25519 key of its
// "Public-Key". An unsigned text carries no "Public-Key"; in both, header
// fields must have their kinds (header_fields.h). Refuses with 400 or 401.
Request readRequest(std::string_view text);

class VotingEndpoint {
 public:
  explicit VotingEndpoint(ServerContext& ctx) : _ctx(ctx) {}

  struct Reply {
    int status = 200;
    std::string body;
  };
  Reply handle(std::string_view body);

  // Serves POST requests on path.
  void attach(SoupServer* server, const char* path);

 private:
  static void onRequest(SoupServer* server, SoupServerMessage* msg, const char* path,
                        GHashTable* query, gpointer self);
  ServerContext& _ctx;
};

}  // namespace vorlix::devserver
