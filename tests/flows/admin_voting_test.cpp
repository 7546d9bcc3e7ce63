// The voting editor against the local server: defining votings of every
// type, saving from the title bar and the bottom button, refused saves,
// status changes, the date drop-downs, the option boxes, the discard
// question, the description editor, and export and import of voting files.

#include <algorithm>
#include <fstream>
#include <sstream>

#include "admin_flow.h"
#include "async/run_sync.h"
#include "message_type/voting_definition.h"
#include "message_type/voting_start_declaration.h"
#include "objects/voting_server.h"
#include "objects/voting_type.h"
#include "ui/admin/admin_markdown_controller.h"
#include "ui/admin/admin_voting_controller.h"
#include "ui/voting_result/voting_result_controller.h"
#include "utils/date_time.h"
#include "utils/s_utils.h"

namespace vorlix::test {
namespace {

using Kind = VotingDateEntry::Kind;

// Wraps the text in a TextInput so a test can call the editor's title handler with the same kind
// of value a text field would pass.
TextInput typed(const std::string& text) {
  TextInput input;
  input.setText(text);
  return input;
}

// Reads the whole file through its stream buffer into one string. A file that cannot be opened
// gives an empty string rather than an exception, so the export checks on its content fail instead
// of throwing.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fixture on top of AdminFlow, using its list, window, server, wallet and home members and its
// pump and settle helpers. Each test must set overview with openOverview first, because openEditor
// and serverVotings dereference it.
class AdminVotingFlow : public AdminFlow {
 public:
  // An event of our own with one voting "Erste", its overview open.
  std::shared_ptr<AdminEventController> openOverview() {
    // The list has to open before an event can be defined. The refresh lets the list know the new
    // event, so openEvent can find it by the returned id.
    EXPECT_TRUE(openList());
    const std::string id = defineEvent("verein", "Klausur in Ölmühle", {"Erste"});
    runSync(list->onRefresh());
    return openEvent(id);
  }

  // The editor of the overview's voting at that index, or of a new voting.
  std::shared_ptr<AdminVotingController> openEditor(std::optional<size_t> index = std::nullopt) {
    // With no index the voting stays empty, and the editor opens for a new voting. at() throws on
    // an index past the event's votings instead of reading beyond them.
    std::optional<Voting> voting;
    if (index) voting = overview->event->votings.at(*index);
    overview->run(overview->onGoToVoting(voting));
    // The cast is null when something other than the voting editor ends up on top. The EXPECT
    // records that, and callers stop on the null with ASSERT_TRUE.
    auto editor = std::dynamic_pointer_cast<AdminVotingController>(window.top());
    EXPECT_NE(editor, nullptr);
    return editor;
  }

  static void addOption(AdminVotingController& editor, const std::string& title,
                        const std::string& link = "https://") {
    editor.onAddVotingOption();
    editor.onVotingOptionChanged(editor.voting.options.back().localKey, true, link, "", title);
  }

  // Fills a new voting: title, type and options.
  static void fill(AdminVotingController& editor, const std::string& title,
                   const std::string& type, const std::vector<std::string>& options) {
    editor.onVotingTitleChanged(typed(title));
    editor.onVotingTypeChanged(type);
    for (const auto& option : options) addOption(editor, option);
  }

  // The event's votings as the server has them now.
  std::vector<Voting> serverVotings() {
    // A separate VotingEvent holding only the event id is filled from a fresh signed details
    // request. The result therefore reflects what the server stores, not the overview's possibly
    // stale copy.
    VotingEvent read;
    read.eventId = overview->event->eventId;
    ServerResponse answer = runSync(read.sEventDetailsRequest(*server, wallet->account.get()));
    EXPECT_TRUE(read.applyEventDetails(answer));
    return read.votings;
  }

  // Returns the first voting whose title matches exactly, or nullopt. The tests keep titles unique
  // within the event.
  std::optional<Voting> serverVoting(const std::string& title) {
    for (auto& voting : serverVotings())
      if (voting.title == title) return voting;
    return std::nullopt;
  }

