#include "objects/storage/event_store_names.h"

#include "utils/file_name.h"

namespace vorlix {

namespace {

std::string eventStoreName(std::string_view serverUrl, std::string_view eventId,
                           std::string_view walletId, std::string_view kind) {
  std::string name = "Event-";
  name += eventStoreServerPart(serverUrl);
  name += '-';
  name += eventId;
  name += '-';
  name += kind;
  // Only the joined prefix is sanitised; the wallet id is appended after it unchanged.
  std::string result = fileNameRegExp(name);
  result += '-';
  result += walletId;
  return result;
}

}  // namespace

std::string eventStoreServerPart(std::string_view serverUrl) {
  static constexpr std::string_view scheme = "https://";
  // One pass, like a replace-all: removing one occurrence never forms a new one.
  std::string url;
  url.reserve(serverUrl.size());
  size_t from = 0;
  for (size_t at = serverUrl.find(scheme); at != std::string_view::npos;
       at = serverUrl.find(scheme, from)) {
    url += serverUrl.substr(from, at - from);
    from = at + scheme.size();
  }
  url += serverUrl.substr(from);
  return fileNameRegExp(url);
}

std::string eventLotCodesStoreName(std::string_view serverUrl, std::string_view eventId,
                                   std::string_view walletId) {
  return eventStoreName(serverUrl, eventId, walletId, "LotCodes");
}

std::string eventParticipantsStoreName(std::string_view serverUrl, std::string_view eventId,
                                       std::string_view walletId) {
  return eventStoreName(serverUrl, eventId, walletId, "Participants");
}

}  // namespace vorlix
