// The event editors against the local server: a new event in two steps,
// text and settings of an existing one, refused edits, the read-only forms
// and the settings' validation.

#include "admin_flow.h"
#include "async/run_sync.h"
#include "objects/voting_server.h"
#include "ui/admin/admin_event_edit_settings_controller.h"
#include "ui/admin/admin_event_edit_text_controller.h"
#include "ui/admin/admin_markdown_controller.h"
#include "utils/date_time.h"
#include "utils/s_utils.h"

namespace vorlix::test {
namespace {

using Field = AdminEventEditSettingsController::Field;

// A TextInput holding the given text, passed to the editors as if typed.
TextInput typed(const std::string& text) {
  TextInput input;
  input.setText(text);
  return input;
}

// AdminFlow plus helpers to open the editors, read events back from the server and submit.
class AdminEventEditFlow : public AdminFlow {
 public:
  // Reads the event fresh from the server by id, independent of what the screens hold; a failed
  // read is reported with the server's message.
  VotingEvent serverCopy(const std::string& eventId) {
    VotingEvent read;
    read.eventId = eventId;
    ServerResponse answer = runSync(read.sEventDetailsRequest(*server, wallet->account.get()));
    EXPECT_TRUE(read.applyEventDetails(answer)) << answer.errorMessage().value_or("");
    return read;
  }

  // Casts the top screen to the wanted editor type. It gives null, and records a failure, when
  // another screen is on top, so callers check the result with ASSERT_TRUE.
  template <class C>
  std::shared_ptr<C> topAs() {
    auto screen = std::dynamic_pointer_cast<C>(window.top());
    EXPECT_NE(screen, nullptr) << "another screen on top";
    return screen;
  }

  // Opens the list and then the first event with the given name; it records a failure and returns
  // null when there is none.
  std::shared_ptr<AdminEventController> openDemo(const std::string& name) {
    EXPECT_TRUE(openList());
    for (const auto& event : *list->events) {
      if (event->name == name) return openEvent(event->eventId);
    }
    ADD_FAILURE() << "no event " << name;
    return nullptr;
  }

  std::shared_ptr<AdminEventEditTextController> openText(AdminEventController& overview) {
    overview.run(overview.onEventEditText());
    return topAs<AdminEventEditTextController>();
  }

  std::shared_ptr<AdminEventEditSettingsController> openSettings(AdminEventController& overview) {
    overview.run(overview.onEventEditSettings());
    return topAs<AdminEventEditSettingsController>();
  }

  // Submits and waits for the answer.
  template <class C>
  void submit(C& editor) {
    // run only starts the handler; settle waits for the editor's response, so the checks after
    // submit see the server's answer.
    editor.run(editor.onSubmit());
    settle(editor.response);
  }
};

// A new event starts in the text editor, labelled "Weiter", where the name is required and the
// date is today. Submitting replaces it with the settings editor, which needs a turnout before it
// can create the event. The date picker range is checked for a year Y as Y-01-01 to Y+10-01-01;
// the queued answer on Y+1-02-15 makes the shown date end in ".Y+1".
TEST_F(AdminEventEditFlow, NewEventInTwoStepsIsDefinedAndListed) {
  ASSERT_TRUE(openList());
  const size_t before = list->events->size();
  list->run(list->onCreateNewEvent());
  auto text = topAs<AdminEventEditTextController>();
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->isNew());
  EXPECT_EQ(text->submitLabel(), "Weiter");
  EXPECT_EQ(text->nameLabel(), "Name  (*)");
  EXPECT_FALSE(text->allowSubmit()) << "no name yet";
  EXPECT_EQ(text->dateText(), SUtils::formatDate(dateTimeNow()));

  // The date picker offers this year to ten years on; the chosen day stays.
  const int year = toLocal(dateTimeNow()).year;
  // The picker's answer is queued before it opens; without a queued answer the date would not
  // change.
  window.dateAnswers.push_back(CalendarDate{year + 1, 2, 15});
  runSync(text->onDateOpen());
  ASSERT_EQ(window.dateRanges.size(), 1u);
  EXPECT_EQ(window.dateRanges[0], (DateRange{CalendarDate{year, 1, 1}, CalendarDate{year + 10, 1, 1}}));
  const std::string chosenDate = text->dateText();
  EXPECT_TRUE(chosenDate.ends_with("." + std::to_string(year + 1))) << chosenDate;

