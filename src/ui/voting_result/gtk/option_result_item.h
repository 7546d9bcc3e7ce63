#pragma once
// The result card of one option: name, description with links, the figure
// of the voting type, the vote counts and the bar chart.

#include <gtkmm/box.h>
#include <gtkmm/frame.h>

#include <functional>
#include <string>

#include "ui/voting_result/option_result.h"
#include "widgets/centered_width.h"

namespace vorlix {

class OptionResultItem : public CenteredWidth {
 public:
  // onLink opens an address of the description.
  OptionResultItem(const OptionResult& result, std::function<void(const std::string&)> onLink);

 private:
  Gtk::Frame _frame;
  Gtk::Box _column;
  std::function<void(const std::string&)> _onLink;
};

}  // namespace vorlix
