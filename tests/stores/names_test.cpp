#include <gtest/gtest.h>

#include "objects/storage/event_store_names.h"
#include "utils/file_name.h"

namespace vorlix {
namespace {

TEST(FileName, ReplacesEveryOtherCharacterByOneHyphen) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"Abc.09xyz", "Abc.09xyz"},
      {"host/x_y", "host-x-y"},
      {"a b:c?d*e", "a-b-c-d-e"},
      {"../etc", "..-etc"},
      {"Grüße", "Gr--e"},             // a two-byte character gives one hyphen
      {"€ \xF0\x9F\x97\xB3", "---"},  // three- and four-byte characters too
      {"\xff\xfe"
       "a",
       "--a"},        // each byte that is no UTF-8 gives one
      {"\xc3", "-"},  // a cut-off character
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(fileNameRegExp(text), expected) << text;
}

TEST(EventStoreNames, BuildsTheCodeAndMemberStoreNames) {
  struct Case {
    std::string url;
    std::string eventId;
    std::string codes;
    std::string members;
  };
  const std::vector<Case> cases = {
      {"https://host/x_y", "e 1", "Event-host-x-y-e-1-LotCodes-W1",
       "Event-host-x-y-e-1-Participants-W1"},
      {"https://vote.example.org:8443/api/", "42",
       "Event-vote.example.org-8443-api--42-LotCodes-W1",
       "Event-vote.example.org-8443-api--42-Participants-W1"},
      // Every "https://" goes, in one pass; "http://" is only sanitised.
      {"https://a/https://b", "1", "Event-a-b-1-LotCodes-W1", "Event-a-b-1-Participants-W1"},
      {"hthttps://tps://c", "1", "Event-https---c-1-LotCodes-W1",
       "Event-https---c-1-Participants-W1"},
      {"http://h", "../x", "Event-http---h-..-x-LotCodes-W1",
       "Event-http---h-..-x-Participants-W1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eventLotCodesStoreName(c.url, c.eventId, "W1"), c.codes) << c.url;
    EXPECT_EQ(eventParticipantsStoreName(c.url, c.eventId, "W1"), c.members) << c.url;
  }
}

}  // namespace
}  // namespace vorlix
