#pragma once
// The card of one option on the ballot: name, description with links, the
// row title, the embedded answer buttons (EmbeddedVoting) and the trailing
// control. It draws an OptionInput and forwards presses; update() changes
// only the widgets whose state changed.

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "objects/voting_option.h"
#include "ui/voting/voting_input.h"
#include "widgets/voting_icon_widget.h"

namespace vorlix {

struct OptionItemActions {
  std::function<void(int64_t)> onValue;  // an embedded button
  std::function<void()> onPopup;         // the trailing points button
  std::function<void()> onChoose;        // the radio button
  std::function<void(bool)> onTick;      // the check box
  std::function<void(const std::string&)> onLink;
};

// The row of answer buttons inside an option card.
class EmbeddedVoting : public Gtk::Box {
 public:
  explicit EmbeddedVoting(std::function<void(int64_t)> onValue);
  void update(const std::vector<AnswerButton>& buttons, int height);

 private:
  std::function<void(int64_t)> _onValue;
  std::vector<VotingIconWidget*> _buttons;
  std::vector<AnswerButton> _drawn;
};

class OptionItem : public Gtk::EventBox {
 public:
  OptionItem(const VotingOption& option, std::string type, const OptionInput& initial,
             Gtk::RadioButton::Group& group, OptionItemActions actions);

  void update(const OptionInput& input);
  [[nodiscard]] const std::string& optionId() const { return _optionId; }
  // Gives the keyboard focus to the trailing control (after the pop-up).
  void focusTrailing();

 private:
  void buildTrailing(TrailingControl::Kind kind, Gtk::RadioButton::Group& group);

  std::string _optionId;
  std::string _type;
  OptionItemActions _actions;
  Gtk::Box _column;
  Gtk::Box _row;
  Gtk::Box _rowLeft;
  Gtk::Label _rowTitle;
  EmbeddedVoting _embedded;
  VotingIconWidget* _value = nullptr;
  Gtk::RadioButton* _radio = nullptr;
  Gtk::CheckButton* _check = nullptr;
  std::optional<OptionInput> _drawn;
  bool _updating = false;
};

}  // namespace vorlix
