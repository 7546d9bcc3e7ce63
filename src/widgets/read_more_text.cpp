/*
 * Builds a collapsible text from a wrapping label with a flat link button under it. refresh()
 * redraws both from _text, _expanded and the options, and setText and setExpanded only set that
 * state before calling it. In length mode the cut is made at once by counting characters. In lines
 * mode the label is ellipsized at trimLines, and whether the link shows is settled after layout by
 * an idle check that the label's size allocation schedules.
 */
#include "widgets/read_more_text.h"

#include <glibmm/main.h>
#include <glibmm/ustring.h>
#include <gtkmm/cssprovider.h>
#include <pangomm/layout.h>

#include <sstream>

namespace vorlix {

ReadMoreText::ReadMoreText(const std::string& text, ReadMoreOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), _options(std::move(options)) {
  get_style_context()->add_class("read-more");
  _label.set_xalign(0);
  _label.set_line_wrap(true);
  _label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  pack_start(_label, Gtk::PACK_SHRINK);

  _link.set_relief(Gtk::RELIEF_NONE);
  _link.set_halign(Gtk::ALIGN_START);
  _link.get_style_context()->add_class("read-more-link");
  // A CSS provider is added only when the link's font differs from the theme's, so a default link
  // carries no extra style.
  if (_options.linkBold || _options.linkSizePt > 0) {
    std::ostringstream css;
    css << "* {";
    if (_options.linkBold) css << " font-weight: bold;";
    if (_options.linkSizePt > 0) css << " font-size: " << _options.linkSizePt << "pt;";
    css << " }";
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(css.str());
    _link.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  _link.set_no_show_all(true);
  // Each click flips the state, and refresh redraws the label and the link to match.
  _link.signal_clicked().connect([this] { setExpanded(!_expanded); });
  pack_start(_link, Gtk::PACK_SHRINK);

  // Whether three lines are too few is known only once the label is laid out
  // at its width.
  _label.signal_size_allocate().connect([this](Gtk::Allocation&) {
    if (_options.mode == ReadMoreOptions::Mode::lines && !_expanded) {
      // Tracked: the check is dropped when this widget goes first.
      if (!_check.connected()) {
        // checkOnce returns false, so the idle handler runs once; the connected() test keeps a
        // single check pending however many allocations arrive before it runs.
        _check = Glib::signal_idle().connect(sigc::mem_fun(*this, &ReadMoreText::checkOnce));
      }
    }
  });
  _label.show();
  setText(text);
}

void ReadMoreText::setText(const std::string& text) {
  // Setting the same text again is ignored, so a redraw does not collapse a text the person
  // expanded; while the label is still empty the call always goes through.
  if (text == _text && !_label.get_text().empty()) return;
  _text = text;
  _expanded = false;
  refresh();
}

void ReadMoreText::setExpanded(bool expanded) {
  _expanded = expanded;
  refresh();
}

void ReadMoreText::refresh() {
  auto context = _link.get_style_context();
  if (_expanded) {
    _label.set_lines(-1);
    _label.set_ellipsize(Pango::ELLIPSIZE_NONE);
    _label.set_text(_text);
    _link.set_label(_options.lessText);
    context->add_class("read-more-less");
    _link.show();
    return;
  }
  context->remove_class("read-more-less");
  _link.set_label(_options.moreText);
  if (_options.mode == ReadMoreOptions::Mode::length) {
    Glib::ustring chars(_text);
    // A negative trimLength counts as 0; ustring counts characters, not bytes, so a multi-byte
    // character is never split. With 300 characters and a limit of 240, the label shows the first
    // 240 plus "… " and the link appears.
    const auto limit = static_cast<Glib::ustring::size_type>(std::max(_options.trimLength, 0));
    const bool fits = chars.length() <= limit;
    _label.set_lines(-1);
    _label.set_ellipsize(Pango::ELLIPSIZE_NONE);
    _label.set_text(fits ? _text : std::string(chars.substr(0, limit)) + "… ");
    _link.set_visible(!fits);
    return;
  }
  _label.set_text(_text);
  _label.set_lines(_options.trimLines);
  _label.set_ellipsize(Pango::ELLIPSIZE_END);
  // The layout may not be sized yet here; the idle check repeats this test after allocation.
  updateLinkForLayout();
}

bool ReadMoreText::checkOnce() {
  updateLinkForLayout();
  return false;
}

void ReadMoreText::updateLinkForLayout() {
  if (_expanded || _options.mode != ReadMoreOptions::Mode::lines) return;
  // True when the label had to cut text to fit trimLines; the link's visibility is only touched
  // when it differs.
  const bool cut = _label.get_layout()->is_ellipsized();
  if (_link.get_visible() != cut) _link.set_visible(cut);
}

}  // namespace vorlix
