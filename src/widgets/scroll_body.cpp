#include "widgets/scroll_body.h"

#include <gtkmm/adjustment.h>

#include <algorithm>
#include <map>

namespace vorlix {
namespace {

std::map<std::string, double>& positions() {
  static std::map<std::string, double> kept;
  return kept;
}

}  // namespace

ScrollBody::ScrollBody(std::string key, int spacing)
    : _key(std::move(key)), _content(Gtk::ORIENTATION_VERTICAL, spacing) {
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  set_overlay_scrolling(false);
  set_vexpand(true);
  set_hexpand(true);
  get_style_context()->add_class("scroll-body");
  add(_content);
  _content.show();
  if (_key.empty()) return;
  _restoreTo = rememberedPosition(_key);
  _restoring = _restoreTo > 0;
  auto adjustment = get_vadjustment();
  adjustment->signal_value_changed().connect(sigc::mem_fun(*this, &ScrollBody::onValueChanged));
  adjustment->signal_changed().connect(sigc::mem_fun(*this, &ScrollBody::onRangeChanged));
}

double ScrollBody::rememberedPosition(const std::string& key) {
  auto it = positions().find(key);
  return it == positions().end() ? 0 : it->second;
}

void ScrollBody::onRangeChanged() {
  if (!_restoring) return;
  // The content grows while it is laid out; the position is restored as far
  // as the content reaches, until it reaches the whole way.
  auto adjustment = get_vadjustment();
  const double reachable = adjustment->get_upper() - adjustment->get_page_size();
  _settingValue = true;
  adjustment->set_value(std::min(_restoreTo, std::max(reachable, 0.0)));
  _settingValue = false;
  if (reachable >= _restoreTo) _restoring = false;
}

void ScrollBody::onValueChanged() {
  // Unmapped (hidden or being taken down), the content may shrink under the
  // adjustment: such moves are not the person's.
  if (_settingValue || !get_mapped()) return;
  // Once the person scrolls, their position wins over the one restored.
  _restoring = false;
  positions()[_key] = get_vadjustment()->get_value();
}

}  // namespace vorlix
