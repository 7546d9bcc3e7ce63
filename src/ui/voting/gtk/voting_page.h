#pragma once
// The ballot screen: the voting's information card and one card per option
// in a scrolling list, below it the fixed card with the error and the send
// button; the vote pop-up is drawn over all of it. A redraw updates only the
// option cards whose state changed.

#include <gtkmm/box.h>
#include <gtkmm/overlay.h>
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
#include "widgets/loader.h"
#include "widgets/my_app_bar.h"
#include "widgets/scroll_body.h"
#include "widgets/server_error_message.h"

namespace vorlix {

class VotingPage : public Page {
 public:
  explicit VotingPage(std::shared_ptr<VotingController> controller);
  void redraw() override;

 private:
  void buildOptions(VotingController& screen);
  OptionItemActions actionsFor(const std::string& optionId);
  void onSizeChanged(Gtk::Allocation& allocation);

  MyAppBar _appBar;
  Gtk::Overlay _overlay;
  Gtk::Box _main;
  LoaderBox _loader;
  ScrollBody _body;
  InfoWidget _info;
  Gtk::Box _options;
  Gtk::Box _fixed;
  ServerErrorMessage _error;
  SubmitButton _send;
  VotePopup _popup;
  Gtk::RadioButton::Group _radioGroup;
  Gtk::RadioButton _noChoice;
  std::vector<OptionItem*> _items;
  std::vector<std::string> _builtIds;
};

}  // namespace vorlix
