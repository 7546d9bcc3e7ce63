/*
 * Turns a voting record and one option into descriptions the ballot page draws.
 * `requestedVotesCount` gives the size of a complete ballot by type; `optionInput` builds the row
 * title, the embedded answer buttons and the trailing control; `votePopupLayout` builds the pop-up
 * of consensus-5 and consensus-10. The card builders read the option's current value through
 * `ballotValue` and mark a button selected when its value matches, while `spokenValue` spells
 * values out for accessible names. The screen shape decides whether consensus-10 gets its eleven
 * buttons in the card and how its pop-up is arranged.
 */
#include "ui/voting/voting_input.h"

#include <algorithm>

#include "objects/vote.h"
#include "objects/voting.h"
#include "objects/voting_option.h"
#include "objects/voting_type.h"

namespace vorlix {
namespace {

constexpr const char* kPointsTitle = "Deine Widerstand-Punkte";
constexpr const char* kChoiceTitle = "Deine Auswahl";
constexpr const char* kApprovalTitle = "Deine Zustimmung";

// A voting without a type matches none of the type branches below.
std::string typeOf(const Voting& voting) { return voting.type.value_or(""); }

std::optional<int64_t> ballotValue(const Voting& voting, const VotingOption& option) {
  const Vote* vote = voting.vote(option.id);
  return vote ? std::optional<int64_t>(vote->value) : std::nullopt;
}

// For example, value 3 with label "3" gives "3 Widerstandspunkte" and value 1 the singular; a
// label that differs from the number, such as "Ja" for 1, is returned as it is. An abstention is
// always "Enthaltung", whatever its label.
std::string spokenValue(int64_t value, const std::string& label) {
  if (value == Vote::kAbstention) return "Enthaltung";
  if (label != std::to_string(value)) return label;  // a named value: "Ja", "NEIN"
  return label + (value == 1 ? " Widerstandspunkt" : " Widerstandspunkte");
}

AnswerButton button(const VotingOption& option, int64_t value, AnswerButton::Shape shape,
                    std::string label, int colourIndex, std::optional<int64_t> current) {
  AnswerButton b;
  b.value = value;
  b.shape = shape;
  b.label = std::move(label);
  b.colourIndex = colourIndex;
  // Selected only when the ballot holds exactly this value; no entry selects no button.
  b.selected = current && *current == value;
  b.accessibleName = option.name + ": " + spokenValue(value, b.label);
  return b;
}

AnswerButton points(const VotingOption& option, int64_t value, int colourIndex,
                    std::optional<int64_t> current) {
  return button(option, value, AnswerButton::Shape::round, valueLabel(value), colourIndex, current);
}

// Round buttons for the values, each with its colour index, then the
// abstention in grey.
std::vector<AnswerButton> pointsRow(const VotingOption& option, const std::vector<int>& colours,
                                    std::optional<int64_t> current) {
  std::vector<AnswerButton> row;
  // The value is the index and the list gives the colours: {0, 5, 10} makes buttons of values 0, 1
  // and 2 with colour indices 0, 5 and 10.
  for (size_t value = 0; value < colours.size(); ++value)
    row.push_back(points(option, static_cast<int64_t>(value), colours[value], current));
  // The abstention always comes last, with colour index -100.
  row.push_back(points(option, Vote::kAbstention, -100, current));
  return row;
}

}  // namespace

int requestedVotesCount(const Voting& voting) {
  const std::string type = typeOf(voting);
  const int options = static_cast<int>(voting.options.size());
  // Consensus and yes-no types need one entry per option.
  if (VotingType::isConsensus(type) || type == "yes-no-rating") return options;
  if (type == "single-choice") return 1;
  if (VotingType::isMultipleChoice(type)) {
    const int limit = VotingType::getMultipleChoiceCountFromType(type);
    // A negative limit needs no entry; a limit above 900 stands for every option. For example,
    // limit 3 gives 3, and limit 999 with 7 options gives 7.
    if (limit < 0) return 0;
    return limit > 900 ? options : limit;
  }
  return 0;
}

std::string valueLabel(std::optional<int64_t> value) {
  if (!value) return "?";
  if (*value == Vote::kAbstention) return "/";
  return std::to_string(*value);
}

OptionInput optionInput(const Voting& voting, const VotingOption& option,
                        const std::string& singleChoiceId, ScreenShape shape) {
  using Kind = TrailingControl::Kind;
  const std::string type = typeOf(voting);
  const std::optional<int64_t> current = ballotValue(voting, option);
  OptionInput input;
  // Value and label are set before the type branches, so every type shows the same "?", "/" or
  // number.
  input.trailing.value = current;
  input.trailing.label = valueLabel(current);

  if (type == "yes-no-rating") {
    using S = AnswerButton::Shape;
    input.rowTitle = kApprovalTitle;
    input.embeddedRowHeight = 50;
    input.buttons = {button(option, 1, S::square, "Ja", 0, current),
                     button(option, 0, S::square, "NEIN", 0, current),
                     button(option, Vote::kAbstention, S::square, "ENTHALTUNG", 0, current)};
    input.trailing.kind = Kind::yesNoValue;
    // The answer in words, as the buttons name it.
    input.trailing.accessibleName =
        option.name + ": Deine Zustimmung " +
        (current ? spokenValue(*current, *current == 1 ? "Ja" : *current == 0 ? "NEIN" : "")
                 : input.trailing.label);
    return input;
  }
  if (type == "consensus-3" || type == "consensus-5" || type == "consensus-10") {
    input.rowTitle = kPointsTitle;
    input.trailing.kind = Kind::pointsValue;
    // Consensus-3 has all its buttons in the card and no pop-up.
    input.trailing.opensPopup = type != "consensus-3";
    input.trailing.accessibleName = option.name + ": Widerstandspunkte " + input.trailing.label +
                                    (input.trailing.opensPopup ? ", Auswahl öffnen" : "");
    if (type == "consensus-3") {
      input.buttons = pointsRow(option, {0, 5, 10}, current);
    } else if (type == "consensus-5") {
      input.buttons = pointsRow(option, {0, 2, 4, 7, 10}, current);
    } else if (shape.hasSpaceForLongButtonsList()) {
      input.buttons = pointsRow(option, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, current);
    }
    input.embeddedRowHeight = input.buttons.empty() ? 0 : 60;
    return input;
  }

  input.rowTitle = kChoiceTitle;
  const int requested = requestedVotesCount(voting);
  // For example, a multiple-choice limit of 2 with 5 options titles the row with "(max: 2)", and
  // single-choice with 3 options with "(max: 1)"; with no fewer requested entries than options
  // there is no suffix.
  if (requested < static_cast<int>(voting.options.size()))
    input.rowTitle += " (max: " + std::to_string(requested) + ")";
  input.trailing.accessibleName = option.name;
  if (type == "single-choice") {
    input.trailing.kind = Kind::radio;
    // The radio follows `singleChoiceId` rather than the ballot.
    input.trailing.checked = !singleChoiceId.empty() && singleChoiceId == option.id;
  } else if (VotingType::isMultipleChoice(type)) {
    input.trailing.kind = Kind::checkBox;
    // Ticked whenever the ballot holds any entry for the option.
    input.trailing.checked = current.has_value();
  } else {
    // An unknown type keeps an empty row of the points' height.
    input.trailing.kind = Kind::placeholder;
    input.embeddedRowHeight = 60;
  }
  return input;
}

namespace {

std::optional<VotePopupLayout> popupButtons(const Voting& voting, const VotingOption& option,
                                            ScreenShape shape) {
  const std::string type = typeOf(voting);
  if (type != "consensus-5" && type != "consensus-10") return std::nullopt;
  // The pop-up shows no selection.
  const std::optional<int64_t> none;
  VotePopupLayout layout;
  layout.title = option.name;
  layout.abstention =
      button(option, Vote::kAbstention, AnswerButton::Shape::square, "ENTHALTUNG", 0, none);
  if (type == "consensus-5") {
    // The pop-up uses other colour indices than the card row of consensus-5; the values are still
    // 0 to 4.
    const int colours[] = {0, 3, 5, 8, 10};
    std::vector<AnswerButton> row;
    for (int value = 0; value < 5; ++value)
      row.push_back(points(option, value, colours[value], none));
    layout.rows.push_back(std::move(row));
    return layout;
  }
  layout.heading = "Widerstandspunkte";
  if (shape.desktop || !shape.landscape) {
    // A keypad: 0, then 1-3, 4-6, 7-9, then 10.
    layout.rows = {{points(option, 0, 0, none)}, {}, {}, {}, {points(option, 10, 10, none)}};
    // Value v goes to row 1 + (v-1)/3: 1–3 to row 1, 4–6 to row 2, 7–9 to row 3. The colour index
    // equals the value.
    for (int value = 1; value <= 9; ++value)
      layout.rows[1 + (value - 1) / 3].push_back(points(option, value, value, none));
  } else {
    // Mobile in landscape: one row of 0 to 10 at its natural width.
    layout.rows.emplace_back();
    for (int value = 0; value <= 10; ++value)
      layout.rows.back().push_back(points(option, value, value, none));
    layout.stretch = false;
  }
  return layout;
}

}  // namespace

std::optional<VotePopupLayout> votePopupLayout(const Voting& voting, const VotingOption& option,
                                               ScreenShape shape) {
  std::optional<VotePopupLayout> layout = popupButtons(voting, option, shape);
  if (!layout) return layout;
  // The pop-up is a dialog named after the option: its buttons say the
  // value alone, unlike the ballot's buttons of the same values.
  auto shorten = [](AnswerButton& b) { b.accessibleName = spokenValue(b.value, b.label); };
  shorten(layout->abstention);
  for (auto& row : layout->rows) std::for_each(row.begin(), row.end(), shorten);
  return layout;
}

}  // namespace vorlix
