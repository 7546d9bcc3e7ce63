// The member screen in a real window over real member and code stores:
// the counters and which buttons show, the search with its empty line, and
// the member detail dialog, which follows the stored member, takes the
// screen's error while it is open and goes with its member.

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "objects/storage/store.h"
#include "objects/voting_server.h"
#include "page_test.h"
#include "ui/admin/admin_participants_controller.h"
#include "ui/admin/gtk/admin_event_participants_page.h"
#include "ui/admin/lot_controller.h"
#include "ui/admin/participant_controller.h"
#include "widget_search.h"
#include "widgets/server_error_message.h"

namespace vorlix::test {
namespace {

using C = AdminParticipantsController;

Participant member(std::string id, bool withKey, bool delivered = false) {
  Participant m;
  m.id = std::move(id);
  m.p = "p-" + m.id;
  if (withKey) m.k = "a2V5LXRleHQ=";
  m.d = delivered;
  return m;
}

bool shows(Gtk::Widget& widget) { return widget.get_visible() && widget.get_mapped(); }

// Each test gets its own folder under the temp directory, named with the process id, and two
// stores opened there: "members" for the member controller and "codes" for the lot controller.
// Both controllers share the same server and event objects with the screen built in open().
class AdminMembersPage : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // A skip in PageTest::SetUp returns here before any store is made, so members and lots stay
    // null; TearDown's null checks rely on that.
    if (IsSkipped()) return;
    folder = std::filesystem::temp_directory_path() /
             ("vorlix-members-page-" + std::to_string(::getpid()));
    // Clears whatever an earlier run with the same process id left, so every test starts from
    // empty stores.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    server = std::make_shared<VotingServer>();
    event = std::make_shared<VotingEvent>();
    event->eventId = "verein/2f1c9a7e-3b7d-4c1e-9a55-0d2f7c1e8b44";
    event->name = "Jahreshauptversammlung – Ölmühle";
    event->administrable = true;
    members = std::make_shared<ParticipantController>(server, event, nullptr);
    ASSERT_TRUE(members->initController(openStore("members"))) << members->lastError();
    lots = std::make_shared<LotController>(server, event, nullptr);
    ASSERT_TRUE(lots->initController(openStore("codes"))) << lots->lastError();
  }
  void TearDown() override {
    // The window and its pages are taken down before the controllers they draw from are closed and
    // their folder is removed.
    PageTest::TearDown();
    if (members) members->close();
    if (lots) lots->close();
    std::filesystem::remove_all(folder);
  }

