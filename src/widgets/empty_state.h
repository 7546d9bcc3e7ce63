#pragma once
// Where a list stays empty because loading it failed: a short line with the
// reason and the button "Erneut versuchen", on a card. It stays after the
// error panel has gone, so the person can always try again without leaving
// the screen. Hidden while there is no reason.

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <optional>
#include <string>

#include "widgets/buttons.h"
#include "widgets/card_widget.h"

namespace vorlix {

class EmptyState : public CardWidget {
 public:
  static constexpr const char* kRetry = "Erneut versuchen";

  explicit EmptyState(OnPressed onRetry);

  // Shows the reason, or hides the card when there is none.
  void update(const std::optional<std::string>& reason);
  [[nodiscard]] std::string reason() const { return _text.get_text(); }

 private:
  Gtk::Box _column;
  Gtk::Box _row;
  Gtk::Image _icon;
  Gtk::Label _text;
  ButtonSub _retry;
};

}  // namespace vorlix
