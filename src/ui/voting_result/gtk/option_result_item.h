#pragma once
// The result card of one option: name, description with links, the figure
// of the voting type, the vote counts and the bar chart.

#include <gtkmm/box.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <functional>
#include <string>

#include "ui/voting_result/option_result.h"
#include "widgets/centered_width.h"

namespace vorlix {

class EmbeddedResult;

class OptionResultItem : public CenteredWidth {
 public:
  // onLink opens an address of the description.
  OptionResultItem(const OptionResult& result, std::function<void(const std::string&)> onLink);

  // Shows another option's result in this card (long lists reuse the cards
  // scrolled out of view); false when that needs another figure or another
  // chart, and the card is left as it was.
  bool setResult(const OptionResult& result);

 private:
  Gtk::Frame _frame;
  Gtk::Box _column;
  // Name and description.
  Gtk::Box _header;
  Gtk::Separator _divider;
  Gtk::Box _figureRow;
  Gtk::Label* _figureTitle = nullptr;
  Gtk::Label _votes;
  Gtk::Label _abstentions;
  std::function<void(const std::string&)> _onLink;
  OptionResult::Figure _figureKind;
  Gtk::Widget* _figure = nullptr;
  EmbeddedResult* _chart = nullptr;
};

}  // namespace vorlix
