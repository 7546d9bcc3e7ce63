// The wallet and its accounts: YAML round trip, modes, passwords, damaged
// texts and blobs, and the account look-ups.

#include "objects/wallet.h"

#include <gtest/gtest.h>

#include "support/vectors.h"
#include "utils/crypt/base64.h"
#include "wallet_fixture.h"

namespace vorlix::test {
namespace {

const PasswordUnits kPassword = u"\u00e4";  // "ä": the single byte 0xE4

// A wallet with one server entry holding an event account that has voted
// and an account without event or votes.
std::shared_ptr<Wallet> sampleWallet() {
  // The wallet is unlocked with kPassword, so addAccount can encrypt the keys of the two accounts
  // added below; an EXPECT here fails the calling test but still returns the wallet.
  auto wallet = makeUnlockedWallet("Anna Maria", kPassword);
  wallet->account->userId = "wallet-user";
  auto server = makeServer("https://vote.example/api", "Demo");
  auto voted = makeVotingAccount("p-1", "g1/e1");
  voted->votings = {"101", "7"};
  voted->lotCodeEnc = "AAAA:BBBB";
  auto plain = makeVotingAccount("p-2", std::nullopt);
  wallet->servers.push_back(server);
  // The voted account goes first, so index 0 below always means the account with an event, votes
  // and a lot code, and index 1 the account without them.
  EXPECT_TRUE(wallet->addAccount(*server, voted));
  EXPECT_TRUE(wallet->addAccount(*server, plain));
  return wallet;
}

TEST(Wallet, RoundTripKeepsEverythingAndKeysStayEncrypted) {
  auto original = sampleWallet();
  const std::string yaml = original->toYaml();
  // The text "p-1" must not occur anywhere in the written YAML: each server account's user id is
  // saved only in encrypted form.
  EXPECT_EQ(yaml.find("p-1"), std::string::npos) << "server user ids are written encrypted";

  // Reading gives a locked wallet: blobs, names and dates come back, but key pairs and server user
  // ids stay empty until decryptAccounts and decryptAccountsUserId run, as the checks below
  // require.
  auto read = Wallet::fromYaml(yaml);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->account->name, "Anna Maria");
  EXPECT_EQ(read->account->mode, Mode::wallet);
  EXPECT_EQ(read->account->userId, "wallet-user");
  EXPECT_EQ(read->account->dateC, original->account->dateC);
  EXPECT_EQ(read->account->dateU, original->account->dateU);
  ASSERT_EQ(read->servers.size(), 1u);
  const VotingServer& server = *read->servers[0];
  EXPECT_EQ(server.url, "https://vote.example/api");
  EXPECT_EQ(server.name, "Demo");
  EXPECT_EQ(server.community, "Verein");
  // Both the combined Base64 text and the X key are compared, so reading has to fill publicKeyX
  // from the combined key as well as keep the text.
  EXPECT_EQ(server.publicKeyConcatB64, original->servers[0]->publicKeyConcatB64);
  EXPECT_EQ(server.publicKeyX, original->servers[0]->publicKeyX);
  ASSERT_EQ(server.accounts.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const Account& before = *original->servers[0]->accounts[i];
    const Account& after = *server.accounts[i];
    EXPECT_EQ(after.eventId, before.eventId);
    EXPECT_EQ(after.votings, before.votings);
    EXPECT_EQ(after.lotCodeEnc, before.lotCodeEnc);
    EXPECT_EQ(after.dateC, before.dateC);
    EXPECT_EQ(after.dateU, before.dateU);
    EXPECT_FALSE(after.keyPairX.has_value());
    EXPECT_FALSE(after.userId.has_value());
  }
  EXPECT_FALSE(read->account->keyPairX.has_value());
  EXPECT_FALSE(read->pwdBytes.has_value());

