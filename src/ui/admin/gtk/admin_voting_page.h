#pragma once
// The voting editor: the event, the voting's status (read-only mode), its
// main data, the description, the option boxes and the save button. An
// option box moves with Alt+Up and Alt+Down, with its move buttons, or by
// dragging it onto another box.

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/admin/admin_voting_controller.h"
#include "ui/gtk/page.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/markdown_html_view.h"
#include "widgets/page_frame.h"
#include "widgets/text_field_widget.h"

namespace vorlix {

class AdminVotingOptionBox;

class AdminVotingPage : public Page {
 public:
  explicit AdminVotingPage(std::shared_ptr<AdminVotingController> controller);
  void redraw() override;

 private:
  // What the option boxes were built from: rebuilt only when it changes,
  // so a box being typed into keeps its fields and focus.
  struct OptionShape {
    bool operator==(const OptionShape& other) const = default;
    std::string localKey;
    bool edit = false;
    std::string name;
    std::string description;
    std::string link;
  };

  void redrawMainData(AdminVotingController& screen);
  void redrawDates(AdminVotingController& screen);
  void redrawDescription(AdminVotingController& screen);
  void redrawOptions(AdminVotingController& screen);
  void fillDateCombo(Gtk::ComboBoxText& combo, std::vector<VotingDateEntry>& shown,
                     std::vector<VotingDateEntry> entries, std::size_t selected);
  void onDateChosen(bool isStart);
  void onOptionDropped(const std::string& draggedKey, const std::string& targetKey, bool after);
  template <class Action>
  void runOnScreen(Action action);

  PageFrame _frame;
  ButtonIcon _save;
  ButtonIcon _refresh;
  ButtonIcon _edit;
  Gtk::MenuButton _menuButton;
  Gtk::Menu _menu;
  Gtk::MenuItem* _importItem = nullptr;

  CardWidget _eventCard;
  ListTile* _eventTile = nullptr;
  Gtk::Image _eventIcon;

  CardWidget _statusCard;
  Gtk::Box _statusRow;
  Gtk::Label _statusLabel;
  ButtonIcon _statusButton;
  Gtk::Label _statusText;

  CardWidget _mainCard;
  Gtk::Box _mainColumn;
  Gtk::Label _titleHeading;
  TextFieldWidget _titleField;
  Gtk::Label _titleText;
  Gtk::Label _shortHeading;
  TextFieldWidget _shortField;
  Gtk::Label _shortText;
  Gtk::Label _typeHeading;
  Gtk::ComboBoxText _typeCombo;
  Gtk::Label _typeText;
  Gtk::Box _datesRow;
  Gtk::Box _startColumn;
  Gtk::Box _endColumn;
  Gtk::Label _startHeading;
  Gtk::Label _endHeading;
  Gtk::ComboBoxText _startCombo;
  Gtk::ComboBoxText _endCombo;
  Gtk::Label _startText;
  Gtk::Label _endText;
  Gtk::Label _periodError;

  CardWidget _descriptionCard;
  ButtonIcon _descriptionButton;
  Gtk::ScrolledWindow _descriptionScroll;
  MarkdownHtmlView _descriptionView;

  CardWidget _optionsCard;
  ListTile* _optionsTile = nullptr;
  ButtonIcon _addOption;
  Gtk::Box _optionsColumn;
  Gtk::Box _optionBoxes;
  ButtonSub _addOptionBelow;

  CardWidget _noteCard;
  Gtk::Label _note;
  CardWidget _saveCard;
  SubmitButton _saveButton;

  bool _updating = false;
  std::vector<VotingDateEntry> _startEntries;
  std::vector<VotingDateEntry> _endEntries;
  std::vector<OptionShape> _shownOptions;
  bool _shownEditMode = false;
  std::string _shownDescription;
  bool _descriptionShown = false;
  // The option moved by the keyboard keeps the focus after the redraw.
  std::string _focusOptionKey;
  bool _focusMoveUp = false;
};

}  // namespace vorlix
