#pragma once
// The bar chart of one option's result: one column per vote value with the
// count above its bar and the value as a small button below it. Screen
// readers get the counts as the chart's description.

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>

#include <vector>

#include "ui/voting_result/option_result.h"

namespace vorlix {

// The count and the bar of one column, drawn from the bottom up.
class ResultBarArea : public Gtk::DrawingArea {
 public:
  static constexpr int kBarWidth = 24;
  static constexpr int kCountSize = 16;  // pixels, bold
  static constexpr int kMaxBarHeight = 70;

  explicit ResultBarArea(ResultBar bar);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  ResultBar _bar;
};

class EmbeddedResult : public Gtk::Box {
 public:
  explicit EmbeddedResult(const OptionResult& result);
};

}  // namespace vorlix
