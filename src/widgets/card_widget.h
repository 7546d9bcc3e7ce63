#pragma once
// A slightly raised card centred at the content width (80 % of the window,
// at most 1700 pixels): a title (text at 1.1 times the normal size, or a
// list row) and an optional child below it.

#include <gtkmm/box.h>
#include <gtkmm/frame.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/listboxrow.h>

#include <functional>
#include <string>

#include "widgets/centered_width.h"

namespace vorlix {

// A list row: leading widget, title with subtitle, trailing widget; the
// whole row is clickable when it has an onTap (buttons in it keep their own
// clicks).
class ListTile : public Gtk::ListBox {
 public:
  ListTile(const std::string& title, const std::string& subtitle = "",
           Gtk::Widget* leading = nullptr, Gtk::Widget* trailing = nullptr,
           bool isThreeLine = false, std::function<void()> onTap = {});

  void setTitle(const std::string& title);
  void setSubtitle(const std::string& subtitle);
  void setOnTap(std::function<void()> onTap);
  // For a row whose trailing button does what a click on the row does: the
  // row stays clickable but leaves the Tab stop to the button.
  void leaveFocusToTrailing();

 private:
  // A row that is no Tab stop hands the focus to the controls in it; the
  // list's own row focus would swallow the Tab and focus nothing.
  class Row : public Gtk::ListBoxRow {
   protected:
    bool on_focus(Gtk::DirectionType direction) override;
  };

  Row _row;
  Gtk::Grid _grid;
  Gtk::Box _texts;
  Gtk::Label _title;
  Gtk::Label _subtitle;
  std::function<void()> _onTap;
  bool _focusOnTrailing = false;
};

class CardWidget : public CenteredWidth {
 public:
  explicit CardWidget(const std::string& title = "");

  void setTitle(const std::string& title);
  // A row (e.g. from listTileTitle) in place of the text title.
  void setTitleWidget(Gtk::Widget& row);
  // The child below the title; `spaced` puts 10 pixels between them.
  void setChild(Gtk::Widget& child, bool spaced = true);
  void removeChild();

  // A managed list row for a card's title.
  static ListTile* listTileTitle(const std::string& title, const std::string& subtitle = "",
                                 Gtk::Widget* leading = nullptr, Gtk::Widget* trailing = nullptr,
                                 bool isThreeLine = false, std::function<void()> onTap = {});

 private:
  Gtk::Frame _frame;
  Gtk::Box _column;
  Gtk::Label _title;
  Gtk::Widget* _titleWidget = nullptr;
  Gtk::Widget* _child = nullptr;
};

}  // namespace vorlix
