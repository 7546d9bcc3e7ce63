/*
 * Assembles a page: the app bar, an optional error strip, and a scrolling body that may sit in a
 * column with a footer and may be wrapped in a LoaderBox. Where the error widget goes depends on
 * options.error.
 */
#include "widgets/page_frame.h"

namespace vorlix {

PageFrame::PageFrame(Gtk::Box& page, PageFrameOptions options)
    : _appBar(options.title, false, std::move(options.onBack)),
      _scroll(std::move(options.scrollKey), options.spacing),
      _errorPlace(options.error) {
  using ErrorPlace = PageFrameOptions::ErrorPlace;
  Gtk::Widget* body = &_scroll;
  if (options.footer) {
    _column.emplace(Gtk::ORIENTATION_VERTICAL);
    _footer.emplace(Gtk::ORIENTATION_VERTICAL, 6);
    _footer->set_margin_top(8);
    _footer->set_margin_bottom(8);
    _footer->set_margin_start(16);
    _footer->set_margin_end(16);
    _column->pack_start(_scroll, Gtk::PACK_EXPAND_WIDGET);
    _column->pack_start(*_footer, Gtk::PACK_SHRINK);
    body = &*_column;
  }
  // The loader wraps whatever the body is so far, so with a footer the cover spans both the scroll
  // area and the footer.
  if (options.busyCover) body = &_loader.emplace(*body);

  page.pack_start(_appBar, Gtk::PACK_SHRINK);
  if (_errorPlace == ErrorPlace::aboveBody) page.pack_start(_error, Gtk::PACK_SHRINK);
  page.pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
  content().set_margin_top(16);
  content().set_margin_bottom(options.marginBottom);
  switch (_errorPlace) {
    case ErrorPlace::none:
    case ErrorPlace::aboveBody:
      break;
    case ErrorPlace::below:
      page.pack_start(_error, Gtk::PACK_SHRINK);
      break;
    case ErrorPlace::bodyTop:
      content().pack_start(_error, Gtk::PACK_SHRINK);
      break;
    case ErrorPlace::footer:
      // This place needs options.footer, since _footer is only built then.
      _footer->pack_start(_error, Gtk::PACK_SHRINK);
      break;
  }
}

// Needs options.busyCover, since _loader is only built then.
void PageFrame::addOverlay(Gtk::Widget& widget) { _loader->add_overlay(widget); }

void PageFrame::setBusy(bool busy) {
  if (_loader) _loader->setBusy(busy);
}

void PageFrame::showError(const std::string& message, std::string clipboardText) {
  // With ErrorPlace::none the error widget is never packed, so messages are dropped.
  if (_errorPlace != PageFrameOptions::ErrorPlace::none)
    _error.showMessage(message, std::move(clipboardText));
}

}  // namespace vorlix