  // The onOpen hook and the clock override are set by some tests. Both are cleared before the base
  // teardown, so a test that fails halfway does not leave them set for the next one.
  void TearDown() override {
    window.onOpen = nullptr;
    setDateTimeNowForTesting({});
    AdminFlow::TearDown();
  }

  std::shared_ptr<AdminEventController> overview;
};

TEST_F(AdminVotingFlow, EveryTypeIsDefinedFromTheBottomButtonAndTheOverviewShowsIt) {
  overview = openOverview();
  ASSERT_TRUE(overview);
  // Each type gets its own fresh editor on the same overview. The event therefore ends with
  // "Erste" plus one voting per type, as the final size check expects.
  for (const auto& [type, typeTitle] : VotingType::types()) {
    SCOPED_TRACE(type);
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->editMode) << "a new voting opens editable";
    EXPECT_EQ(editor->saveButtonLabel(), "Abstimmung einrichten");
    const std::string title = "Wahl „" + typeTitle + "“ für Übermorgen";
    // An empty option in the middle is dropped; the others are numbered.
    fill(*editor, title, type, {"Ja", "Nein"});
    // The third option added here is empty. Reordering it from index 2 to 1 puts it between "Ja"
    // and "Nein", and clearing its title makes it the empty middle option.
    editor->onAddVotingOption();
    editor->onVotingOptionReorder(2, 1);
    editor->onVotingOptionChanged(editor->voting.options[1].localKey, false, "https://", "", "");
    EXPECT_TRUE(editor->allowSave());

    // true is the bottom button. pump and settle let the overview finish its reload before the
    // rows and the server are compared.
    runSync(editor->onVotingSave(true));
    EXPECT_FALSE(editor->response.hasError()) << editor->response.errorMessage().value_or("");
    EXPECT_EQ(window.top(), std::static_pointer_cast<ScreenController>(overview))
        << "the bottom button closes the editor";
    pump(0);
    settle(overview->response);

    auto saved = serverVoting(title);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->type, type);
    // Only spaces are replaced in the expected name. For example, "Budget 2027" becomes
    // "Budget_2027", and quotes and umlauts are kept.
    std::string name = title;
    std::replace(name.begin(), name.end(), ' ', '_');
    EXPECT_EQ(saved->name, name) << "spaces become underscores";
    ASSERT_EQ(saved->options.size(), 2u);
    EXPECT_EQ(saved->options[0].id, "0");
    EXPECT_EQ(saved->options[0].name, "Ja");
    // Since the empty middle option was dropped, "Nein" gets id "1" rather than "2".
    EXPECT_EQ(saved->options[1].id, "1");
    EXPECT_EQ(saved->options[0].clientData.linkUrl, "") << "a lone scheme is no link";
    const auto rows = overview->votingRows();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const AdminVotingRow& row) {
      return row.title == title && row.typeTitle == typeTitle;
    }));
  }
  EXPECT_EQ(serverVotings().size(), 1 + VotingType::types().size());
}

TEST_F(AdminVotingFlow, BottomButtonClosesWithTrue) {
  overview = openOverview();
  ASSERT_TRUE(overview);
  // The editor is opened directly with window.open so the test holds the Task that the window
  // resolves when the screen closes. The empty last argument means a new voting.
  auto editor = AdminVotingController::create(wallet->account, overview->event, server, {});
  Task<std::any> shown = window.open(editor);
  fill(*editor, "Ergebnis als Wert", "single-choice", {"A", "B"});
  runSync(editor->onVotingSave(true));
  pump(0);
  ASSERT_TRUE(shown.done());
  std::any result = shown.takeResult();
  // The pointer form of any_cast checks that the result holds a bool without throwing when it does
  // not.
  ASSERT_NE(std::any_cast<bool>(&result), nullptr);
  EXPECT_TRUE(std::any_cast<bool>(result));
}