  // Unlocking is needed before walledId is compared; the vector test shows that walledId is empty
  // while the wallet is locked.
  ASSERT_TRUE(read->decryptAccounts(kPassword));
  EXPECT_EQ(read->walledId(), original->walledId());
  // Server user ids are a separate step per server. They use the same password but are not
  // decrypted by decryptAccounts.
  ASSERT_TRUE(read->servers[0]->decryptAccountsUserId(kPassword));
  for (size_t i = 0; i < 2; ++i) {
    const Account& before = *original->servers[0]->accounts[i];
    const Account& after = *server.accounts[i];
    EXPECT_EQ(after.userId, before.userId);
    // Equal combined public keys show that the decrypted private keys are those of the original
    // accounts.
    EXPECT_EQ(after.publicKeysConcat(), before.publicKeysConcat());
  }
  // The wallet is now unlocked with user ids decrypted, yet writing it must give exactly the first
  // text. Unlocking must therefore not change any saved blob.
  EXPECT_EQ(read->toYaml(), yaml) << "written again unchanged";
}

TEST(Wallet, OptionalAccountLinesAreLeftOut) {
  const std::string yaml = sampleWallet()->toYaml();
  // One EVENT_ID and one VOTINGS line: only the account that has them.
  auto count = [&](const std::string& needle) {
    // Searching again from at + 1 finds every start of the needle, so each line that holds it
    // counts once.
    size_t n = 0;
    for (auto at = yaml.find(needle); at != std::string::npos; at = yaml.find(needle, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("EVENT_ID:"), 1u);
  EXPECT_EQ(count("VOTINGS:"), 1u);
  // USER_ID~ and LOT_CODE~ each occur twice, one line per account, while EVENT_ID and VOTINGS are
  // written only for the voted account.
  EXPECT_EQ(count("USER_ID~:"), 2u);
  EXPECT_EQ(count("LOT_CODE~:"), 2u);
  // The quotes keep "101" a text when the file is read back, rather than a YAML number.
  EXPECT_NE(yaml.find("    - \"101\"\n"), std::string::npos) << "voting ids stay texts";
}

TEST(Wallet, PasswordIsTakenAsOneBytePerCodeUnit) {
  auto wallet = Wallet::fromYaml(sampleWallet()->toYaml());
  ASSERT_NE(wallet, nullptr);
  // The UTF-8 bytes of "ä" taken as two characters are another password.
  EXPECT_FALSE(wallet->decryptAccounts(u"\u00c3\u00a4"));
  // Each failed attempt leaves the wallet locked: pwdBytes stays empty, as checked on the next
  // line.
  EXPECT_FALSE(wallet->decryptAccounts(u"a"));
  EXPECT_FALSE(wallet->pwdBytes.has_value());
  // A character above U+00FF counts with its low byte only.
  EXPECT_TRUE(wallet->decryptAccounts(u"\u01e4"));
  // Unlocking an already unlocked wallet again with the right password also succeeds.
  EXPECT_TRUE(wallet->decryptAccounts(kPassword));
  EXPECT_TRUE(wallet->account->keyPairX.has_value());
}

TEST(Wallet, TextsWithoutWalletAccountAreNoWallet) {
  const std::string cases[] = {
      "",
      "not: [closed",
      "SERVER:\n  - URL: https://vote.example\n    NAME: x\n",
      "WALLET: text\nSERVER:\n",
      "WALLET:\nSERVER:\n",
      "- a\n- b\n",
      "WALLET:\n  NAME: x\n  DATE_U: yesterday\n",
  };
  // Each case lacks a usable WALLET map, or has a wallet date that is not a date. Unlike an
  // account with a bad date, which is kept unread, such a wallet is rejected as a whole.
  for (const auto& text : cases) EXPECT_EQ(Wallet::fromYaml(text), nullptr) << text;
}

// Only the exact text Mode.wallet gives Mode::wallet. A bare word, another case, an empty value or
// a missing MODE line all fall back to Mode::voting.
TEST(Wallet, ModeIsWalletOnlyForItsExactText) {
  const struct {
    const char* line;
    Mode mode;
  } cases[] = {
      {"  MODE: Mode.wallet\n", Mode::wallet},
      {"  MODE: Mode.voting\n", Mode::voting},
      {"  MODE: wallet\n", Mode::voting},
      {"  MODE: Mode.Wallet\n", Mode::voting},
      {"  MODE:\n", Mode::voting},
      {"", Mode::voting},
  };
  for (const auto& c : cases) {
    // NAME alone under WALLET is enough for a wallet to be read, so only the MODE line varies
    // between the cases.
    auto wallet = Wallet::fromYaml(std::string("WALLET:\n  NAME: x\n") + c.line);
    ASSERT_NE(wallet, nullptr) << c.line;
    EXPECT_EQ(wallet->account->mode, c.mode) << c.line;
  }
}

// An empty list item and a plain text are dropped from SERVER, and the empty item is dropped from
// ACCOUNTS, while the map items beside them are read.
TEST(Wallet, ServerItemsThatAreNoMapsAreSkipped) {
  auto wallet = Wallet::fromYaml(
      "WALLET:\n  NAME: x\nSERVER:\n  -\n  - text\n  - URL: https://a.example\n"
      "    ACCOUNTS:\n      -\n      - USER_ID: old-plain-id\n        EVENT_ID: 17\n");
  ASSERT_NE(wallet, nullptr);
  ASSERT_EQ(wallet->servers.size(), 1u);
  ASSERT_EQ(wallet->servers[0]->accounts.size(), 1u);
  // A plain user id of older files is taken; numbers are read as their text.
  EXPECT_EQ(wallet->servers[0]->accounts[0]->userId, "old-plain-id");
  EXPECT_EQ(wallet->servers[0]->accounts[0]->eventId, "17");
}

// The two blank texts and the empty item are dropped, so only "101" is read. Writing that and
// reading it again must give the same text, so the form stays stable after the first save.
TEST(Wallet, BlankVotingIdsAreNotReadSoSavingKeepsTheText) {
  auto wallet = Wallet::fromYaml(
      "WALLET:\n  NAME: x\nSERVER:\n  - URL: https://a.example\n    ACCOUNTS:\n"
      "      - EVENT_ID: g1/e1\n        VOTINGS:\n          - \"  \"\n          - \"\\n\"\n"
      "          -\n          - \"101\"\n");
  ASSERT_NE(wallet, nullptr);
  ASSERT_EQ(wallet->servers.size(), 1u);
  ASSERT_EQ(wallet->servers[0]->accounts.size(), 1u);
  EXPECT_EQ(wallet->servers[0]->accounts[0]->votings, std::vector<std::string>{"101"});
  const std::string saved = wallet->toYaml();
  auto again = Wallet::fromYaml(saved);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->toYaml(), saved);
}

TEST(Wallet, DamagedKeyBlobsGiveFalseNeverACrash) {
  auto original = sampleWallet();
  const std::string good = *original->account->privateKeyXB64Enc;
  std::string withMacChanged = good;
  // Base64 character 40 carries bits of byte 30 of the blob. Swapping between 'A' and 'B' changes
  // one bit there, leaving length and encoding valid.
  withMacChanged[40] = withMacChanged[40] == 'A' ? 'B' : 'A';
  const std::string damaged[] = {
      "",                             // empty
      "not base64!",                  // not Base64
      good.substr(0, 40),             // too short for nonce and MAC
      base64Encode(Bytes(48, 0x41)),  // nonce and MAC, but no ciphertext
      base64Encode(Bytes(50, 0x41)),  // ciphertext not whole blocks
      withMacChanged,                 // MAC mismatch
  };
  for (const auto& blob : damaged) {
    // Each blob gets a newly read wallet, so no unlock from an earlier round carries over.
    auto wallet = Wallet::fromYaml(original->toYaml());
    ASSERT_NE(wallet, nullptr);
    // Only the wallet account's own X blob is damaged. Then decryptAccounts fails as a whole and
    // the wallet stays locked.
    wallet->account->privateKeyXB64Enc = blob;
    EXPECT_FALSE(wallet->decryptAccounts(kPassword)) << blob;
    EXPECT_FALSE(wallet->pwdBytes.has_value());

    // A damaged server account leaves the others and the wallet usable.
    wallet = Wallet::fromYaml(original->toYaml());
    Account& event = *wallet->servers[0]->accounts[0];
    event.privateKeyEdB64Enc = blob;
    // A damaged server account does not stop the wallet from unlocking.
    ASSERT_TRUE(wallet->decryptAccounts(kPassword)) << blob;
    // The X pair stays empty too, although its blob is intact, so an account gets both pairs or
    // neither.
    EXPECT_FALSE(event.keyPairX.has_value());
    EXPECT_FALSE(event.keyPairEd.has_value());
    EXPECT_TRUE(event.isValidAccount()) << "both blobs are still there";
    // The second server account is still unlocked normally.
    EXPECT_TRUE(wallet->servers[0]->accounts[1]->keyPairEd.has_value());
  }
}

TEST(Wallet, AccountForEventTakesOnlyVotingAccountsWithUserId) {
  auto wallet = makeUnlockedWallet("w", kPassword);
  auto server = makeServer("https://vote.example", "Demo");
  auto walletMode = makeVotingAccount("w-1", "e1");
  walletMode->mode = Mode::wallet;
  auto noUser = makeVotingAccount(std::nullopt, "e1");
  auto other = makeVotingAccount("p-9", "e2");
  auto match = makeVotingAccount("p-1", "e1");
  server->accounts = {walletMode, noUser, other, match};
  wallet->servers.push_back(server);

  // walletMode and noUser also have event e1 and come first, yet only match is returned. A
  // wallet-mode account or one without a user id is never chosen.
  EXPECT_EQ(wallet->accountForEvent(*server, "e1"), match);
  EXPECT_EQ(wallet->accountForEvent(*server, "e3"), nullptr);
  // The server's own look-up does not ask for a user id.
  EXPECT_EQ(server->getVotingAccountForEvent("e1"), noUser);
}

// Combined public keys of a freshly made server identity.
std::string otherServerKeys() {
  Account keys;
  EXPECT_TRUE(keys.createNewKeys());
  // The result has the same form as a server's combined key: 88 characters, as the Account test
  // below checks for fresh keys.
  return keys.publicKeysConcat();
}

TEST(VotingServer, TwoAddressesAreOneServerOnlyWhenTheKeysSaySo) {
  const std::string otherKeys = otherServerKeys();
  const struct {
    const char* name;
    std::string url;
    std::string serverName;
    bool withKeys;  // the fixed keys of makeServer; otherwise none or otherKeys
    bool otherKeys;
    bool same;
  } cases[] = {
      {"same address and name", "https://vote.example/api", "Demo", false, false, true},
      {"default port, trailing slash, upper-case host", "HTTPS://Vote.Example:443/api/", "Demo",
       false, false, true},
      {"another port, no keys known", "https://vote.example:8443/api", "Demo", false, false, false},
      {"another path, no keys known", "https://vote.example/other", "Demo", false, false, false},
      {"another scheme", "http://vote.example/api", "Demo", false, false, false},
      {"another port, other keys", "https://vote.example:8443/api", "Demo", false, true, false},
      {"another port, same keys", "https://vote.example:8443/api", "Demo", true, false, true},
      {"another host and path, same keys", "https://127.0.0.1:9/x", "Demo", true, false, true},
      {"same keys under another name", "https://vote.example:8443/api", "Neu", true, false, false},
      {"same address and name, keys renewed", "https://vote.example/api", "Demo", false, true,
       true},
  };
  // The stored entry keeps makeServer's fixed keys in every case. The other entry has those keys,
  // no keys, or otherKeys, depending on withKeys and otherKeys.
  const auto stored = makeServer("https://vote.example/api", "Demo");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto other = makeServer(c.url, c.serverName);
    if (!c.withKeys) other->publicKeyConcatB64.reset();
    if (c.otherKeys) other->setPublicKeyConcat(otherKeys);
    // Read from the table: a matching address and name make one server even with renewed keys.
    // Address matching ignores scheme and host case, the default port and a trailing slash.
    // Otherwise only the same keys under the same name make one server.
    EXPECT_EQ(stored->sameServerAs(*other), c.same);
    // Asking both ways round must give the same answer.
    EXPECT_EQ(other->sameServerAs(*stored), c.same);
    // The id hash ignores keys. For example, "another port, same keys" is the same server but has
    // a different hash.
    EXPECT_EQ(
        stored->idHashCode() == other->idHashCode(),
        serverAddressKey(c.url) == serverAddressKey(stored->url) && c.serverName == stored->name)
        << "the hash follows address and name only";
  }
}

TEST(Wallet, ServersAreAddedOnceAndFoundAtTheirAddressFirst) {
  auto wallet = makeUnlockedWallet("w", kPassword);
  // dateU is cleared first, so the next check shows that a successful addServer sets it.
  wallet->account->dateU.reset();
  auto first = makeServer("https://vote.example:1/api", "Demo");
  EXPECT_TRUE(wallet->addServer(first));
  EXPECT_TRUE(wallet->account->dateU.has_value());
  EXPECT_FALSE(wallet->addServer(first));
  // Port 2 with makeServer's fixed keys counts as the same server as first, so it is refused.
  EXPECT_FALSE(wallet->addServer(makeServer("https://vote.example:2/api", "Demo")))
      << "another address with the same keys";
  auto second = makeServer("https://vote.example:2/api", "Demo");
  second->setPublicKeyConcat(otherServerKeys());
  EXPECT_TRUE(wallet->addServer(second)) << "another port with other keys is another server";
  // Same address and keys as first but another name is a distinct server, as in the sameServerAs
  // table.
  EXPECT_TRUE(wallet->addServer(makeServer("https://vote.example:1/api", "Zweiter")));
  EXPECT_EQ(wallet->servers.size(), 3u);

  // The second port now answers with the first one's keys: the entry at
  // that address is the one meant.
  EXPECT_EQ(wallet->findServer(*makeServer("https://vote.example:2/api", "Demo")), second);
  // No entry is at port 3, so the key match finds first. "Zweiter" has the same keys, but its
  // other name rules it out.
  EXPECT_EQ(wallet->findServer(*makeServer("https://vote.example:3/api", "Demo")), first);
  auto stranger = makeServer("https://vote.example:3/api", "Demo");
  stranger->publicKeyConcatB64.reset();
  // With no keys and no entry at its address, nothing is found.
  EXPECT_EQ(wallet->findServer(*stranger), nullptr);

  // The trailing slash does not change the hash, so the entry at port 1 is found.
  EXPECT_EQ(
      wallet->getServerByIdHash(makeServer("https://vote.example:1/api/", "Demo")->idHashCode()),
      first);
  // Without port 1 the address, and so the hash, differs. This look-up has no key fallback, so
  // nothing is found.
  EXPECT_EQ(wallet->getServerByIdHash(makeServer("https://vote.example/api", "Demo")->idHashCode()),
            nullptr);
}

TEST(Wallet, AddAccountNeedsUnlockedWalletAndKnownServer) {
  auto wallet = makeUnlockedWallet("w", kPassword);
  auto server = makeServer("https://vote.example", "Demo");
  wallet->servers.push_back(server);
  auto account = makeVotingAccount("p-1", "e1");

  // A copy with another key text is not a server of this wallet, so the account is refused.
  VotingServer stranger = *server;
  stranger.publicKeyConcatB64 = "other";
  EXPECT_FALSE(wallet->addAccount(stranger, account));
  ASSERT_TRUE(wallet->addAccount(*server, account));
  // Adding an account fills its encrypted private key blob.
  EXPECT_TRUE(account->privateKeyXB64Enc.has_value());
  // Adding the same account again still succeeds but does not list it a second time.
  EXPECT_TRUE(wallet->addAccount(*server, account));
  EXPECT_EQ(server->accounts.size(), 1u) << "the same account is not listed twice";

  // Clearing pwdBytes locks the wallet, and from then on addAccount refuses.
  wallet->pwdBytes.reset();
  EXPECT_FALSE(wallet->addAccount(*server, makeVotingAccount("p-2", "e2")));
  EXPECT_EQ(server->accounts.size(), 1u);
}

TEST(Account, TitleAndVotes) {
  Account account;
  // title prefers name, then userId, and gives an empty text when neither is set.
  EXPECT_EQ(account.title(), "");
  account.userId = "p-1";
  EXPECT_EQ(account.title(), "p-1");
  account.name = "Anna";
  EXPECT_EQ(account.title(), "Anna");

  EXPECT_FALSE(account.isVoted("5"));
  account.saveVoted("5");
  // Saving a vote twice keeps one entry, and saving sets dateU.
  account.saveVoted("5");
  EXPECT_TRUE(account.isVoted("5"));
  EXPECT_EQ(account.votings.size(), 1u);
  EXPECT_TRUE(account.dateU.has_value());
}

TEST(Account, ValidWithBothPairsOrBothBlobs) {
  Account account;
  // Validity needs both X and Ed: one blob alone is not enough, both blobs are enough, and fresh
  // key pairs are enough.
  EXPECT_FALSE(account.isValidAccount());
  account.privateKeyXB64Enc = "x";
  EXPECT_FALSE(account.isValidAccount());
  account.privateKeyEdB64Enc = "e";
  EXPECT_TRUE(account.isValidAccount());
  Account fresh;
  ASSERT_TRUE(fresh.createNewKeys());
  EXPECT_TRUE(fresh.isValidAccount());
  EXPECT_EQ(fresh.publicKeysConcat().size(), 88u);
  EXPECT_EQ(fresh.walledId().size(), 32u);
}

TEST(Account, ServerMessagesRoundTripWithTheServerKeys) {
  auto keys = loadVector("keys.json")["server"];
  // The server pair is derived from the seed of the same "server" identity whose combined key
  // makeServer puts in the entry.
  KeyPairX serverPair = MyEcCrypt::createKeyPairXFromSeed(hexBytes(keys["x25519_seed_hex"]));
  auto server = makeServer("https://vote.example", "Demo");
  auto account = makeVotingAccount("p-1", std::nullopt);

  auto encrypted = account->encryptServerMessage("geheim", *server);
  ASSERT_TRUE(encrypted.has_value());
  // A message sealed for the entry's key opens with the server pair and the account's public X
  // key.
  EXPECT_EQ(MyAesCrypt::decryptMessage(serverPair, *encrypted, *account->publicKeyX()), "geheim");

  std::string fromServer =
      MyAesCrypt::encryptMessage(serverPair, "antwort", *account->publicKeyX());
  // A line break inserted into the server's text still decrypts, so line breaks in the text are
  // tolerated.
  fromServer.insert(10, "\n");
  EXPECT_EQ(account->decryptServerMessage(fromServer, *server), "antwort");
  // A text that is not a sealed message gives no result instead of an error value.
  EXPECT_FALSE(account->decryptServerMessage("kaputt", *server).has_value());

  VotingServer unknown;
  // A server entry without keys gives nothing to encrypt with, so no message is made.
  EXPECT_FALSE(account->encryptServerMessage("x", unknown).has_value());
}

TEST(Account, LotContentCredentialStaysText) {
  auto keys = loadVector("keys.json")["server"];
  KeyPairX serverPair = MyEcCrypt::createKeyPairXFromSeed(hexBytes(keys["x25519_seed_hex"]));
  auto server = makeServer("https://vote.example", "Demo");
  auto account = makeVotingAccount("tmp", std::nullopt);
  auto seal = [&](const std::string& text) {
    return MyAesCrypt::encryptMessage(serverPair, text, *account->publicKeyX());
  };

  Credential digits = account->decryptCredentialFromLotContent(
      *server, seal("participant_id: 42\ncredential: 007\n"));
  EXPECT_EQ(digits.participantId, "42");
  EXPECT_EQ(digits.credential, "007");
  EXPECT_FALSE(digits.error.has_value());

  Credential empty = account->decryptCredentialFromLotContent(*server, seal("  "));
  // Blank content gives no participant, no credential and no error.
  EXPECT_FALSE(empty.participantId || empty.credential || empty.error);

  // A text that is not a sealed message sets error and leaves the credential empty.
  Credential broken = account->decryptCredentialFromLotContent(*server, "no:valid");
  EXPECT_TRUE(broken.error.has_value());
  EXPECT_FALSE(broken.credential.has_value());
}

}  // namespace
}  // namespace vorlix::test
