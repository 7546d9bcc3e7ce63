#pragma once
// A collapsible text. Collapsed (at first) it shows at most three lines, or
// the first 240 characters, and the link "Show more"; expanded, the whole
// text and the link " Show less". A text that fits is shown whole without a
// link.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string>

namespace vorlix {

struct ReadMoreOptions {
  enum class Mode { lines, length };
  Mode mode = Mode::lines;
  int trimLines = 3;
  int trimLength = 240;  // characters
  bool linkBold = false;
  double linkSizePt = 0;  // 0: the text's size
  std::string moreText = "Show more";
  std::string lessText = " Show less";
};

class ReadMoreText : public Gtk::Box {
 public:
  explicit ReadMoreText(const std::string& text = "", ReadMoreOptions options = {});

  // A new text starts collapsed.
  void setText(const std::string& text);
  [[nodiscard]] bool expanded() const { return _expanded; }
  void setExpanded(bool expanded);

 private:
  void refresh();
  void updateLinkForLayout();
  bool checkOnce();

  ReadMoreOptions _options;
  std::string _text;
  bool _expanded = false;
  Gtk::Label _label;
  Gtk::Button _link;
  sigc::connection _check;
};

}  // namespace vorlix