TEST_F(AdminVotingFlow, TitleBarSaveStaysOpenAndTheSecondSaveUpdatesTheSameVoting) {
  overview = openOverview();
  ASSERT_TRUE(overview);
  auto editor = openEditor();
  ASSERT_TRUE(editor);
  fill(*editor, "Budget 2027", "consensus-5", {"Plan A", "Plan B"});
  EXPECT_TRUE(editor->hasUnsavedChanges());
  // false is the title-bar save. The editor stays on top, takes its id from the server's answer
  // and switches its button label to the change wording.
  runSync(editor->onVotingSave(false));
  ASSERT_FALSE(editor->response.hasError()) << editor->response.errorMessage().value_or("");
  EXPECT_EQ(window.top(), std::static_pointer_cast<ScreenController>(editor)) << "stays open";
  ASSERT_TRUE(editor->voting.hasId()) << "the id comes from the answer";
  EXPECT_EQ(editor->saveButtonLabel(), "Abstimmung ändern");
  EXPECT_FALSE(editor->hasUnsavedChanges());
  // The name check leaves out the voting being edited. Otherwise a voting that has been saved once
  // would collide with its own row.
  EXPECT_FALSE(editor->votingNameExists()) << "its own row is no other voting";

  editor->onVotingTitleChanged(typed("Budget 2027 (geändert)"));
  runSync(editor->onVotingSave(false));
  ASSERT_FALSE(editor->response.hasError()) << editor->response.errorMessage().value_or("");
  const auto votings = serverVotings();
  // Two means "Erste" plus this voting. If the second save had defined a new voting instead of
  // updating, the count would be three.
  EXPECT_EQ(votings.size(), 2u) << "updated, not defined again";
  EXPECT_TRUE(serverVoting("Budget 2027 (geändert)"));

  // Nothing unsaved: back closes without a question, and the overview
  // shows the saved voting.
  window.goBack();
  EXPECT_TRUE(window.okCancelDialogs.empty());
  pump(0);
  settle(overview->response);
  EXPECT_EQ(overview->event->votings.size(), 2u);
  EXPECT_EQ(overview->event->votings.back().title, "Budget 2027 (geändert)");
  EXPECT_EQ(overview->lastVotingId, "");
}

TEST_F(AdminVotingFlow, RefusedSaveNeverShowsAsSavedAndTheDiscardQuestionStillComes) {
  overview = openOverview();
  ASSERT_TRUE(overview);
  auto editor = openEditor(0);
  ASSERT_TRUE(editor);
  EXPECT_FALSE(editor->editMode) << "an existing voting opens read-only";
  ASSERT_TRUE(editor->allowEdit());
  // An existing voting opens read-only, so edit mode has to be switched on before the title can
  // change.
  editor->setEditMode();
  editor->onVotingTitleChanged(typed("Erste, umbenannt"));
  // Started meanwhile from elsewhere: the server refuses the change.
  ASSERT_EQ(sendSigned(votingStartDeclaration(*overview->event, editor->voting)).statusCode, 200);
  // The server refuses the rename of the started voting. The editor keeps the change as unsaved,
  // is not busy, is not accepted, and flags the admin to reload the event.
  runSync(editor->onVotingSave(false));
  EXPECT_TRUE(editor->response.hasError());
  EXPECT_FALSE(editor->response.isBusy);
  EXPECT_TRUE(editor->hasUnsavedChanges());
  EXPECT_FALSE(editor->accepted);
  EXPECT_TRUE(list->admin->forceUpdateEvent);

  // The question must be answered: "Nein" keeps the editor, "Ja" leaves it.
  window.goBack();
  // No answer is queued for this question, which counts as "Nein", so after pump the editor is
  // still on top. The queued true on the second back lets it close.
  ASSERT_EQ(window.okCancelDialogs.size(), 1u);
  EXPECT_EQ(window.okCancelDialogs[0].title, "Änderungen verwerfen?");
  EXPECT_FALSE(window.okCancelDialogs[0].dismissible);
  EXPECT_EQ(window.okCancelDialogs[0].okLabel, "Ja");
  EXPECT_EQ(window.okCancelDialogs[0].cancelLabel, "Nein");
  pump(0);
  EXPECT_EQ(window.top(), std::static_pointer_cast<ScreenController>(editor));
  window.okCancelAnswers.push_back(true);
  window.goBack();
  pump(0);
  EXPECT_EQ(window.top(), std::static_pointer_cast<ScreenController>(overview));
  settle(overview->response);
  // The overview is reloaded from the server, so the local rename that was refused is not shown
  // there.
  EXPECT_EQ(overview->event->votings.front().title, "Erste") << "the refused title never shows";
  EXPECT_EQ(serverVotings().front().title, "Erste");
}

