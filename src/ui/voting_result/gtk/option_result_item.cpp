#include "ui/voting_result/gtk/option_result_item.h"

#include <atkmm/object.h>
#include <gdkmm/screen.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/stylecontext.h>
#include <pangomm/attrlist.h>

#include "ui/icons_colors.h"
#include "ui/voting_result/gtk/embedded_result.h"
#include "ui/voting_result/link_text.h"
#include "widgets/option_header.h"
#include "widgets/voting_icon_widget.h"

namespace vorlix {
namespace {

// Option cards are light grey; the winning count is green. One provider
// for the screen: one per widget would give each card its own style cascade,
// which costs memory and time for every card of a long result.
void installResultStyle() {
  static const bool installed = [] {
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(".option-card { background-color: " + VoteColors::kOptionCard.css() +
                             "; }"
                             " .option-top-count { color: #2e7d32; }");
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    return true;
  }();
  (void)installed;
}

void style(Gtk::Widget& widget, const char* cssClass) {
  installResultStyle();
  widget.get_style_context()->add_class(cssClass);
}

// A bold label, at the theme's size or at the given pixel size.
Gtk::Label* boldLabel(const std::string& text, double pixels = 0) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  Pango::AttrList attributes;
  auto weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
  attributes.insert(weight);
  if (pixels > 0) {
    auto size = Pango::Attribute::create_attr_size_absolute(static_cast<int>(pixels * PANGO_SCALE));
    attributes.insert(size);
  }
  label->set_attributes(attributes);
  label->set_xalign(0);
  return label;
}

Gtk::Widget* figureWidget(const OptionResult& result) {
  using Figure = OptionResult::Figure;
  switch (result.figure) {
    case Figure::resistance:
      return VotingIconWidget::circleButtonWidget(
          circleIconLook(std::nullopt, result.meanColourIndex, result.meanText),
          {.size = VotingIconSize::middleResult,
           .accessibleName = result.figureTitle + ": " + result.meanText});
    case Figure::approval:
      return VotingIconWidget::squareButtonWidget(
          squareIconLook(result.approvalValue),
          {.size = VotingIconSize::middleResult,
           .accessibleName =
               result.figureTitle + ": " + (result.approvalValue == 1 ? "Ja" : "NEIN")},
          true);
    case Figure::count: {
      auto* count = boldLabel(std::to_string(result.count), 26);
      if (result.topCount) style(*count, "option-top-count");
      count->get_accessible()->set_description(result.topCount ? "meiste Stimmen" : "");
      return count;
    }
    case Figure::none:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

OptionResultItem::OptionResultItem(const OptionResult& result,
                                   std::function<void(const std::string&)> onLink)
    : _column(Gtk::ORIENTATION_VERTICAL, 6), _onLink(std::move(onLink)) {
  _frame.set_shadow_type(Gtk::SHADOW_NONE);
  _frame.get_style_context()->add_class("vorlix-card");
  style(_frame, "option-card");
  _column.get_style_context()->add_class("vorlix-card-content");

  packOptionHeader(_column, result.name, linkSpans(result.description),
                   [this](const std::string& url) {
                     if (_onLink) _onLink(url);
                   });
  auto* divider = Gtk::make_managed<Gtk::Separator>();
  divider->set_margin_top(6);
  divider->set_margin_bottom(6);
  _column.pack_start(*divider, Gtk::PACK_SHRINK);

  auto* figureRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* figureTitle = boldLabel(result.figureTitle);
  figureTitle->set_hexpand(true);
  figureRow->pack_start(*figureTitle, Gtk::PACK_EXPAND_WIDGET);
  if (Gtk::Widget* figure = figureWidget(result)) {
    figure->set_valign(Gtk::ALIGN_CENTER);
    figureRow->pack_end(*figure, Gtk::PACK_SHRINK);
  }
  _column.pack_start(*figureRow, Gtk::PACK_SHRINK);

  for (const std::string& line : {result.votesLine, result.abstentionsLine}) {
    auto* label = Gtk::make_managed<Gtk::Label>(line);
    label->set_xalign(0);
    _column.pack_start(*label, Gtk::PACK_SHRINK);
  }
  if (!result.bars.empty()) {
    auto* chart = Gtk::make_managed<EmbeddedResult>(result);
    chart->set_margin_top(10);
    _column.pack_start(*chart, Gtk::PACK_SHRINK);
  }
  _frame.add(_column);
  add(_frame);
  show_all_children();
}

}  // namespace vorlix