  // The description comes from the Markdown editor, trimmed.
  text->onTitleChanged(typed("Sommerfest am Mühlbach – 夏"));
  // The Markdown editor opens with the event's title.
  text->run(text->onDescriptionEdit());
  auto markdown = topAs<AdminMarkdownController>();
  ASSERT_TRUE(markdown);
  EXPECT_EQ(markdown->title, "Sommerfest am Mühlbach – 夏");
  markdown->onChanged(typed("Grillen"));
  // The selection starts at 0 and format 0 is applied; the result "**Grillen**" is then extended
  // with two line breaks, which are trimmed on the way back.
  markdown->textController.selectionStart = 0;
  markdown->applyFormat(0);
  markdown->onChanged(TextInput{markdown->textController.text + "\n\n", 0, 0});
  // Leaving the Markdown editor asks for confirmation; the queued true accepts, and pump lets the
  // result reach the text editor.
  window.okCancelAnswers.push_back(true);
  window.goBack();
  pump(20);
  EXPECT_EQ(text->description(), "**Grillen**");
  // Typed with spaces around it; the server copy must hold it trimmed.
  text->onShortDescriptionChanged(typed("  Für alle  "));

  ASSERT_TRUE(text->allowSubmit());
  // Waits for the settings editor that takes its place: not awaited here.
  text->run(text->onSubmit());
  // The settings editor took the text editor's place: directly below it on the stack is the list.
  auto settings = topAs<AdminEventEditSettingsController>();
  ASSERT_TRUE(settings);
  EXPECT_EQ(window.stack()[window.stack().size() - 2], list) << "the text editor was replaced";
  EXPECT_EQ(settings->submitLabel(), "Veranstaltung erzeugen");
  EXPECT_TRUE(settings->allowEdit());
  // Defaults shown, the turnout empty: nothing can be sent yet.
  EXPECT_EQ(settings->estimatedTurnout.text, "");
  // The turnout field is empty, so submitting is not allowed.
  EXPECT_FALSE(settings->allowSubmit());
  // The default rule values shown for a new event.
  for (auto [field, expected] : {std::pair{Field::counterWidth, "4"},
                                 {Field::namingCheckDigits, "1"},
                                 {Field::namingGroupLength, "4"},
                                 {Field::codeLength, "24"},
                                 {Field::codeCheckDigits, "1"},
                                 {Field::codeGroupLength, "4"}})
    EXPECT_EQ(settings->field(field).text, expected);
  settings->onFieldChanged(Field::turnout, typed("30"));
  ASSERT_TRUE(settings->allowSubmit());

  submit(*settings);
  EXPECT_FALSE(settings->response.hasError()) << settings->response.errorMessage().value_or("");
  EXPECT_EQ(window.top(), list) << "back at the list";
  settle(list->response);
  // Exactly one more event after the reload.
  ASSERT_EQ(list->events->size(), before + 1) << "the list was reloaded";
  std::shared_ptr<VotingEvent> listed;
  for (const auto& event : *list->events) {
    if (event->name == "Sommerfest am Mühlbach – 夏") listed = event;
  }
  ASSERT_TRUE(listed);
  const VotingEvent stored = serverCopy(listed->eventId);
  EXPECT_EQ(stored.estimatedTurnout, 30);
  EXPECT_EQ(stored.clientData.description, "**Grillen**");
  EXPECT_EQ(stored.clientData.shortDescription, "Für alle");
  EXPECT_EQ(SUtils::formatDate(stored.date), chosenDate);
  // A new event has lot codes without paper credentials and can be administered.
  EXPECT_TRUE(stored.lotCodes);
  EXPECT_FALSE(stored.paperLots);
  EXPECT_TRUE(stored.administrable);
}

// A text edit trims the name, closes the editor once accepted, and updates the overview and the
// server; the voting created by defineEvent is still there.
TEST_F(AdminEventEditFlow, TextChangesReachTheServerAndTheOverview) {
  ASSERT_TRUE(openList());
  const std::string id = defineEvent("verein", "Klausur", {"Erste"});
  runSync(list->onRefresh());
  auto overview = openEvent(id);
  ASSERT_TRUE(overview);
  auto text = openText(*overview);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->name.text, "Klausur");
  EXPECT_EQ(text->submitLabel(), "Änderungen speichern");