TEST_F(AdminVotingFlow, StartEndAndCountFromTheEditorThenItsResults) {
  overview = openOverview();
  ASSERT_TRUE(overview);
  auto editor = openEditor(0);
  ASSERT_TRUE(editor);
  ASSERT_TRUE(editor->allowChangeStatus());
  // Every status change asks a question, answered "Ja" by the queued true. The loop expects the
  // status to move prepared, open, closed, finished in that order. The flag is reset before each
  // step, so every step must set it again.
  for (const char* next : {"open", "closed", "finished"}) {
    SCOPED_TRACE(next);
    list->admin->forceUpdateEvent = false;
    window.okCancelAnswers.push_back(true);
    runSync(editor->onVotingStatusChang());
    EXPECT_FALSE(editor->response.hasError()) << editor->response.errorMessage().value_or("");
    EXPECT_EQ(editor->voting.status, next) << "read back from the server";
    EXPECT_FALSE(editor->hasUnsavedChanges());
    EXPECT_FALSE(editor->allowEdit());
    EXPECT_TRUE(list->admin->forceUpdateEvent);
  }
  // Nobody took part, so the counted result has zero participants.
  EXPECT_EQ(editor->voting.votingResult.participants, 0);
  // A counted voting's button shows its results.
  const size_t questions = window.okCancelDialogs.size();
  // On a finished voting the same button opens the result screen without asking, so the dialog
  // count stays unchanged.
  editor->run(editor->onVotingStatusChang());
  auto results = std::dynamic_pointer_cast<VotingResultController>(window.top());
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->voting.id, editor->voting.id);
  EXPECT_EQ(window.okCancelDialogs.size(), questions);
  // The first back closes the result screen, the second closes the editor.
  window.goBack();
  window.goBack();
  pump(0);
  settle(overview->response);
  EXPECT_EQ(overview->event->votings.front().status, "finished");
}

TEST_F(AdminVotingFlow, FailuresOfStatusChangeAndDetailsAreShownOnTheEditor) {
  overview = openOverview();
  ASSERT_TRUE(overview);
  auto editor = openEditor(0);
  ASSERT_TRUE(editor);
  ASSERT_EQ(sendSigned(votingStartDeclaration(*overview->event, editor->voting)).statusCode, 200);
  // "Nein" sends nothing.
  runSync(editor->onVotingStatusChang());
  EXPECT_TRUE(window.okDialogs.empty());
  // The editor still thinks it prepared; the server refuses to start it again.
  window.okCancelAnswers.push_back(true);
  // The editor still holds the status from before the outside start, so it tries to start the
  // voting again. The server's refusal arrives as an ok dialog starting with "Fehler: ", and the
  // event is flagged for reload.
  runSync(editor->onVotingStatusChang());
  ASSERT_EQ(window.okDialogs.size(), 1u);
  EXPECT_TRUE(window.okDialogs[0].starts_with("Fehler: ")) << window.okDialogs[0];
  EXPECT_TRUE(list->admin->forceUpdateEvent);
  // Reading the details again brings in the status the server now has.
  runSync(editor->requestVotingDetails());
  EXPECT_EQ(editor->voting.status, "open");

  // A voting the server does not know: the error shows, the voting stays.
  Voting unknown = editor->voting;
  // The prefix is kept and a made-up id of 40 'q' characters is attached, which the server does
  // not know. The failed request must leave the local id and title as they were.
  unknown.id = "verein/" + std::string(40, 'q');
  auto other = AdminVotingController::create(wallet->account, overview->event, server, unknown);
  runSync(other->requestVotingDetails());
  EXPECT_TRUE(other->response.hasError());
  EXPECT_EQ(other->voting.id, unknown.id);
  EXPECT_EQ(other->voting.title, "Erste");
}

