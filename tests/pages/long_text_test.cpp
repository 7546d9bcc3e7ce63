// Server-given names of any length on the real widgets: the option head of
// the ballot and the results, list rows and card titles stay within the
// window, and the whole name stays available in the tooltip.

#include "widgets/long_text.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widgets/card_widget.h"
#include "widgets/option_header.h"

namespace vorlix {
namespace {

constexpr int kWindowWidth = 800;

// Every label below widget, depth first.
void labelsOf(Gtk::Widget& widget, std::vector<Gtk::Label*>& found) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) found.push_back(label);
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) labelsOf(*child, found);
  }
}

// Shows widget in a window 800 pixels wide and lets it lay out.
struct Shown {
  explicit Shown(Gtk::Widget& widget) {
    window.set_default_size(kWindowWidth, 600);
    window.add(widget);
    window.show_all();
    while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
  }
  Gtk::Window window;
};

TEST(LongText, NamesOfAnyLengthStayWithinTheWindow) {
  const std::string megabyteWord(1 << 20, 'W');
  std::string megabyteText;
  while (megabyteText.size() < (1u << 20)) megabyteText += "Wort für Wort ";
  const std::string umlauts = "Überörtliche Ämterkoordination " + std::string(3000, 'a');

  const struct {
    const char* name;
    std::function<Gtk::Widget*(const std::string&)> make;
  } widgets[] = {
      {"option head",
       [](const std::string& name) {
         auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
         packOptionHeader(*column, name, std::vector<TextSpan>{}, {});
         return column;
       }},
      {"list row", [](const std::string& name) { return CardWidget::listTileTitle(name, name); }},
      {"card title", [](const std::string& name) { return Gtk::make_managed<CardWidget>(name); }},
  };
  for (const auto& w : widgets) {
    for (const std::string* text :
         std::vector<const std::string*>{&megabyteWord, &megabyteText, &umlauts}) {
      SCOPED_TRACE(std::string(w.name) + ", " + text->substr(0, 12));
      Gtk::Widget* widget = w.make(*text);
      Shown shown(*widget);
      EXPECT_LE(widget->get_allocated_width(), kWindowWidth);
      std::vector<Gtk::Label*> labels;
      labelsOf(*widget, labels);
      ASSERT_FALSE(labels.empty());
      for (Gtk::Label* label : labels) {
        if (label->get_text().empty()) continue;
        EXPECT_LE(label->get_allocated_width(), kWindowWidth);
        // Three lines at most (two for a three-line row's subtitle).
        EXPECT_LT(label->get_allocated_height(), 100);
        EXPECT_TRUE(std::string(label->get_tooltip_text()).substr(0, 1000) == text->substr(0, 1000))
            << "the name stays readable in the tooltip";
      }
    }
  }
}

TEST(LongText, ShortNamesAreShownWholeWithoutTooltip) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  packOptionHeader(*column, "Sommerfest", std::vector<TextSpan>{}, {});
  Shown shown(*column);
  std::vector<Gtk::Label*> labels;
  labelsOf(*column, labels);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->get_text(), "Sommerfest");
  EXPECT_FALSE(labels[0]->get_has_tooltip());
}

}  // namespace
}  // namespace vorlix
