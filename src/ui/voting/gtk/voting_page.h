#pragma once
// The ballot screen: the voting's information card and one card per option
// in a scrolling list, below it the fixed card with the error and the send
// button; the vote pop-up is drawn over all of it. A redraw updates only the
// option cards whose state changed.

#include <gtkmm/box.h>
#include <gtkmm/radiobutton.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/gtk/page.h"
#include "ui/voting/gtk/option_item.h"
#include "ui/voting/gtk/vote_popup.h"
#include "ui/voting/voting_controller.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/info_widget.h"
#include "widgets/page_frame.h"

namespace vorlix {

class VotingPage : public Page {
 public:
  // Option cards built before the first frame; the others follow in batches
  // of this size while the main loop is idle, so a long ballot opens at once
  // and stays responsive while the rest is built.
  static constexpr size_t kFirstCards = 10;
  static constexpr size_t kCardsPerBatch = 10;

  explicit VotingPage(std::shared_ptr<VotingController> controller);
  ~VotingPage() override;
  void redraw() override;
  // Every option card is built.
  [[nodiscard]] bool allCardsBuilt() const { return _items.size() == _builtIds.size(); }

 private:
  void buildOptions(VotingController& screen);
  // Builds up to `count` more cards; false once all are built.
  bool buildMoreCards(size_t count);
  OptionItemActions actionsFor(const std::string& optionId);
  void onSizeChanged(Gtk::Allocation& allocation);

  PageFrame _frame;
  InfoWidget _info;
  Gtk::Box _options;
  Gtk::Box _later;
  SubmitButton _send;
  VotePopup _popup;
  Gtk::RadioButton::Group _radioGroup;
  Gtk::RadioButton _noChoice;
  std::vector<OptionItem*> _items;
  // The option ids the cards are (being) built for.
  std::vector<std::string> _builtIds;
  sigc::connection _building;
  // The option whose pop-up is shown, to give the focus back when it closes.
  std::optional<std::string> _popupShownFor;
};

}  // namespace vorlix
