/*
 * Packs an option's bold, line-limited name and, when one is given, its description as Pango
 * markup with links, routing each clicked link to onLink.
 */
#include "widgets/option_header.h"

#include <glibmm/markup.h>
#include <gtkmm/label.h>

#include "widgets/label_links.h"
#include "widgets/long_text.h"
#include "widgets/wrapped_label.h"

namespace vorlix {
namespace {

// Both the text and the URL are escaped, so span content cannot add markup of its own; a span with
// a URL becomes an anchor.
std::string linkMarkup(const std::vector<TextSpan>& spans) {
  std::string markup;
  for (const TextSpan& span : spans) {
    const std::string escaped = Glib::Markup::escape_text(span.text);
    if (span.url) {
      markup += "<a href=\"" + std::string(Glib::Markup::escape_text(*span.url)) + "\">" + escaped +
                "</a>";
    } else {
      markup += escaped;
    }
  }
  return markup;
}

}  // namespace

void packOptionHeader(Gtk::Box& column, const std::string& name,
                      const std::vector<TextSpan>& description,
                      std::function<void(const std::string&)> onLink) {
  auto* nameLabel = Gtk::make_managed<Gtk::Label>();
  limitLines(*nameLabel);
  // The shown part is escaped inside the bold tags; the tooltip gets the whole name, unescaped.
  nameLabel->set_markup("<b>" + Glib::Markup::escape_text(shownPart(name)) + "</b>");
  setWholeTextTooltip(*nameLabel, name);
  column.pack_start(*nameLabel, Gtk::PACK_SHRINK);
  if (description.empty()) return;
  auto* descriptionLabel = Gtk::make_managed<Gtk::Label>();
  wrapText(*descriptionLabel);
  descriptionLabel->set_markup(linkMarkup(description));
  nameLabelLinks(*descriptionLabel);
  // Connected before the default handler; returning true stops the label from opening the link
  // itself.
  descriptionLabel->signal_activate_link().connect(
      [onLink = std::move(onLink)](const Glib::ustring& uri) {
        if (onLink) onLink(uri);
        return true;
      },
      false);
  column.pack_start(*descriptionLabel, Gtk::PACK_SHRINK);
}

}  // namespace vorlix