TEST_F(AdminVotingFlow, DateDropDownsOfferFutureDatesAndTheirPickingIsChecked) {
  overview = openOverview();
  ASSERT_TRUE(overview);
  // Two votings of the event with planned moments, one in the past.
  const DateTime now = dateTimeNow();
  const DateTime soon = localDateTime(toLocal(now).year + 1, 3, 4, 18, 30);
  Voting planned = overview->event->votings.front();
  planned.id = "a";
  planned.periodStart = soon;
  planned.periodEnd = soon + std::chrono::hours(2);
  Voting old = planned;
  old.id = "b";
  old.periodStart = now - std::chrono::hours(48);
  overview->event->votings = {planned, old, planned};

  auto editor = openEditor();
  ASSERT_TRUE(editor);
  // From {planned, old, planned} only soon is offered, and only once. The past start of old is
  // left out, and "no date" comes first while "Neues Datum" comes last.
  auto start = editor->getVotingDates(true);
  ASSERT_EQ(start.size(), 3u) << "no date, the future start once, new";
  EXPECT_EQ(start[0], (VotingDateEntry{Kind::date, std::nullopt, ""}));
  EXPECT_EQ(start[1].date, soon);
  EXPECT_EQ(start[1].label, SUtils::formatDateTimeShort(soon));
  EXPECT_EQ(start[2].kind, Kind::pickNew);
  EXPECT_EQ(start[2].label, "Neues Datum");
  EXPECT_EQ(editor->selectedDateIndex(true), 0u);

  // Choosing soon sets it as the start. Its entry then changes to the remove entry "Entfernen",
  // and the selected index reported is still 0.
  runSync(editor->onDateChanged(start[1], true));
  EXPECT_EQ(editor->voting.periodStart, soon);
  start = editor->getVotingDates(true);
  ASSERT_EQ(start.size(), 3u);
  EXPECT_EQ(start[1].kind, Kind::remove);
  EXPECT_EQ(start[1].label, "Entfernen");
  EXPECT_EQ(editor->selectedDateIndex(true), 0u);

  // Cancelling either picker changes nothing.
  runSync(editor->onDateChanged(start.back(), true));
  window.dateAnswers.push_back(CalendarDate{2031, 5, 6});
  runSync(editor->onDateChanged(start.back(), true));
  EXPECT_EQ(editor->voting.periodStart, soon);
  // Both openings of the date picker are recorded. Each allows today up to the first of January
  // ten years on and starts at the day of the current start.
  ASSERT_EQ(window.dateRanges.size(), 2u);
  const LocalDateTime today = toLocal(now);
  const LocalDateTime soonDay = toLocal(soon);
  EXPECT_EQ(window.dateRanges[0].first, (CalendarDate{today.year, today.month, today.day}));
  EXPECT_EQ(window.dateRanges[0].last, (CalendarDate{today.year + 10, 1, 1}));
  EXPECT_EQ(window.dateInitials[0], (CalendarDate{soonDay.year, soonDay.month, soonDay.day}));

  // A moment in the past is refused with an alert.
  window.dateAnswers.push_back(CalendarDate{today.year, today.month, today.day});
  window.timeAnswers.push_back(TimeOfDay{0, 0});
  runSync(editor->onDateChanged(start.back(), true));
  EXPECT_EQ(editor->voting.periodStart, soon);
  ASSERT_EQ(window.okDialogs.size(), 1u);
  EXPECT_NE(window.okDialogs[0].find("Zukunft"), std::string::npos);

  // An end before the start: the picker refuses it, and a candidate that
  // lies before the start blocks saving.
  window.dateAnswers.push_back(CalendarDate{soonDay.year, soonDay.month, soonDay.day});
  window.timeAnswers.push_back(TimeOfDay{9, 0});
  runSync(editor->onDateChanged(editor->getVotingDates(false).back(), false));
  EXPECT_FALSE(editor->voting.periodEnd);
  EXPECT_EQ(window.okDialogs.size(), 2u);
  EXPECT_EQ(window.dateRanges.back().first,
            (CalendarDate{soonDay.year, soonDay.month, soonDay.day}));

  // The second of January of the following year at 08:15 is after the start, so the end is
  // accepted.
  window.dateAnswers.push_back(CalendarDate{soonDay.year + 1, 1, 2});
  window.timeAnswers.push_back(TimeOfDay{8, 15});
  runSync(editor->onDateChanged(editor->getVotingDates(false).back(), false));
  EXPECT_EQ(editor->voting.periodEnd, localDateTime(soonDay.year + 1, 1, 2, 8, 15));

  fill(*editor, "Mit Terminen", "yes-no-rating", {"Ja"});
  // soon plus 500 days lies past the end, which is only about ten months after soon. With the
  // start after the end, a period error is raised and saving is blocked, so the forced save sends
  // nothing and no id appears.
  const DateTime later = soon + std::chrono::hours(24 * 500);
  runSync(editor->onDateChanged(VotingDateEntry{Kind::date, later, ""}, true));
  EXPECT_TRUE(editor->periodError());
  EXPECT_FALSE(editor->allowSave());
  runSync(editor->onVotingSave(false));
  EXPECT_TRUE(editor->response.hasError());
  EXPECT_FALSE(editor->voting.hasId()) << "nothing was sent";

  // "Entfernen" clears the date; no placeholder year reaches what is saved.
  const auto removeEntry = editor->getVotingDates(true);
  auto remove = std::find_if(removeEntry.begin(), removeEntry.end(),
                             [](const auto& entry) { return entry.kind == Kind::remove; });
  ASSERT_NE(remove, removeEntry.end());
  runSync(editor->onDateChanged(*remove, true));
  EXPECT_FALSE(editor->voting.periodStart);
  runSync(editor->onVotingSave(false));
  ASSERT_FALSE(editor->response.hasError()) << editor->response.errorMessage().value_or("");
  auto saved = serverVoting("Mit Terminen");
  ASSERT_TRUE(saved);
  EXPECT_FALSE(saved->periodStart);
  EXPECT_EQ(saved->periodEnd, localDateTime(soonDay.year + 1, 1, 2, 8, 15));
}

