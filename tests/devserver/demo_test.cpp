// The demo data: what it prints passes the client's entry checks, and it is
// seeded once per data folder.

#include <gtest/gtest.h>

#include "peer.h"
#include "utils/crc_pass.h"

namespace vorlix::test {
namespace {

TEST(DevServerDemo, PrintedIdentifiersPassTheClientsChecksAndSeedingHappensOnce) {
  TempDir data;
  nlohmann::json demo;
  {
    DevServer first(serverOptions(true, data.path()));
    demo = first.demo();
  }
  // Four club events, forty council sessions with one code each, the
  // synod's event with two, then a club event still without codes and the
  // club's event of 200 votings with one.
  ASSERT_EQ(demo["events"].size(), 47u);
  const size_t codes[] = {5, 0, 3, 2};
  const size_t paper[] = {0, 3, 2, 0};
  for (size_t i = 0; i < demo["events"].size(); ++i) {
    const auto& event = demo["events"][i];
    EXPECT_EQ(event["lotCodes"].size(), i < 4 ? codes[i] : i == 44 ? 2u : i == 45 ? 0u : 1u)
        << i;
    EXPECT_EQ(event["paperCredentials"].size(), i < 4 ? paper[i] : 0u) << i;
    // Default rules: codes of 24 characters in blocks of four, TANs of 16,
    // user ids "p" + four digits + check digit.
    for (const auto& code : event["lotCodes"]) EXPECT_TRUE(crcPass(1, 29, code.get<std::string>()));
    for (const auto& credential : event["paperCredentials"]) {
      EXPECT_TRUE(crcPass(1, 19, credential["tan"].get<std::string>())) << credential;
      EXPECT_TRUE(crcPass(1, 7, credential["userId"].get<std::string>())) << credential;
    }
  }
  EXPECT_FALSE(demo["admin"]["verificationCode"].get<std::string>().empty());
  EXPECT_EQ(demo["keyManagerLogins"].size(), 2u);

  DevServer again(serverOptions(true, data.path()));
  EXPECT_EQ(again.demo(), demo);
  Peer peer(again);
  ServerResponse events =
      peer.send(Map{{"Message-Type", "event-list-request"}, {"Group-Id", "verein"}});
  ASSERT_EQ(events.statusCode, 200) << describe(events);
  EXPECT_EQ(events.map().get("Events").asList().size(), 6u);

  // Names in Greek and Chinese script reach the client unchanged, and the
  // subgroup has no events at all.
  ServerResponse synod =
      peer.send(Map{{"Message-Type", "event-list-request"}, {"Group-Id", "synode"}});
  ASSERT_EQ(synod.statusCode, 200) << describe(synod);
  const auto& listed = synod.map().get("Events").asList();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].asMap().get("name").asString(), "Σύνοδος über Straßenbäume – 会议");
  ServerResponse youth =
      peer.send(Map{{"Message-Type", "event-list-request"}, {"Group-Id", "verein-jugend"}});
  ASSERT_EQ(youth.statusCode, 200) << describe(youth);
  EXPECT_TRUE(youth.map().get("Events").isNull() || youth.map().get("Events").asList().empty());
}

}  // namespace
}  // namespace vorlix::test
