// Voting-list answers the local server never gives, from a small peer that
// plays the voting server: a list that cannot be read after one that could.

#include <string>

#include "async/run_sync.h"
#include "exchange/http_controller.h"
#include "flow_fixture.h"
#include "objects/voting_server.h"
#include "support/tls_test_server.h"
#include "support/vectors.h"
#include "ui/voting/voting_list_controller.h"
#include "utils/crypt/my_ec_crypt.h"
#include "utils/yaml_converter.h"

namespace vorlix::test {
namespace {

// Two votings, one open and one counted; `voteKey` names the counted value.
std::string votingList(const std::string& voteKey) {
  // Runs a voting-list controller against a TLS peer that plays the voting server and answers
  // every list request with the YAML in the public field `answer`, wrapped with a fixed server
  // identity. SetUp points the settings at the peer's CA and builds the server and event, and
  // TearDown restores the CA file. The test asks three times: a readable list, then one whose vote
  // key is not an integer, then a readable one again, checking that a failed read clears the
  // earlier rows and that a later refresh recovers.
  return "Message-Type: voting-list-response\n"
         "Votings:\n"
         "  - id: 1b4e28ba-2fa1-11d2-883f-0016d3cca427\n"
         "    title: Wahl des Vorstands – Größe\n"
         "    status: open\n"
         "    type: single-choice\n"
         "  - id: 6fa459ea-ee8a-3ca4-894e-db77e160355e\n"
         "    title: 会议 Haushalt\n"
         "    status: finished\n"
         "    type: yes-no-rating\n"
         "    voting_result:\n"
         "      participants: 3\n"
         "      options:\n"
         "        \"0\":\n"
         "          \"" +
         voteKey + "\": 3\n";
}

class VotingListFakeServer : public FlowTest {
 public:
  // The handler captures this, so it can read `answer` and _identity at request time rather than
  // at construction.
  VotingListFakeServer() : _tls([this](const TestRequest& r) { return handle(r); }) {
    // The server key pairs come from fixed seeds, so each run produces the same identity.
    auto keys = loadVector("keys.json")["server"];
    _identity.keyPairX = MyEcCrypt::createKeyPairXFromSeed(hexBytes(keys["x25519_seed_hex"]));
    _identity.keyPairEd = MyEcCrypt::createKeyPairEdFromSeed(hexBytes(keys["ed25519_seed_hex"]));
  }

  void SetUp() override {
    FlowTest::SetUp();
    // The CA file is saved so TearDown can put it back and later tests do not trust the test CA.
    _savedCa = Settings::current().caFile;
    Settings::current().caFile = _tls.caFile();
    server = makeServer(_tls.url("/vorlix"), "Fake");
    event.eventId = "verein/3f2504e0-4f89-11d3-9a0c-0305e82c3301";
    event.name = "Versammlung";
  }
  void TearDown() override {
    Settings::current().caFile = _savedCa;
    FlowTest::TearDown();
  }

  std::string answer;
  std::shared_ptr<VotingServer> server;
  VotingEvent event;

 private:
  TestResponse handle(const TestRequest& request) {
    TestResponse response;
    // Any request other than a voting-list request gets 404 and no body.
    if (request.body.find("voting-list-request") == std::string::npos) {
      response.status = 404;
      return response;
    }
    // The answer is read again on each request, so changing `answer` between refreshes changes
    // what the next one gets.
    response.body = HttpController().createServerRequest(_identity, YamlConverter().toMap(answer));
    return response;
  }

  TlsTestServer _tls;
  Account _identity;
  std::string _savedCa;
};

TEST_F(VotingListFakeServer, AnUnreadableListShowsNoEarlierVotingsAndCanBeAskedAgain) {
  auto list = VotingListController::create(nullptr, server, event);
  answer = votingList("1");
  runSync(list->refreshList());
  ASSERT_FALSE(list->response.hasError()) << *list->response.errorMessage();
  ASSERT_EQ(list->activeVotings.size(), 1u);
  ASSERT_EQ(list->endedVotings.size(), 1u);
  EXPECT_EQ(list->activeVotings[0]->title, "Wahl des Vorstands – Größe");

  // A vote key that is not an integer: the answer cannot be read.
  answer = votingList("ja");
  runSync(list->refreshList());
  ASSERT_TRUE(list->response.hasError());
  EXPECT_NE(list->response.errorMessage()->find("is not an integer"), std::string::npos)
      << *list->response.errorMessage();
  // A failed read must not leave the rows of the earlier answer on screen.
  EXPECT_TRUE(list->activeVotings.empty()) << "no rows from the earlier answer";
  EXPECT_TRUE(list->endedVotings.empty());
  ASSERT_TRUE(list->loadFailure.has_value());
  // The shown failure is kLoadFailed followed by ": " and the detail.
  EXPECT_TRUE(list->loadFailure->starts_with(std::string(VotingListController::kLoadFailed) + ": "))
      << *list->loadFailure;
  // While a failure is shown, the card for an empty list must not appear too.
  EXPECT_FALSE(list->showsEmptyCard());

  // "Erneut versuchen" once the server answers properly again.
  answer = votingList("1");
  // The same controller recovers: a good answer clears the failure and fills both lists again.
  runSync(list->refreshList());
  EXPECT_FALSE(list->response.hasError());
  EXPECT_FALSE(list->loadFailure.has_value());
  EXPECT_EQ(list->activeVotings.size(), 1u);
  EXPECT_EQ(list->endedVotings.size(), 1u);
}

}  // namespace
}  // namespace vorlix::test
