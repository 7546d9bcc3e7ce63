/*
 * Builds and refreshes the result card of one option: a header with name and linked description, a
 * divider, a row with the figure title and the voting type's figure, the vote and abstention
 * lines, and an optional bar chart. The constructor fixes the layout from the figure kind and from
 * whether there are bars. It then calls setResult, which fills all text and can later refill the
 * same card only when both of these match. makeFigure and setFigure must agree on the widget type
 * for each Figure, because setFigure casts without checking. One CSS provider, installed on the
 * first call to style, supplies the card background and the green top count.
 */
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
  // The static local is initialised only once, on the first call, so later calls add no provider.
  // Its priority, one above application priority, lets these rules win over providers added at
  // application priority.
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

// Installs the provider before adding the class, so the class already has its rule when the widget
// is styled.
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
    // The size is absolute in Pango units: 26 pixels becomes 26 × PANGO_SCALE.
    auto size = Pango::Attribute::create_attr_size_absolute(static_cast<int>(pixels * PANGO_SCALE));
    attributes.insert(size);
  }
  label->set_attributes(attributes);
  label->set_xalign(0);
  return label;
}

// The widget type returned here is the one setFigure casts to. A null result for none makes the
// constructor leave the figure out.
Gtk::Widget* makeFigure(OptionResult::Figure figure) {
  using Figure = OptionResult::Figure;
  switch (figure) {
    case Figure::resistance:
    case Figure::approval:
      return Gtk::make_managed<VotingIconWidget>();
    case Figure::count:
      // An empty bold 26-pixel label; setFigure sets its text.
      return boldLabel("", 26);
    case Figure::none:
      return nullptr;
  }
  // Reached only for a value outside the enum.
  return nullptr;
}

void setFigure(Gtk::Widget& widget, const OptionResult& result) {
  using Figure = OptionResult::Figure;
  switch (result.figure) {
    case Figure::resistance: {
      auto& figure = static_cast<VotingIconWidget&>(widget);
      figure.setCircle(circleIconLook(std::nullopt, result.meanColourIndex, result.meanText),
                       {.size = VotingIconSize::middleResult});
      readAsText(figure, result.figureTitle + ": " + result.meanText);
      return;
    }
    case Figure::approval: {
      auto& figure = static_cast<VotingIconWidget&>(widget);
      figure.setSquare(squareIconLook(result.approvalValue), {.size = VotingIconSize::middleResult},
                       true);
      // optionResult gives approvalValue only 1 or 0, so anything other than 1 is read as "NEIN".
      readAsText(figure, result.figureTitle + ": " + (result.approvalValue == 1 ? "Ja" : "NEIN"));
      return;
    }
    case Figure::count: {
      auto& count = static_cast<Gtk::Label&>(widget);
      count.set_text(std::to_string(result.count));
      // The class is also removed, because a reused card may have shown a top count for the
      // previous option.
      if (result.topCount) {
        style(count, "option-top-count");
      } else {
        count.get_style_context()->remove_class("option-top-count");
      }
      // Clearing the description keeps a reused card from still announcing "meiste Stimmen".
      count.get_accessible()->set_description(result.topCount ? "meiste Stimmen" : "");
      return;
    }
    case Figure::none:
      return;
  }
}

}  // namespace

OptionResultItem::OptionResultItem(const OptionResult& result,
                                   std::function<void(const std::string&)> onLink)
    : _column(Gtk::ORIENTATION_VERTICAL, 6),
      _header(Gtk::ORIENTATION_VERTICAL, 6),
      _figureRow(Gtk::ORIENTATION_HORIZONTAL, 12),
      _onLink(std::move(onLink)),
      _figureKind(result.figure) {
  _frame.set_shadow_type(Gtk::SHADOW_NONE);
  _frame.get_style_context()->add_class("vorlix-card");
  // Besides adding the class, this installs the shared provider before the first card is shown.
  style(_frame, "option-card");
  _column.get_style_context()->add_class("vorlix-card-content");

  _column.pack_start(_header, Gtk::PACK_SHRINK);
  _divider.set_margin_top(6);
  _divider.set_margin_bottom(6);
  _column.pack_start(_divider, Gtk::PACK_SHRINK);

  _figureTitle = boldLabel("");
  _figureTitle->set_hexpand(true);
  _figureRow.pack_start(*_figureTitle, Gtk::PACK_EXPAND_WIDGET);
  // The assignment inside the condition leaves _figure null for Figure::none. setResult then skips
  // setFigure.
  if ((_figure = makeFigure(_figureKind))) {
    _figure->set_valign(Gtk::ALIGN_CENTER);
    _figureRow.pack_end(*_figure, Gtk::PACK_SHRINK);
  }
  _column.pack_start(_figureRow, Gtk::PACK_SHRINK);

  for (Gtk::Label* label : {&_votes, &_abstentions}) {
    label->set_xalign(0);
    _column.pack_start(*label, Gtk::PACK_SHRINK);
  }
  // The chart exists only when there are bars, and setResult later insists on the same.
  if (!result.bars.empty()) {
    _chart = Gtk::make_managed<EmbeddedResult>(result);
    _chart->set_margin_top(10);
    _column.pack_start(*_chart, Gtk::PACK_SHRINK);
  }
  _frame.add(_column);
  add(_frame);
  // Fills all text after the layout is built. The show_all_children that follows also reaches the
  // header widgets added here.
  setResult(result);
  show_all_children();
}

bool OptionResultItem::setResult(const OptionResult& result) {
  // Both checks run before anything changes. EmbeddedResult::setResult also rejects before
  // changing anything, so a false return leaves the card untouched.
  if (result.figure != _figureKind || result.bars.empty() != (_chart == nullptr)) return false;
  if (_chart && !_chart->setResult(result)) return false;

  // The header is rebuilt on every call, because packOptionHeader adds new widgets for the name
  // and description.
  for (Gtk::Widget* old : _header.get_children()) {
    _header.remove(*old);
    // Managed widgets are deleted with their parent; taken out, by hand.
    delete old;
  }
  packOptionHeader(_header, result.name, linkSpans(result.description),
                   [this](const std::string& url) {
                     if (_onLink) _onLink(url);
                   });
  // Widgets added after the constructor's show_all_children stay hidden unless shown here.
  _header.show_all_children();

  _figureTitle->set_text(result.figureTitle);
  if (_figure) setFigure(*_figure, result);
  _votes.set_text(result.votesLine);
  _abstentions.set_text(result.abstentionsLine);
  return true;
}

}  // namespace vorlix