  // EXPECT rather than ASSERT because the helper returns a value. A failed open hands a null store
  // to initController, and the ASSERT_TRUE in SetUp then reports it.
  std::shared_ptr<Store> openStore(const std::string& name) {
    std::string error;
    std::shared_ptr<Store> store = Store::open(folder, name, std::nullopt, &error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  // Builds a server-style response with one line per code. For example, count 2 gives "codes:\n  -
  // CODE-0\n  - CODE-1\n". A returned error fails the test with its text.
  void addCodes(int count) {
    std::string text = "codes:\n";
    for (int i = 0; i < count; ++i) text += "  - CODE-" + std::to_string(i) + "\n";
    const auto error = lots->addLotCodesFromServerResponse(text);
    ASSERT_FALSE(error) << *error;
  }
  // A fresh screen on each call, so each table case sees a page built from the stores as they are
  // now. The new page is taken as the stack's last one.
  void open() {
    screen = C::create(nullptr, event, members, lots, server);
    window().showRoot(screen);
    settle();
    // The screen shown last; a page it replaced may still be on its way out.
    ASSERT_FALSE(pages().empty());
    page = dynamic_cast<AdminEventParticipantsPage*>(pages().back());
    ASSERT_NE(page, nullptr);
  }
  // Asks the screen to redraw from its controllers, then runs the main loop so the widgets show
  // the result before anything is checked.
  void redraw() {
    screen->updateMe();
    settle();
  }
  // Matches either the visible label or the accessible name. The first match in findAll order
  // wins, and nullptr means none.
  Gtk::Button* button(const std::string& label) {
    for (auto* found : findAll<Gtk::Button>(*page))
      if (found->get_label() == label || found->get_accessible()->get_name() == label) return found;
    return nullptr;
  }
  // A label counts only with exactly this text and only while shows() holds, so a hidden label
  // with the text counts as absent.
  bool labelShows(Gtk::Widget& root, const std::string& text) {
    for (auto* label : findAll<Gtk::Label>(root))
      if (label->get_text() == text && shows(*label)) return true;
    return false;
  }
  // Finds the member's index among the lines the list shows and emits row_activated for that path
  // on column 0, as a double-click or Enter would. In a flat list the path is the index as text: a
  // member on the second line gets path "1". The loop is run once after emitting, so the detail
  // dialog exists when this returns.
  void activate(const std::string& id) {
    const auto& shown = page->memberList().shown();
    for (size_t i = 0; i < shown.size(); ++i) {
      if (shown[i].id != id) continue;
      auto& view = page->memberList().view();
      view.row_activated(Gtk::TreeModel::Path(std::to_string(i)), *view.get_column(0));
      settle();
      return;
    }
    ADD_FAILURE() << "not listed: " << id;
  }
  // Searches only inside the detail dialog, so it must be open; labels are compared, not
  // accessible names.
  Gtk::Button* dialogButton(const std::string& label) {
    for (auto* found : findAll<Gtk::Button>(*page->detailDialog()))
      if (found->get_label() == label) return found;
    return nullptr;
  }

  std::filesystem::path folder;
  std::shared_ptr<VotingServer> server;
  std::shared_ptr<VotingEvent> event;
  std::shared_ptr<ParticipantController> members;
  std::shared_ptr<LotController> lots;
  std::shared_ptr<C> screen;
  AdminEventParticipantsPage* page = nullptr;
};

TEST_F(AdminMembersPage, CountersAndButtonsFollowTheStores) {
  struct Case {
    const char* name;
    std::vector<Participant> stored;
    int codes;
    std::vector<std::string> lines;  // what the event card says
    bool sendShown;
    bool sendEnabled;
    bool reCheckShown;
  };
  // Codes are only added: each case has at least as many as the one before.
  const std::vector<Case> cases{
      {"empty", {}, 0, {"Vorgemerkte Mitglieder: 0", "Gültige Mitglieder: 0"}, false, false, false},
      // One of the two keyed members was served already: still two codes
      // are needed.
      {"too few codes",
       {member("10", true, true), member("2", true), member("3", false)},
       1,
       {"Vorgemerkte Mitglieder: 3", "Gültige Mitglieder: 2"},
       true,
       false,
       true},
      {"enough codes",
       {member("10", true), member("2", true)},
       2,
       {"Vorgemerkte Mitglieder: 2", "Gültige Mitglieder: 2"},
       true,
       true,
       true},
      {"no key yet",
       {member("7", false)},
       3,
       {"Vorgemerkte Mitglieder: 1", "Gültige Mitglieder: 0"},
       false,
       false,
       true},
  };
  // Each case deletes every stored member and saves its own list, but codes are never removed.
  // That is why the table orders the cases by rising code count.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& stored : members->participantsAll()) {
      ASSERT_TRUE(members->deleteParticipant(stored.id));
    }
    if (!c.stored.empty()) {
      ASSERT_TRUE(members->saveAll(c.stored));
    }
    while (lots->countWithStatus(LotCode::kActive) < c.codes) addCodes(1);
    open();
    for (const std::string& line : c.lines) EXPECT_TRUE(labelShows(*page, line)) << line;
    EXPECT_EQ(screen->availableCodes(), c.codes);
    auto* send = button(C::kSendInvitations);
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(shows(*send), c.sendShown);
    EXPECT_EQ(send->get_sensitive(), c.sendEnabled);
    ASSERT_NE(button(C::kReCheck), nullptr);
    EXPECT_EQ(shows(*button(C::kReCheck)), c.reCheckShown);
    EXPECT_TRUE(shows(*button(C::kAddMembers)));
    EXPECT_EQ(shows(page->memberList()), !c.stored.empty());
    EXPECT_EQ(labelShows(*page, AdminEventParticipantsPage::kNoMembers), c.stored.empty());
  }
}

