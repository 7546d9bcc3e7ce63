#pragma once
// One vote value drawn as a button: square for yes/no values (thumb up on
// green, thumb down on red, "/" on grey, "?" on white), round for point
// values (the label in bold black on the colour scale). A real button: it
// takes the focus with Tab and is pressed with Enter or Space – as long as
// it has an action. Without one it is a figure only: it does nothing and is
// no tab stop.
//
// The caller works out the look (ui/icons_colors):
//   box.pack_start(*VotingIconWidget::squareButtonWidget(squareIconLook(1, "Ja", current == 1),
//       {.size = VotingIconSize::small, .onPressed = [...] { ... }}));

#include <cstdint>
#include <optional>
#include <string>

#include "utils/voting_icon_look.h"
#include "widgets/buttons.h"

namespace vorlix {

enum class VotingIconSize {
  small,         // answer buttons in option cards and below the result bars
  middle,        // the current value at the right of an option card
  large,         // the vote pop-up
  middleResult,  // result figures
};

struct VotingIconMetrics {
  int buttonSize;
  double textSize;  // pixels
  int elevation;    // shadow depth in pixels
};

constexpr VotingIconMetrics votingIconMetrics(VotingIconSize size) {
  switch (size) {
    case VotingIconSize::small:
      return {30, 16, 4};
    case VotingIconSize::middle:
      return {50, 18, 6};
    case VotingIconSize::large:
      return {60, 24, 6};
    case VotingIconSize::middleResult:
      return {60, 14.4, 4};
  }
  return {30, 16, 4};
}

struct VotingIconOptions {
  VotingIconSize size = VotingIconSize::small;
  // The name screen readers announce; empty: the label.
  std::string accessibleName{};
  // None: the button does nothing and takes no focus.
  OnPressed onPressed{};
  // Set for a button that stands for one answer of a choice: screen readers
  // hear a toggle button, checked while it is the chosen answer.
  std::optional<bool> checked{};
};

class VotingIconWidget : public HandlerButton {
 public:
  enum class Shape { square, circle };

  // Managed buttons. imageOnly: the symbol alone, at least 50 x 50.
  static VotingIconWidget* squareButtonWidget(VotingIconLook look, VotingIconOptions options,
                                              bool imageOnly = false);
  static VotingIconWidget* circleButtonWidget(VotingIconLook look, VotingIconOptions options);

  VotingIconWidget();

  // Redraws as the given button (for pages that keep their widgets).
  void setSquare(VotingIconLook look, VotingIconOptions options, bool imageOnly = false);
  void setCircle(VotingIconLook look, VotingIconOptions options);

  [[nodiscard]] const VotingIconLook& look() const { return _look; }
  [[nodiscard]] Shape shape() const { return _shape; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  void apply(Shape shape, VotingIconLook look, VotingIconOptions options, bool imageOnly);
  // The drawn shape's width and height, without the shadow.
  [[nodiscard]] std::pair<int, int> shapeSize() const;
  [[nodiscard]] Glib::RefPtr<Pango::Layout> labelLayout() const;
  void drawGlyph(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double size) const;

  Shape _shape = Shape::circle;
  VotingIconLook _look;
  VotingIconMetrics _metrics = votingIconMetrics(VotingIconSize::small);
  bool _imageOnly = false;
};

}  // namespace vorlix
