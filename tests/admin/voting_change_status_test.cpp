// The question before a voting's status changes: one per status that has a
// next one, naming the voting and its new status.

#include "ui/admin/voting_change_status.h"

#include <gtest/gtest.h>

namespace vorlix {
namespace {

TEST(VotingStatusQuestion, NamesTheVotingAndItsNewStatus) {
  const struct {
    const char* status;
    const char* title;  // empty: no question
    const char* newStatus;
  } cases[] = {
      {"idle", "Abstimmung starten", "„aktiv“"},
      {"open", "Abstimmung beenden", "„beendet“"},
      {"closed", "Abstimmung auszählen", "„ausgezählt“"},
      {"finished", "", ""},
      {"", "", ""},
      {"unbekannt", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    Voting voting;
    voting.title = "Straßenfest – Haushalt 2027";
    voting.status = c.status;
    auto question = votingStatusQuestion(voting);
    ASSERT_EQ(question.has_value(), *c.title != '\0');
    if (!question) continue;
    EXPECT_EQ(question->title, c.title);
    EXPECT_NE(question->message.find("„Straßenfest – Haushalt 2027“"), std::string::npos);
    EXPECT_NE(question->message.find(c.newStatus), std::string::npos);
    EXPECT_EQ(question->okLabel, "Ja");
    EXPECT_EQ(question->cancelLabel, "Nein");
  }
}

}  // namespace
}  // namespace vorlix