// The expected order compares ids as text: "10" comes before "2" because '1' sorts before '2',
// then "Jürgen-21".
TEST_F(AdminMembersPage, TheListFollowsTheSearchInStoreOrder) {
  ASSERT_TRUE(
      members->saveAll({member("2", true), member("10", false), member("Jürgen-21", true)}));
  open();
  std::vector<std::string> ids;
  for (const auto& line : page->memberList().shown()) ids.push_back(line.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"10", "2", "Jürgen-21"}));

  // Searching "1" keeps the ids that contain it: "10" and "Jürgen-21", not "2", and in the same
  // order as before.
  screen->onParticipantSearch("1");
  settle();
  ids.clear();
  for (const auto& line : page->memberList().shown()) ids.push_back(line.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"10", "Jürgen-21"}));

  // With no match, the list itself is hidden and kNoneFound takes the place of kNoMembers.
  screen->onParticipantSearch("xyz");
  settle();
  EXPECT_FALSE(shows(page->memberList()));
  EXPECT_TRUE(labelShows(*page, AdminEventParticipantsPage::kNoneFound));
}

TEST_F(AdminMembersPage, TheDetailDialogFollowsItsMember) {
  ASSERT_TRUE(members->saveAll({member("10", false), member("2f1c/ü", true, true)}));
  open();
  activate("2f1c/ü");
  auto* dialog = page->detailDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->get_visible());
  EXPECT_TRUE(dialog->get_modal());
  EXPECT_EQ(dialog->get_title(), "Mitgliedsnummer: 2f1c/ü");
  // Its buttons fit its width, also with the longer "Erneut senden".
  ASSERT_TRUE(settleUntil([&] { return dialog->get_allocated_width() > 1; }));
  EXPECT_EQ(dialog->get_allocated_width(), MemberDetailDialog::kWidth);
  auto entries = findAll<Gtk::Entry>(*dialog);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->get_text(), "p-2f1c/ü");
  EXPECT_FALSE(entries[0]->get_editable());
  auto checks = findAll<Gtk::CheckButton>(*dialog);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_TRUE(checks[0]->get_active());
  // Clicking the mark changes nothing.
  checks[0]->clicked();
  EXPECT_TRUE(checks[0]->get_active());
  ASSERT_NE(dialogButton(C::kSendAgain), nullptr);
  EXPECT_TRUE(dialogButton(C::kSendAgain)->get_sensitive());
  // For this member, saved with delivered true, Send again is offered and Delete is not sensitive.
  EXPECT_FALSE(dialogButton(C::kDelete)->get_sensitive());

  // An error while it is open shows in the dialog, not under it.
  screen->response.setErrorMessage("Der Server hat die Hinterlegung abgelehnt.");
  redraw();
  // The message gets the "[ERROR]: " prefix inside the dialog, and no error panel of the page
  // shows it at the same time.
  EXPECT_EQ(dialog->errorText(), "[ERROR]: Der Server hat die Hinterlegung abgelehnt.");
  for (auto* panel : findAll<ServerErrorMessage>(*page)) EXPECT_FALSE(panel->isShowing());

  // The member changes in the store: the dialog shows it as stored.
  Participant changed = member("2f1c/ü", true, false);
  ASSERT_TRUE(members->saveParticipant(changed));
  redraw();
  // The same dialog object is refreshed, not rebuilt. This keeps checks[0] pointing at a live
  // widget for the next line.
  ASSERT_EQ(page->detailDialog(), dialog);
  EXPECT_FALSE(checks[0]->get_active());
  ASSERT_NE(dialogButton(C::kSend), nullptr);
  EXPECT_TRUE(dialogButton(C::kDelete)->get_sensitive());

  // Gone from the store: the dialog goes.
  ASSERT_TRUE(members->deleteParticipant("2f1c/ü"));
  redraw();
  EXPECT_EQ(page->detailDialog(), nullptr);

  // A member without a key cannot be sent to.
  activate("10");
  ASSERT_NE(page->detailDialog(), nullptr);
  EXPECT_FALSE(dialogButton(C::kSend)->get_sensitive());
  EXPECT_TRUE(dialogButton(C::kCancel)->get_sensitive());
  dialogButton(C::kCancel)->clicked();
  settle();
  EXPECT_EQ(page->detailDialog(), nullptr);
}

}  // namespace
}  // namespace vorlix::test