  // A cancelled picker changes nothing.
  const std::string date = text->dateText();
  runSync(text->onDateOpen());
  EXPECT_EQ(text->dateText(), date);

  // Spaces around the name are dropped before sending.
  text->onTitleChanged(typed("  Klausur Ölmühle  "));
  submit(*text);
  EXPECT_FALSE(text->response.hasError()) << text->response.errorMessage().value_or("");
  EXPECT_EQ(window.top(), overview) << "closed once accepted";
  EXPECT_EQ(overview->title(), "Klausur Ölmühle");
  EXPECT_EQ(serverCopy(id).name, "Klausur Ölmühle");
  EXPECT_EQ(serverCopy(id).votings.size(), 1u);
}

// Two edits the server refuses leave both the overview's event and the stored event unchanged, and
// an editor opened afterwards shows the stored values. The next accepted settings update sends
// only its own change, so the short description typed with the refused name never reaches the
// server.
TEST_F(AdminEventEditFlow, RefusedEditsLeaveTheRecordAndAreNotSentAgain) {
  ASSERT_TRUE(openList());
  const std::string id = defineEvent("verein", "Klausur", {});
  runSync(list->onRefresh());
  auto overview = openEvent(id);
  ASSERT_TRUE(overview);

  // A name of spaces is sent as an empty name, which the server refuses.
  auto text = openText(*overview);
  ASSERT_TRUE(text);
  text->onShortDescriptionChanged(typed("Nicht gespeichert"));
  text->onTitleChanged(typed("   "));
  // Spaces alone still count as a name here; only the server refuses it.
  ASSERT_TRUE(text->allowSubmit());
  submit(*text);
  EXPECT_TRUE(text->response.hasError());
  EXPECT_EQ(window.top(), text) << "the editor stays open";
  EXPECT_TRUE(text->allowSubmit()) << "the button can be pressed again";
  EXPECT_EQ(overview->event->name, "Klausur");
  EXPECT_EQ(overview->event->clientData.shortDescription, "");
  // Leaving the editor throws away its unsaved input.
  window.goBack();

  // Settings the server refuses (a code of two characters).
  auto settings = openSettings(*overview);
  ASSERT_TRUE(settings);
  settings->onFieldChanged(Field::codeLength, typed("2"));
  submit(*settings);
  EXPECT_TRUE(settings->response.hasError());
  EXPECT_EQ(window.top(), settings);
  EXPECT_EQ(overview->event->lotCodeValues.finalLength, 24);
  window.goBack();

  // The next accepted update carries none of it.
  settings = openSettings(*overview);
  ASSERT_TRUE(settings);
  // The reopened editor shows the stored 24, not the refused 2.
  EXPECT_EQ(settings->codeLength.text, "24");
  settings->onFieldChanged(Field::turnout, typed("99"));
  submit(*settings);
  EXPECT_FALSE(settings->response.hasError()) << settings->response.errorMessage().value_or("");
  const VotingEvent stored = serverCopy(id);
  EXPECT_EQ(stored.name, "Klausur");
  EXPECT_EQ(stored.clientData.shortDescription, "");
  EXPECT_EQ(stored.lotCodeValues.finalLength, 24);
  EXPECT_EQ(stored.estimatedTurnout, 99);
  EXPECT_EQ(overview->event->estimatedTurnout, 99);
}