TEST_F(AdminVotingFlow, OptionBoxesTitleCheckAndTheDescriptionEditor) {
  overview = openOverview();
  ASSERT_TRUE(overview);
  auto editor = openEditor();
  ASSERT_TRUE(editor);
  // A new voting named like an existing one is flagged.
  editor->onVotingTitleChanged(typed("  Erste "));
  EXPECT_EQ(editor->titleError, "Diese Überschrift existiert bereits");
  editor->onVotingTypeChanged("single-choice");
  // The link is stored with its surrounding spaces trimmed, as the check on the first option
  // shows.
  addOption(*editor, "Eins", " https://example.org/ä ");
  addOption(*editor, "Zwei");
  addOption(*editor, "Drei");
  EXPECT_FALSE(editor->allowSave());
  editor->onVotingTitleChanged(typed("Neue"));
  EXPECT_FALSE(editor->titleError);
  EXPECT_TRUE(editor->allowSave());
  EXPECT_EQ(editor->voting.options[0].clientData.linkUrl, "https://example.org/ä");

  // Keyboard moves, at the ends too.
  editor->onVotingOptionMove(editor->voting.options[2].localKey, -1);
  editor->onVotingOptionMove(editor->voting.options[0].localKey, -1);
  editor->onVotingOptionMove(editor->voting.options[2].localKey, +1);
  std::vector<std::string> names;
  for (const auto& option : editor->voting.options) names.push_back(option.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Eins", "Drei", "Zwei"}));

  // Deleting asks; "Abbrechen" keeps it.
  runSync(editor->onVotingOptionDelete(editor->voting.options[1].localKey));
  EXPECT_EQ(editor->voting.options.size(), 3u);
  window.okCancelAnswers.push_back(true);
  runSync(editor->onVotingOptionDelete(editor->voting.options[1].localKey));
  EXPECT_EQ(editor->voting.options.size(), 2u);
  EXPECT_EQ(window.okCancelDialogs.back().title, "Abstimmungs-Option löschen?");

  // The description editor: its text replaces the description; leaving it
  // without a result keeps the description.
  window.onOpen = [this](std::shared_ptr<ScreenController> screen) {
    if (auto markdown = std::dynamic_pointer_cast<AdminMarkdownController>(screen)) {
      EXPECT_EQ(markdown->title, "Neue");
      window.close(*markdown, std::string("## Hintergrund\n\nMehr dazu."));
    }
  };
  runSync(editor->onVotingDescriptionEdit());
  EXPECT_EQ(editor->voting.clientData.description, "## Hintergrund\n\nMehr dazu.");
  window.onOpen = [this](std::shared_ptr<ScreenController> screen) {
    // Closing with an empty result leaves the description unchanged.
    if (std::dynamic_pointer_cast<AdminMarkdownController>(screen)) window.close(*screen, {});
  };
  runSync(editor->onVotingDescriptionEdit());
  EXPECT_EQ(editor->voting.clientData.description, "## Hintergrund\n\nMehr dazu.");
  window.onOpen = nullptr;

  // Back with an open option box closes only the boxes (an empty one goes).
  editor->onAddVotingOption();
  editor->onVotingOptionStartEdit(editor->voting.options[0].localKey);
  window.goBack();
  EXPECT_EQ(window.top(), std::static_pointer_cast<ScreenController>(editor));
  EXPECT_TRUE(window.okCancelDialogs.size() == 2u) << "no discard question yet";
  EXPECT_EQ(editor->voting.options.size(), 2u);
  EXPECT_TRUE(std::none_of(editor->voting.options.begin(), editor->voting.options.end(),
                           [](const VotingOption& option) { return option.edit; }));
  // Now nothing is open for editing, so back asks the discard question. No answer is queued, so
  // the editor stays.
  window.goBack();
  ASSERT_EQ(window.okCancelDialogs.size(), 3u);
  EXPECT_EQ(window.okCancelDialogs.back().title, "Änderungen verwerfen?");
  pump(0);
  EXPECT_EQ(window.top(), std::static_pointer_cast<ScreenController>(editor));
}

TEST_F(AdminVotingFlow, ExportWritesTheFileAndImportMakesANewVoting) {
  overview = openOverview();
  ASSERT_TRUE(overview);
  auto editor = openEditor(0);
  ASSERT_TRUE(editor);
  // A fixed clock makes the timestamp suffix of the proposed file name predictable: two-digit
  // year, month and day, then hour and minute.
  setDateTimeNowForTesting([] { return localDateTime(2026, 7, 8, 9, 5); });

  // Cancelled: nothing written, nothing confirmed.
  runSync(editor->onExportVoting());
  EXPECT_TRUE(window.messages.empty());
  ASSERT_EQ(window.proposedSaveNames.size(), 1u);
  EXPECT_EQ(window.proposedSaveNames[0].find("Vorlix-Voting--"), 0u);
  EXPECT_TRUE(window.proposedSaveNames[0].ends_with("--260708-0905.txt"))
      << window.proposedSaveNames[0];
  // A folder that does not exist: the failure is shown, not "gespeichert".
  window.saveFileAnswers.push_back(home / "fehlt" / "abstimmung.txt");
  runSync(editor->onExportVoting());
  EXPECT_TRUE(window.messages.empty());
  ASSERT_EQ(window.okDialogs.size(), 1u);
  EXPECT_NE(window.okDialogs[0].find("nicht gespeichert"), std::string::npos);

  const auto file = home / "Abstimmung Ölmühle.txt";
  window.saveFileAnswers.push_back(file);
  runSync(editor->onExportVoting());
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0], "Die Datei wurde gespeichert in: " + file.string());
  const std::string text = readFile(file);
  EXPECT_EQ(text.find("Message-Type: voting-definition\nEvent-Id: "), 0u) << text;
  EXPECT_NE(text.find("Voting-Id: "), std::string::npos);
  // The real clock is restored before leaving, so later saves are not stamped with the fixed time.
  setDateTimeNowForTesting({});
  window.goBack();
  pump(0);
  settle(overview->response);

  // Imported into a new editor: a new voting whose title exists already.
  auto fresh = openEditor();
  ASSERT_TRUE(fresh);
  // The hash from before the import is kept to show that the import changes the voting while
  // savedHash still holds the old value.
  const std::string before = fresh->voting.hash();
  window.openFileAnswers.push_back(file);
  runSync(fresh->onImportVoting());
  // The one ok dialog is the export failure from above. The import itself raised no alert.
  EXPECT_TRUE(window.okDialogs.size() == 1u) << "no new alert";
  EXPECT_FALSE(fresh->voting.hasId());
  EXPECT_EQ(fresh->voting.status, "");
  EXPECT_EQ(fresh->voting.title, "Erste");
  EXPECT_EQ(fresh->titleTextController.text, "Erste");
  EXPECT_EQ(fresh->titleError, "Diese Überschrift existiert bereits");
  EXPECT_NE(fresh->voting.hash(), before);
  EXPECT_EQ(fresh->savedHash, before) << "leaving asks before the import is dropped";

  // The title is changed first, since the imported duplicate "Erste" would block saving. The save
  // then defines a second voting.
  fresh->onVotingTitleChanged(typed("Erste, eingelesen"));
  runSync(fresh->onVotingSave(false));
  ASSERT_FALSE(fresh->response.hasError()) << fresh->response.errorMessage().value_or("");
  EXPECT_EQ(serverVotings().size(), 2u) << "a new voting, the first unchanged";
  EXPECT_TRUE(serverVoting("Erste"));
}

