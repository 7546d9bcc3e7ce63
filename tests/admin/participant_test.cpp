// The member record in its store form, its keys, the member store's order,
// and the deposit envelope that carries one signed, encrypted code per
// member.

#include "objects/participant.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/account.h"
#include "objects/storage/store.h"
#include "objects/voting_server.h"
#include "support/main_loop.h"
#include "ui/admin/deposit_envelope.h"
#include "ui/admin/participant_controller.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/settings.h"
#include "utils/yaml_converter.h"

namespace vorlix {
namespace {

// Joins both public keys in the form the k field holds, the Ed25519 key first, as the 44-character
// prefix case below relies on.
std::string keyText(const KeyPairEd& ed, const KeyPairX& x) {
  return MyEcCrypt::concatPublicKeys(ed.publicKey, x.publicKey);
}

TEST(Participant, RecordsReadBackAndForeignRecordsAreRefused) {
  Participant full;
  full.id = "Mitglied/7 Ärzte";
  full.p = "t00017";
  full.k = "key";
  full.lk = 42;
  full.d = true;
  // Holds only an id, so unset fields must come back unset after the round trip.
  Participant bare;
  bare.id = "1";
  for (const Participant& member : {full, bare}) {
    // Each record goes through toRecord and back, and sameRecord then compares every field.
    auto read = Participant::fromRecord(member.toRecord());
    ASSERT_TRUE(read) << member.id;
    EXPECT_TRUE(read->sameRecord(member)) << member.id;
  }
  // The id is prefixed with "ID-", and its slash, space and umlaut are kept unchanged.
  EXPECT_EQ(full.userKey(), "ID-Mitglied/7 Ärzte");
  // An unset lk is left out of the JSON, so reading it gives an empty Value.
  EXPECT_EQ(bare.toJson().get("lk"), Value());
  EXPECT_EQ(full.toJson().get("d"), Value(true));
  // The same fields as a map of numbered keys.
  auto fromMap = Participant::fromRecord(Value(Map{{"0", "9"}, {"3", int64_t{5}}}));
  ASSERT_TRUE(fromMap);
  // Key "3" fills lk, the same position a list record uses for it.
  EXPECT_EQ(fromMap->lk, 5);

  // Refused shapes are a bare text, an empty list, an empty id and a non-text id. Also refused are
  // a number in the second position, a text in position 3 where lk needs a number, and the text
  // "true" in position 4 where d needs a boolean.
  const Value refused[] = {
      Value("ID-1"),
      Value(List{}),
      Value(List{Value("")}),
      Value(List{Value(int64_t{1})}),
      Value(List{Value("1"), Value(int64_t{2})}),
      Value(List{Value("1"), Value(), Value(), Value("3")}),
      Value(List{Value("1"), Value(), Value(), Value(), Value("true")}),
  };
  for (const Value& record : refused) EXPECT_FALSE(Participant::fromRecord(record));
}

TEST(Participant, KeysAreTakenOnlyAsAPairAndGoWithAnotherParticipantId) {
  auto x = MyEcCrypt::createKeyPairX();
  auto ed = MyEcCrypt::createKeyPairEd();
  ASSERT_TRUE(x && ed);
  const std::string good = keyText(*ed, *x);
  struct Case {
    std::string k;
    bool parsed;
  };
  const Case cases[] = {
      {good, true},
      {"  " + good + "\n", true},
      {good.substr(0, 44), false},                    // the Ed25519 key alone
      {good.substr(0, 84) + "AAAA" + "AAAA", false},  // one key and a half
      {"kein Schlüssel", false},
      {"", false},
  };
  for (const auto& c : cases) {
    Participant member;
    member.id = "1";
    member.k = c.k;
    // Both keys are set, or neither; a refused text leaves publicKeyX and publicKeyEd empty.
    EXPECT_EQ(member.createPublicKeysFromConcat(), c.parsed) << c.k;
    EXPECT_EQ(member.publicKeyX.has_value(), c.parsed) << c.k;
    EXPECT_EQ(member.publicKeyEd.has_value(), c.parsed) << c.k;
    if (c.parsed) {
      // The parsed text is written back to k without its surrounding whitespace.
      EXPECT_EQ(member.k, good);
      EXPECT_EQ(member.publicKeyX, x->publicKey);
    }
  }

  Participant member;
  member.id = "1";
  member.p = "t1";
  member.k = good;
  ASSERT_TRUE(member.createPublicKeysFromConcat());
  member.setParticipantId("t1");
  EXPECT_TRUE(member.k && member.publicKeyX);
  // A different participant id clears k and both parsed keys, and stores the new id in p. Setting
  // the same id before left them in place.
  member.setParticipantId("t2");
  EXPECT_FALSE(member.k || member.publicKeyX || member.publicKeyEd);
  EXPECT_EQ(member.p, "t2");
}

TEST(ParticipantStore, MembersFollowTheStoreOrderOfTheirKeysAlsoAfterReopening) {
  test::TempDir folder;
  std::string problem;
  // Each call opens the same folder afresh without a store key, so the reopened controller sees
  // only what the first one wrote.
  auto open = [&] {
    auto controller = std::make_unique<ParticipantController>(nullptr, nullptr, nullptr);
    std::shared_ptr<Store> store = Store::open(folder.path(), "members", std::nullopt, &problem);
    EXPECT_TRUE(controller->initController(store)) << problem;
    return controller;
  };
  auto ids = [](const ParticipantController& controller) {
    std::vector<std::string> all;
    for (const auto& member : controller.participantsAll()) all.push_back(member.id);
    return all;
  };
  // Matches the byte order of the keys: "10" comes before "2", and the UTF-8 "Ä" comes after the
  // digits.
  const std::vector<std::string> expected{"1", "10", "2", "Ä"};
  {
    auto members = open();
    std::vector<Participant> batch;
    for (const char* id : {"2", "Ä", "10"}) batch.push_back(Participant{.id = id});
    ASSERT_TRUE(members->saveAll(batch));
    // Saved last yet listed first, so the order comes from the keys rather than from the order of
    // saving.
    ASSERT_TRUE(members->saveParticipant(Participant{.id = "1", .d = true}));
    EXPECT_EQ(ids(*members), expected);
    // Only member "1" has d set, so one code counts as delivered.
    EXPECT_EQ(members->codeDelivered(), 1);
    // "Ä" is deleted and saved again, and must return to its key's place rather than go to the
    // end.
    ASSERT_TRUE(members->deleteParticipant("Ä"));
    ASSERT_TRUE(members->saveParticipant(Participant{.id = "Ä"}));
  }
  auto reopened = open();
  EXPECT_EQ(ids(*reopened), expected);
  EXPECT_EQ(reopened->getParticipantByIndex(0)->d, true);
  // Index 4 is past the four members, so nothing is returned.
  EXPECT_FALSE(reopened->getParticipantByIndex(4));
}

TEST(ParticipantStore, ListsAreCutAtTheBatchSize) {
  for (size_t size : {size_t{0}, size_t{999}, size_t{1000}}) {
    std::vector<Participant> members(size);
    // Lists are cut to 999 entries; for example, 1000 gives 999, while 999 and 0 stay whole.
    EXPECT_EQ(ParticipantController::trimList(members).size(), std::min<size_t>(size, 999));
  }
}

TEST(ParticipantStore, TheKeyManagerIsTheSettingElseTheOneTheServerNames) {
  // Settings::current() is shared by all tests, so the value is saved here and put back after the
  // loop.
  const std::string saved = Settings::current().keyManagerUrl;
  struct Case {
    std::string setting;
    std::optional<std::string> named;
    std::string base;
  };
  // A named address loses its trailing "key-manager" segment, with or without a slash. A set
  // address wins and gains a trailing slash. With neither, the base is empty.
  const Case cases[] = {
      {"", "https://km.example/key-manager/", "https://km.example/"},
      {"", "https://km.example/key-manager", "https://km.example/"},
      {"https://lookup.example/v", "https://km.example/key-manager/", "https://lookup.example/v/"},
      {"", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    Settings::current().keyManagerUrl = c.setting;
    auto server = std::make_shared<VotingServer>();
    server->keyManager = c.named;
    EXPECT_EQ(ParticipantController(server, nullptr, nullptr).keyManagerBase(), c.base)
        << c.setting << " " << c.named.value_or("-");
  }
  Settings::current().keyManagerUrl = saved;
}

TEST(DepositEnvelope, CarriesOneSignedDepositPerMemberThatOnlyTheMemberDecrypts) {
  Account admin;
  admin.userId = "t00001";
  // The admin needs keys: the envelope is signed with the Ed key, and the codes are encrypted with
  // the X key.
  ASSERT_TRUE(admin.createNewKeys());
  std::vector<KeyPairX> memberKeys;
  std::vector<DepositEntry> entries;
  for (int i = 0; i < 3; ++i) {
    memberKeys.push_back(*MyEcCrypt::createKeyPairX());
    entries.push_back(
        {"t1000" + std::to_string(i), memberKeys.back().publicKey, "CODE-" + std::to_string(i)});
  }
  auto envelope = depositEnvelope(admin, "verein/3", entries);
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope->get("Message-Type"), Value("envelope"));
  const std::string content = envelope->get("Content").asString();
  // Every deposit, the last included, ends with the separator line.
  ASSERT_TRUE(content.ends_with("\n---\n"));

  std::vector<std::string> parts;
  // Splits at each "\n---\n". Because the content ends with one, find never returns npos before
  // start reaches the end.
  for (size_t start = 0; start < content.size();) {
    const size_t end = content.find("\n---\n", start);
    parts.push_back(content.substr(start, end - start));
    start = end + 5;
  }
  ASSERT_EQ(parts.size(), entries.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    // "Signature: '<sig>'" over the YAML text that follows it.
    const size_t lineEnd = parts[i].find('\n');
    // Skips the 12 characters of "Signature: '" and drops the closing quote, so it takes lineEnd -
    // 13 characters.
    const std::string signature = parts[i].substr(12, lineEnd - 13);
    const std::string yaml = parts[i].substr(lineEnd + 1);
    EXPECT_TRUE(MyEcCrypt::verifySignature(yaml, signature, *admin.publicKeyEd())) << i;
    Map deposit = YamlConverter().toMap(yaml);
    EXPECT_EQ(deposit.get("Message-Type"), Value("lot-code-deposit"));
    EXPECT_EQ(deposit.get("Participant-Id"), Value(entries[i].participantId));
    EXPECT_EQ(deposit.get("Event-Id"), Value("verein/3"));
    // The "~" key holds the code encrypted for this member, so the plain "CODE-" text must not
    // appear in it.
    const std::string code = deposit.get("Lot-Code~").asString();
    EXPECT_EQ(code.find("CODE-"), std::string::npos);
    // Decrypts with the member's own key pair and the admin's public X key.
    EXPECT_EQ(MyAesCrypt::decryptMessage(memberKeys[i], code, *admin.publicKeyX()),
              entries[i].codeText);
    if (i > 0) {
      // Another member's key gives no readable text, or another one.
      std::string other;
      // A wrong key may throw or give other text; either way, the result must not be this member's
      // code.
      try {
        other = MyAesCrypt::decryptMessage(memberKeys[0], code, *admin.publicKeyX());
      } catch (const std::exception&) {
      }
      EXPECT_NE(other, entries[i].codeText);
    }
  }

  Account keyless;
  keyless.userId = "t00002";
  // An account that never created its keys gets no envelope.
  EXPECT_FALSE(depositEnvelope(keyless, "verein/3", entries));
}

}  // namespace
}  // namespace vorlix
