// Whatever reads as a wallet is written so that it reads again with every
// server and account, and writing that again gives the same text: saving
// never changes a wallet by itself. The cases are entries whose form as read
// differs from the form the writer can give them.

#include <gtest/gtest.h>

#include <string>

#include "objects/wallet.h"

namespace vorlix {
namespace {

constexpr const char* kHead =
    "WALLET:\n"
    "  PRIVATE_KEY_X_ENC: AQEB\n"
    "  NAME: Anna\n"
    "  MODE: Mode.wallet\n"
    "SERVER:\n"
    "  - URL: https://127.0.0.1:8443/vorlix\n"
    "    NAME: Demo-Server\n"
    "    ACCOUNTS:\n";

struct SavedFormCase {
  const char* name;
  std::string text;
  size_t accounts;  // readable accounts of the first server
  size_t unread;    // accounts kept as they were read
};

struct Shape {
  size_t servers = 0;
  size_t accounts = 0;
  size_t unread = 0;
};

Shape shapeOf(const Wallet& wallet) {
  Shape shape{wallet.servers.size()};
  for (const auto& server : wallet.servers) {
    shape.accounts += server->accounts.size();
    shape.unread += server->unreadAccounts.size();
  }
  return shape;
}

TEST(WalletSavedForm, ReadsAgainAsWrittenAndWritesTheSameText) {
  const SavedFormCase cases[] = {
      // Found by fuzzing: a date that is a tag with nothing after it (an empty
      // text, which the writer puts out as no date), then an entry that is a
      // text rather than a map.
      {"date that is an empty tagged value, then a malformed entry",
       std::string(kHead) + "      - USER_ID~: AwMDAwMDAwMDAwMDAwMDA6MFF7HllP18PWATRElbzQH2h\n"
                            "        DATE_C: 2024-03-05T15:00:00.000\n"
                            "        DATE_U:      !VNTS:\n"
                            "      - USEI_ AwMDA\"\n"
                            "          - \"102\"\n",
       1, 0},
      {"date that is an empty list", std::string(kHead) + "      - DATE_U: []\n", 1, 0},
      {"date that is an empty map", std::string(kHead) + "      - DATE_U: {}\n", 1, 0},
      {"date that is the quoted text null", std::string(kHead) + "      - DATE_U: \"null\"\n", 1,
       0},
      {"date that is not a number stays unread", std::string(kHead) + "      - DATE_C: .nan\n", 0,
       1},
      {"date that a zone moves before the year 0",
       std::string(kHead) + "      - DATE_C: 0000-01-01T00:00:00+14:00\n", 0, 1},
      {"date that a zone moves past the year 9999",
       std::string(kHead) + "      - DATE_C: 9999-12-31T23:00:00-14:00\n", 0, 1},
      {"unread entry with keys that cannot stand plain",
       std::string(kHead) + "      - DATE_U: kein Datum\n"
                            "        \"a: b\": 1\n"
                            "        \"\": leer\n"
                            "        \"null\": n\n"
                            "        \"#k\": k\n"
                            "        \"- l\": l\n"
                            "        \" v\": v\n"
                            "        \"z\\nz\": z\n"
                            "        007: sieben\n",
       0, 1},
      {"names that are the quoted text null",
       "WALLET:\n  NAME: \"null\"\n  MODE: Mode.wallet\nSERVER:\n"
       "  - URL: \"null\"\n    NAME: 'null'\n    PUBLIC_KEY_CONCAT_B64: \"null\"\n"
       "    ACCOUNTS:\n      - EVENT_ID: \"null\"\n        VOTINGS:\n          - \"null\"\n"
       "          - \"7\"\n",
       1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto wallet = Wallet::fromYaml(c.text);
    if (!wallet) {
      ADD_FAILURE() << "not read as a wallet";
      continue;
    }
    const Shape read = shapeOf(*wallet);
    EXPECT_EQ(read.servers, 1u);
    EXPECT_EQ(read.accounts, c.accounts);
    EXPECT_EQ(read.unread, c.unread);

    const std::string written = wallet->toYaml();
    auto again = Wallet::fromYaml(written);
    if (!again) {
      ADD_FAILURE() << "the written form is no wallet:\n" << written;
      continue;
    }
    const Shape reread = shapeOf(*again);
    EXPECT_EQ(reread.servers, read.servers) << written;
    EXPECT_EQ(reread.accounts, read.accounts) << written;
    EXPECT_EQ(reread.unread, read.unread) << written;
    EXPECT_EQ(again->toYaml(), written);
  }
}

}  // namespace
}  // namespace vorlix