TEST_F(AdminVotingFlow, AFileThatIsNoAcceptableVotingChangesNothing) {
  // Template of a voting file with TYPE and NAME placeholders. withType replaces the first
  // occurrence of each four-character placeholder.
  const std::string good =
      "Message-Type: voting-definition\nEvent-Id: e/1\nVoting-Id: v-9\n"
      "Voting-Data:\n  name: Wahl\n  title: Wahl\n  type: TYPE\n  status: finished\n"
      "  voting_result:\n    participants: 12\n"
      "  options:\n  - id: '0'\n    name: NAME\n    client_data: ''\n  client_data: ''\n";
  auto withType = [&](const std::string& type, const std::string& name = "Ja") {
    std::string text = good;
    text.replace(text.find("TYPE"), 4, type);
    text.replace(text.find("NAME"), 4, name);
    return text;
  };
  // A counted voting in the file becomes a new, prepared one.
  auto accepted = AdminVotingController::readImport(withType("multiple-choice-all"));
  ASSERT_TRUE(accepted.voting) << accepted.error;
  EXPECT_FALSE(accepted.voting->id);
  EXPECT_EQ(accepted.voting->status, "");
  EXPECT_EQ(accepted.voting->votingResult.participants, 0);

  // Each text must be refused with a non-empty reason. "null" is a YAML null, so no type is given,
  // 401 characters make the option name too long, and "''" is an empty name.
  const struct {
    const char* what;
    std::string text;
  } refused[] = {
      {"empty", ""},
      {"plain text", "Einkaufsliste: Milch, Brot"},
      {"a wallet", "WALLET_ID: 1\nPRIVATE_KEY_X_ENC: abc\n"},
      {"no YAML", "Voting-Data: [unclosed"},
      {"unknown type", withType("ranked-choice")},
      {"no type", withType("null")},
      {"option too long", withType("single-choice", std::string(401, 'x'))},
      {"option without name", withType("single-choice", "''")},
  };
  for (const auto& [what, text] : refused) {
    SCOPED_TRACE(what);
    auto result = AdminVotingController::readImport(text);
    EXPECT_FALSE(result.voting);
    EXPECT_FALSE(result.error.empty());
  }

  // On the screen: the reason is shown and the voting stays as it was.
  overview = openOverview();
  ASSERT_TRUE(overview);
  auto editor = openEditor();
  ASSERT_TRUE(editor);
  editor->onVotingTitleChanged(typed("Meine"));
  const std::string before = editor->voting.hash();
  const auto file = home / "liste.txt";
  // Plain text that holds no voting. The alert names the reason, and the editor's hash and title
  // field stay as they were.
  std::ofstream(file) << "Einkaufsliste: Milch, Brot\n";
  window.openFileAnswers.push_back(file);
  runSync(editor->onImportVoting());
  ASSERT_EQ(window.okDialogs.size(), 1u);
  EXPECT_EQ(window.okDialogs[0],
            "Abstimmung importieren: Die Datei enthält keine Abstimmung und wurde nicht "
            "übernommen.");
  EXPECT_EQ(editor->voting.hash(), before);
  EXPECT_EQ(editor->titleTextController.text, "Meine");
}

}  // namespace
}  // namespace vorlix::test
