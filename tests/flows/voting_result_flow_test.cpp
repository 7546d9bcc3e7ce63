// The results screen on the counted votings of the local server's demo
// event "Jahresabschluss", read as a participant without an account reads
// them: through the unsigned voting-list request.

#include <memory>
#include <string>
#include <vector>

#include "async/run_sync.h"
#include "flow_fixture.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "ui/voting_result/voting_result_controller.h"

namespace vorlix::test {
namespace {

using Figure = OptionResult::Figure;

// Checks the results screen against the counted votings of the local server's demo event
// "Jahresabschluss". SetUp builds a VotingServer from the local server's info, finds the event id
// by name in the demo data, and fills event.votings from one unsigned voting-list request, with no
// account. resultsOf then creates a VotingResultController for the first finished voting of a
// type, and named looks up one option's result. The tests compare the formatted lines, means,
// colours and tie markers with the demo figures.
class VotingResultFlow : public LocalServerFlowTest {
 public:
  VotingResultFlow() : LocalServerFlowTest(true) {}

  void SetUp() override {
    LocalServerFlowTest::SetUp();
    server = std::make_shared<VotingServer>();
    server->url = local->endpoint();
    server->name = local->info()["serverName"].get<std::string>();
    server->setPublicKeyConcat(local->info()["publicKey"].get<std::string>());
    // The event is found by name because its id comes from the demo data.
    for (const auto& entry : local->demo()["events"]) {
      if (entry["name"] == "Jahresabschluss") event.eventId = entry["id"].get<std::string>();
    }
    ASSERT_FALSE(event.eventId.empty()) << "demo event missing";
    event.name = "Jahresabschluss";
    event.serverUrl = server->url;
    // nullptr in place of an account makes this the unsigned request a participant without an
    // account sends.
    const ServerResponse response = runSync(event.sVotingListRequest(*server, nullptr));
    ASSERT_EQ(response.statusCode, 200) << response.errorMessage().value_or("");
    ASSERT_TRUE(event.applyVotingList(response));
  }

  // The results screen of the event's counted voting of this type.
  std::shared_ptr<VotingResultController> resultsOf(const std::string& type) {
    // Only finished votings count; if a type appears twice, the first match is used.
    for (const Voting& voting : event.votings) {
      if (voting.type == type && voting.status == "finished") {
        return VotingResultController::create(nullptr, server, voting, event);
      }
    }
    // The failure is recorded, but a controller on an empty Voting is still returned so callers
    // never get a null pointer.
    ADD_FAILURE() << "no counted " << type << " voting";
    return VotingResultController::create(nullptr, server, Voting(), event);
  }

  std::shared_ptr<VotingServer> server;
  VotingEvent event;
};

const OptionResult* named(const std::vector<OptionResult>& results, const std::string& name) {
  for (const auto& result : results) {
    if (result.name == name) return &result;
  }
  // Callers ASSERT on the null result, so a missing option stops the check instead of crashing it.
  ADD_FAILURE() << "no option " << name;
  return nullptr;
}

TEST_F(VotingResultFlow, RatingVotingsShowMeansTiesAndAbstentionsOnly) {
  const auto consensus = resultsOf("consensus-3");
  EXPECT_EQ(consensus->participantsLine(), "Abgegebene Stimmzettel: 11");
  EXPECT_EQ(consensus->invalidLine(), "Ungültige Stimmzettel: 0");
  const auto options = consensus->optionResults();
  ASSERT_EQ(options.size(), consensus->voting.options.size());
  ASSERT_GE(options.size(), 2u);
  const OptionResult& first = options.front();
  // Abstentions are left out of the mean: (0·4 + 1·2 + 2·2) / (4 + 2 + 2) = 6 / 8 = 0,75, written
  // with a decimal comma.
  EXPECT_EQ(first.meanText, "0,75");
  EXPECT_EQ(iconsColors(first.meanColourIndex), iconsColors(5)) << "yellow";
  // The vote count includes abstentions: 4 + 2 + 2 + 3 = 11.
  EXPECT_EQ(first.votesLine, "Stimmen: 11");
  EXPECT_EQ(first.abstentionsLine, "Enthaltungen: 3");
  EXPECT_EQ(first.chartDescription, "0: 4, 1: 2, 2: 2, ENTHALTUNG: 3");

  const auto yesNo = resultsOf("yes-no-rating")->optionResults();
  ASSERT_FALSE(yesNo.empty());
  EXPECT_EQ(yesNo.front().figure, Figure::approval);
  // Five yes against five no gives an approval value of 0.
  EXPECT_EQ(yesNo.front().approvalValue, 0) << "a tie is no approval";
  EXPECT_EQ(yesNo.front().chartDescription, "Ja: 5, NEIN: 5, ENTHALTUNG: 1");

  // The last option got abstentions only: no mean, a grey dash.
  for (const char* type : {"consensus-3", "consensus-5", "consensus-10"}) {
    SCOPED_TRACE(type);
    const auto results = resultsOf(type)->optionResults();
    ASSERT_GE(results.size(), 2u);
    // The first option must have a mean, so the kNoMean check below is not met by chance.
    EXPECT_NE(results.front().meanText, kNoMean);
    const OptionResult* last = named(results, "Beitragserhöhung");
    ASSERT_NE(last, nullptr);
    // All 11 votes on this option were abstentions, so there is no mean to show.
    EXPECT_EQ(last->meanText, kNoMean);
    EXPECT_EQ(iconsColors(last->meanColourIndex), VoteColors::kGrey);
    EXPECT_EQ(last->votesLine, "Stimmen: 11");
    EXPECT_EQ(last->abstentionsLine, "Enthaltungen: 11");
  }
}

TEST_F(VotingResultFlow, ChoiceVotingMarksBothLeadersOfATie) {
  const auto results = resultsOf("single-choice")->optionResults();
  const struct {
    const char* name;
    int64_t count;
    bool top;
  } expected[] = {{"Mira", 5, true}, {"Jonas", 5, true}, {"Lea", 1, false}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    const OptionResult* option = named(results, e.name);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->figure, Figure::count);
    EXPECT_EQ(option->count, e.count);
    EXPECT_EQ(option->topCount, e.top);
  }
}

TEST_F(VotingResultFlow, OptionWithLinkShowsTheMoreInfoLine) {
  for (const char* type : {"yes-no-rating", "consensus-5"}) {
    SCOPED_TRACE(type);
    // Kept for the test: the pointer below points into it.
    const auto results = resultsOf(type)->optionResults();
    const OptionResult* summer = named(results, "Sommerfest");
    ASSERT_NE(summer, nullptr);
    // The option's link shows up in the description as its own "Mehr Infos" line.
    EXPECT_NE(summer->description.find("\nMehr Infos: https://example.org/sommerfest"),
              std::string::npos)
        << summer->description;
  }
}

}  // namespace
}  // namespace vorlix::test
