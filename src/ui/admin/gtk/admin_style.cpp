/*
 * Installs the CSS for the admin style classes on the default screen at application priority. It
 * also maps a voting status icon's symbol and tint to a theme icon name and a style class.
 * installAdminStyle uses a function-local static, so the stylesheet is parsed and added only on
 * the first call, however many widgets call it.
 */
#include "ui/admin/gtk/admin_style.h"

#include <gdkmm/screen.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace vorlix {

void installAdminStyle() {
  // The lambda runs only on the first call; C++ makes that initialisation run exactly once even
  // across threads.
  static const bool installed = [] {
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(
        ".admin-row { border-bottom: 1px solid rgba(0,0,0,0.12); }\n"
        ".admin-row-highlight { background-color: #F2F2F2; }\n"
        ".admin-link { color: #0B2EBF; }\n"
        ".admin-status-red { color: #F44336; }\n"
        ".admin-status-green { color: #4CAF50; }\n"
        ".admin-status-grey { color: rgba(0,0,0,0.45); }\n"
        ".admin-small { font-size: 90%; }\n"
        ".admin-read-only { color: #F44336; font-size: 90%; }\n"
        ".admin-bold { font-weight: bold; }\n"
        ".admin-option { border: 1px solid #BDBDBD; border-radius: 6px; }\n"
        ".admin-option-edit { border: 2px solid #2196F3; border-radius: 6px; }\n"
        ".admin-option-number { border: 1px solid #9E9E9E; border-radius: 10px;"
        " padding: 0 6px; font-size: 85%; }\n"
        ".admin-option-title { font-weight: bold; }\n"
        ".admin-compact-buttons button { padding-left: 6px; padding-right: 6px; }\n");
    // Needs a default screen, so GTK must be initialised before the first call.
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return true;
  }();
  (void)installed;
}

const char* adminStatusIconName(VotingStatusIcon::Symbol symbol) {
  using Symbol = VotingStatusIcon::Symbol;
  switch (symbol) {
    case Symbol::stopCircleOutlined:
      return "media-playback-stop-symbolic";
    case Symbol::checkCircleOutlined:
      return "emblem-ok-symbolic";
    case Symbol::barChartOutlined:
      return "x-office-spreadsheet-symbolic";
    case Symbol::playCircleFilled:
      return "media-playback-start-symbolic";
    case Symbol::deviceUnknown:
      // deviceUnknown, and any value outside the listed symbols, falls through to the question
      // icon.
      break;
  }
  return "dialog-question-symbolic";
}

const char* adminStatusTintClass(VotingStatusIcon::Tint tint) {
  switch (tint) {
    case VotingStatusIcon::Tint::red:
      return "admin-status-red";
    case VotingStatusIcon::Tint::green:
      return "admin-status-green";
    case VotingStatusIcon::Tint::grey:
      // grey, and any value outside the listed tints, falls through to the grey class.
      break;
  }
  return "admin-status-grey";
}

}  // namespace vorlix
