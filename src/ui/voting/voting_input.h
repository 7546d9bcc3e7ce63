#pragma once
// What the ballot screen draws for one option, by voting type: the row title,
// the embedded answer buttons, the trailing control and the vote pop-up.
// Pages only draw these descriptions; every rule lives here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlix {

class Voting;
class VotingOption;

// One value button.
struct AnswerButton {
  enum class Shape { square, round };  // square: yes/no values; round: points
  int64_t value = 0;
  Shape shape = Shape::round;
  // The button's text: "Ja", "NEIN", "ENTHALTUNG", a number, or "/" for -100.
  std::string label;
  // The colour-scale index of a round button (-100: grey).
  int colourIndex = 0;
  // Full colour; every other button of the row is drawn at half opacity.
  bool selected = false;
  // For assistive technology, e.g. "Sommerfest: 3 Widerstandspunkte".
  std::string accessibleName;
  bool operator==(const AnswerButton& other) const = default;
};

// The control at the right of an option card.
struct TrailingControl {
  enum class Kind {
    yesNoValue,   // the current value as an icon-only square button, no action
    pointsValue,  // a round button with the current value
    radio,        // single choice
    checkBox,     // multiple choice
    placeholder,  // unknown type: a 40 × 40 cyan square
  };
  Kind kind = Kind::placeholder;
  // The ballot value of the option; none while it has no entry.
  std::optional<int64_t> value;
  // "?" without an entry, "/" for an abstention, else the number.
  std::string label;
  // Pressing the round button opens the vote pop-up.
  bool opensPopup = false;
  // Radio chosen or box ticked.
  bool checked = false;
  std::string accessibleName;
};

struct OptionInput {
  std::string rowTitle;
  // 0: no row of embedded buttons.
  int embeddedRowHeight = 0;
  std::vector<AnswerButton> buttons;
  TrailingControl trailing;
};

// The vote pop-up of consensus-5 and consensus-10.
struct VotePopupLayout {
  std::string title;                   // the option's name
  std::optional<std::string> heading;  // "Widerstandspunkte" for consensus-10
  AnswerButton abstention;             // the large square "ENTHALTUNG"
  std::vector<std::vector<AnswerButton>> rows;
  // False when the pop-up keeps its natural width (one long row).
  bool stretch = true;
};

// Where the ballot screen is shown: desktop platforms always have room for
// the long button rows; mobile ones only while the window is wider than high.
struct ScreenShape {
  bool desktop = true;
  bool landscape = true;
  [[nodiscard]] bool hasSpaceForLongButtonsList() const { return desktop || landscape; }
};

// The number of entries a complete ballot of this voting holds.
int requestedVotesCount(const Voting& voting);

// "?" without a value, "/" for an abstention, else the number.
std::string valueLabel(std::optional<int64_t> value);

// The card row of one option. singleChoiceId is the option shown chosen in a
// single-choice voting.
OptionInput optionInput(const Voting& voting, const VotingOption& option,
                        const std::string& singleChoiceId, ScreenShape shape);

// The pop-up of one option; nothing for a type without one.
std::optional<VotePopupLayout> votePopupLayout(const Voting& voting, const VotingOption& option,
                                               ScreenShape shape);

}  // namespace vorlix
