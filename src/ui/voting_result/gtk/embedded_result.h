#pragma once
// The bar chart of one option's result: one column per vote value with the
// count above its bar and the value as a small button below it. Screen
// readers get the counts as the chart's description and read each column's
// value with its count as text.

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>

#include <string>
#include <vector>

#include "ui/voting_result/option_result.h"
#include "widgets/voting_icon_widget.h"

namespace vorlix {

// The count and the bar of one column, drawn from the bottom up.
class ResultBarArea : public Gtk::DrawingArea {
 public:
  static constexpr int kBarWidth = 24;
  static constexpr int kCountSize = 16;  // pixels, bold
  static constexpr int kMaxBarHeight = 70;

  explicit ResultBarArea(ResultBar bar);
  void setBar(ResultBar bar);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  ResultBar _bar;
};

// A drawn figure (a vote value's button without action) that screen readers
// read as text with this name, not as a button that is unavailable.
void readAsText(Gtk::Widget& figure, const std::string& name);

class EmbeddedResult : public Gtk::Box {
 public:
  explicit EmbeddedResult(const OptionResult& result);
  // Shows another option's counts; false when it has another number of
  // columns.
  bool setResult(const OptionResult& result);

 private:
  struct Column {
    ResultBarArea* bar;
    VotingIconWidget* value;
  };
  std::vector<Column> _columns;
};

}  // namespace vorlix