// An event with paper credentials opens its settings read-only: input and reset change no field,
// and a later text save keeps paperLots and lotCodes on the server.
TEST_F(AdminEventEditFlow, OpeningTheSettingsKeepsPaperCredentialsOfTheEvent) {
  // Codes made and paper credentials: the settings are read-only.
  auto overview = openDemo("Jahresabschluss");
  ASSERT_TRUE(overview);
  ASSERT_TRUE(overview->event->paperLots);
  auto settings = openSettings(*overview);
  ASSERT_TRUE(settings);
  EXPECT_FALSE(settings->allowEdit());
  EXPECT_FALSE(settings->allowSubmit());
  const std::string turnout = settings->estimatedTurnout.text;
  settings->onFieldChanged(Field::turnout, typed("1"));
  // Reset also changes nothing while the settings are read-only.
  settings->onReset();
  EXPECT_EQ(settings->estimatedTurnout.text, turnout) << "read-only";
  window.goBack();
  EXPECT_TRUE(overview->event->paperLots) << "opening changed nothing";

  // The next text save still sends the credential rules.
  auto text = openText(*overview);
  ASSERT_TRUE(text);
  text->onShortDescriptionChanged(typed("Geändert"));
  submit(*text);
  ASSERT_FALSE(text->response.hasError()) << text->response.errorMessage().value_or("");
  const VotingEvent stored = serverCopy(overview->event->eventId);
  EXPECT_TRUE(stored.paperLots);
  EXPECT_TRUE(stored.lotCodes);
  EXPECT_EQ(stored.clientData.shortDescription, "Geändert");
}

// The validation table: the turnout must be digits, with spaces around them allowed; an empty code
// length or group length and non-digit check digits block submitting. Reset brings back the
// event's own rule values but leaves the turnout.
TEST_F(AdminEventEditFlow, SettingsValidationAndResetOnAnEventWithoutCodes) {
  auto overview = openDemo("Sommerfest in Planung");
  ASSERT_TRUE(overview);
  auto settings = openSettings(*overview);
  ASSERT_TRUE(settings);
  EXPECT_TRUE(settings->allowEdit());
  EXPECT_EQ(settings->submitLabel(), "Veranstaltung ändern");
  EXPECT_EQ(settings->estimatedTurnout.text, "40");
  ASSERT_TRUE(settings->allowSubmit());

  for (auto [field, text, valid] : {std::tuple{Field::turnout, "", false},
                                    {Field::turnout, "  ", false},
                                    {Field::turnout, "12a", false},
                                    {Field::turnout, " 12 ", true},
                                    {Field::codeLength, "", false},
                                    {Field::codeCheckDigits, "x", false},
                                    {Field::namingGroupLength, "", false},
                                    {Field::counterWidth, "5", true}}) {
    // Each change is undone before the next one, so every case tests a single field on its own.
    const std::string kept = settings->field(field).text;
    settings->onFieldChanged(field, typed(text));
    EXPECT_EQ(settings->allowSubmit(), valid) << "\"" << text << "\"";
    settings->onFieldChanged(field, typed(kept));
  }

  // Opening panel 1 expands only the second of the three panels.
  settings->onTogglePanel(1);
  EXPECT_EQ(settings->expanded, (std::array<bool, 3>{false, true, false}));
  settings->onFieldChanged(Field::codeLength, typed("12"));
  settings->onReset();
  EXPECT_EQ(settings->codeLength.text, "24") << "the event's own value";
  EXPECT_EQ(settings->estimatedTurnout.text, "40") << "not a rule";
}

// An event built here with administrable set to false: both editors are created directly and stay
// read-only. The name label has no "(*)", the date picker never opens, and submitting leaves the
// editor where it is.
TEST_F(AdminEventEditFlow, EventThatIsNotAdministrableIsReadOnly) {
  ASSERT_TRUE(openList());
  auto foreign = std::make_shared<VotingEvent>();
  foreign->eventId = "verein/" + std::string(36, 'f');
  foreign->name = "Fremd";
  foreign->administrable = false;
  auto text = AdminEventEditTextController::create(wallet->account, foreign,
                                                   *list->selectedGroup, server);
  // The window's open is awaited inside a task started through the list's run.
  list->run([](auto list, auto text) -> Task<void> {
    co_await list->window()->open(text);
  }(list, text));
  EXPECT_FALSE(text->allowEdit());
  EXPECT_FALSE(text->allowSubmit());
  EXPECT_EQ(text->nameLabel(), "Name ");
  runSync(text->onDateOpen());
  EXPECT_TRUE(window.dateRanges.empty()) << "no date picker";
  // Submitting does nothing: the editor stays on top.
  runSync(text->onSubmit());
  EXPECT_EQ(window.top(), text);
  window.goBack();

  auto settings =
      AdminEventEditSettingsController::create(wallet->account, foreign, *list->selectedGroup,
                                               server);
  EXPECT_FALSE(settings->allowEdit());
  EXPECT_FALSE(settings->allowSubmit());
}

}  // namespace
}  // namespace vorlix::test
