#pragma once
// The member screen of an administered event ("Interne Einladungen"): the
// event card with the member and code counters, the member card with the
// search, the list of members and the import, sending and refresh buttons.
// Activating a member opens its detail dialog.

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>

#include "ui/admin/admin_participants_controller.h"
#include "ui/admin/gtk/member_detail_dialog.h"
#include "ui/admin/gtk/member_list_view.h"
#include "ui/gtk/page.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/page_frame.h"
#include "widgets/text_field_widget.h"

namespace vorlix {

class AdminEventParticipantsPage : public Page {
 public:
  static constexpr const char* kNoMembers = "Noch keine Mitglieder vorgemerkt.";
  static constexpr const char* kNoneFound = "Kein Mitglied gefunden.";

  explicit AdminEventParticipantsPage(std::shared_ptr<AdminParticipantsController> controller);
  ~AdminEventParticipantsPage() override;
  void redraw() override;

  // The open detail dialog, if any (tests).
  [[nodiscard]] MemberDetailDialog* detailDialog() const { return _detail.get(); }
  [[nodiscard]] MemberListView& memberList() { return _list; }

 private:
  template <class Action>
  void runOnScreen(Action action);
  void openDetail(const std::string& memberId);
  void closeDetail();
  // Fills the open dialog from the store; closes it when the member is gone.
  void redrawDetail(AdminParticipantsController& screen);

  PageFrame _frame;
  ButtonIcon _refresh;

  CardWidget _eventCard;
  ListTile* _eventTile = nullptr;
  Gtk::Image _eventIcon;
  Gtk::Box _eventColumn;
  Gtk::Label _membersLine;
  Gtk::Label _validLine;
  Gtk::Box _codesRow;
  Gtk::Label _codesLabel;
  Gtk::Label _codesCount;
  ButtonSub _manageCodes;

  CardWidget _memberCard;
  Gtk::Image _listIcon;
  Gtk::Box _memberColumn;
  Gtk::Box _searchRow;
  Gtk::Image _searchIcon;
  TextFieldWidget _search;
  MemberListView _list;
  Gtk::Label _emptyLine;
  Gtk::Box _buttons;
  ButtonSub _add;
  ButtonSub _send;
  ButtonSub _reCheck;

  // Shared with the deletion in flight, which closes it when done.
  std::shared_ptr<MemberDetailDialog> _detail;
};

}  // namespace vorlix
