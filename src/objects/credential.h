#pragma once
// What redeeming a participation code yields, and the outcome of a
// redemption or key submission.

#include <optional>
#include <string>

#include "exchange/server_response.h"

namespace vorlix {

struct Credential {
  std::optional<std::string> participantId;
  std::optional<std::string> credential;
  std::optional<std::string> error;
};

struct VotingCredentialResponse {
  std::optional<bool> lotOk;
  std::optional<ServerResponse> lotResponse;
  std::optional<bool> keySubmissionOk;
  std::optional<ServerResponse> keySubmissionResponse;
};

}  // namespace vorlix
