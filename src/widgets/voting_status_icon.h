#pragma once
// The status icon of a voting (stop, check mark, bar chart, play, unknown),
// drawn in the colour of its tint. The symbols are drawn rather than taken
// from the icon theme, which has no outlined bar chart.

#include <gtkmm/drawingarea.h>

#include <string>

#include "utils/voting_status_icon.h"

namespace vorlix {

class VotingStatusIconWidget : public Gtk::DrawingArea {
 public:
  static constexpr int kSize = 24;

  // `spoken`: what screen readers announce (the status text).
  VotingStatusIconWidget(VotingStatusIcon icon, const std::string& spoken);

  [[nodiscard]] const VotingStatusIcon& icon() const { return _icon; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  VotingStatusIcon _icon;
};

}  // namespace vorlix
