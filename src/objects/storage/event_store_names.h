#pragma once
// Names of the two encrypted stores an administrator keeps per event: its
// participation codes and its members. The names become file names, so every
// part is sanitised with fileNameRegExp.

#include <string>
#include <string_view>

namespace vorlix {

// The server URL with every "https://" removed, then sanitised.
std::string eventStoreServerPart(std::string_view serverUrl);
// "Event-<server>-<event id>-LotCodes" sanitised, then "-" + wallet id.
std::string eventLotCodesStoreName(std::string_view serverUrl, std::string_view eventId,
                                   std::string_view walletId);
// "Event-<server>-<event id>-Participants" sanitised, then "-" + wallet id.
std::string eventParticipantsStoreName(std::string_view serverUrl, std::string_view eventId,
                                       std::string_view walletId);

}  // namespace vorlix
