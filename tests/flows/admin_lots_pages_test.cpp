// The participation-code screens against the local server: the overview
// opened from the event overview, generation with its count field and a
// refusal, the code list with search, status changes, invalidation of all
// active codes and a refused one, and copying and importing codes.

#include <fstream>

#include "admin_flow.h"
#include "async/run_sync.h"
#include "message_type/event_definition.h"
#include "ui/admin/admin_event_lots_controller.h"
#include "ui/admin/admin_event_lots_list_controller.h"
#include "ui/admin/admin_event_lots_reg_controller.h"

namespace vorlix::test {
namespace {

using Lots = AdminEventLotsController;
using Reg = AdminEventLotsRegController;
using List = AdminEventLotsListController;

TextInput typed(const std::string& text) {
  TextInput value;
  value.setText(text);
  return value;
}

class AdminLotsPagesFlow : public AdminFlow {
 public:
  // The code overview of a new event of our own (with participation codes
  // or not), opened from its event overview.
  std::shared_ptr<Lots> openCodes(const std::string& name, bool lotCodes = true) {
    EXPECT_TRUE(openList());
    std::string id;
    if (lotCodes) {
      id = defineEvent("verein", name, {});
    } else {
      VotingEvent event;
      event.name = name;
      event.lotCodes = false;
      event.paperLots = true;
      event.estimatedTurnout = 25;
      ServerResponse defined = sendSigned(eventDefinition("verein", event));
      EXPECT_EQ(defined.statusCode, 200) << defined.errorMessage().value_or("");
      id = defined.map().get("Event-Id").toText();
    }
    runSync(list->onRefresh());
    overview = openEvent(id);
    if (!overview) return nullptr;
    overview->run(overview->onManageCodes());
    auto codes = std::dynamic_pointer_cast<Lots>(window.top());
    EXPECT_NE(codes, nullptr);
    return codes;
  }

  std::shared_ptr<Reg> openReg(Lots& codes) {
    codes.run(codes.onGoToAdminEventLotsReg());
    auto reg = std::dynamic_pointer_cast<Reg>(window.top());
    EXPECT_NE(reg, nullptr);
    return reg;
  }

  // Generates that many codes through the generation screen.
  void generate(Lots& codes, int count) {
    auto reg = openReg(codes);
    ASSERT_TRUE(reg);
    reg->onCount(typed(std::to_string(count)));
    reg->onEnter();
    settle(reg->response);
    ASSERT_FALSE(reg->response.hasError()) << *reg->response.errorMessage();
    settle(codes.response);
  }

  std::shared_ptr<List> openList(Lots& codes) {
    codes.run(codes.onGoToAdminEventLotsList());
    auto shown = std::dynamic_pointer_cast<List>(window.top());
    EXPECT_NE(shown, nullptr);
    return shown;
  }

  using AdminFlow::openList;
  std::shared_ptr<AdminEventController> overview;
};

TEST_F(AdminLotsPagesFlow, CountFieldKeepsTheLastGoodCount) {
  auto codes = openCodes("Zählfeld Überprüfung");
  ASSERT_TRUE(codes);
  EXPECT_EQ(codes->storedCount(), "0");
  EXPECT_FALSE(codes->hasCodes());
  auto reg = openReg(*codes);
  ASSERT_TRUE(reg);
  struct Step {
    std::string typed;
    int64_t count;
    std::string field;
    bool allowed;
  };
  // Each step types into the field as it was left by the one before.
  const std::vector<Step> steps = {
      {"12", 12, "12", true},    {"12a", 12, "12", true},    {" 5", 12, "12", true},
      {"-3", 12, "12", true},    {"0005", 5, "0005", true},  {"", 0, "", false},
      {"x", 0, "0", false},      {"0", 0, "0", false},       {"9999999", 9999999, "9999999", true},
      {"12345678", 9999999, "9999999", true},
  };
  for (const Step& step : steps) {
    reg->onCount(typed(step.typed));
    EXPECT_EQ(reg->count, step.count) << step.typed;
    EXPECT_EQ(reg->countField.text, step.field) << step.typed;
    EXPECT_EQ(reg->allowRequest(), step.allowed) << step.typed;
  }
  // The cursor goes behind the count put back.
  reg->onCount(typed("7"));
  reg->onCount(typed("7b"));
  EXPECT_EQ(reg->countField.selectionStart, 1);
  // Enter without a count sends nothing and keeps the screen.
  reg->onCount(typed(""));
  reg->onEnter();
  EXPECT_FALSE(reg->response.isBusy);
  EXPECT_EQ(window.top(), reg);
  EXPECT_EQ(codes->lots->count(), 0u);
}

TEST_F(AdminLotsPagesFlow, GenerationStoresTheCodesClosesAndRefreshesTheCounters) {
  auto codes = openCodes("Generierung Straße 7");
  ASSERT_TRUE(codes);
  auto reg = openReg(*codes);
  ASSERT_TRUE(reg);
  reg->onCount(typed("4"));
  reg->onEnter();
  // While the codes are made: no second request, no way back.
  EXPECT_TRUE(reg->response.isBusy);
  EXPECT_FALSE(reg->allowRequest());
  EXPECT_FALSE(reg->onWillPop());
  reg->onEnter();
  settle(reg->response);
  EXPECT_FALSE(reg->response.hasError()) << *reg->response.errorMessage();
  // Closed with success: the overview refreshed the event's figures.
  EXPECT_EQ(window.top(), codes);
  settle(codes->response);
  EXPECT_EQ(codes->lots->count(), 4u);
  EXPECT_EQ(codes->storedCount(), "4");
  EXPECT_EQ(codes->availableCount(), "4");
  EXPECT_EQ(codes->createdLine(), "Erzeugte Codes: 4");
  EXPECT_TRUE(codes->hasCodes());
  // The event overview below counts them too.
  EXPECT_EQ(overview->codeCardLines()[0], "am Server erzeugt: 4");
  EXPECT_EQ(overview->codeCardLines()[2], "lokal gespeichert: 4");
}

TEST_F(AdminLotsPagesFlow, RefusedGenerationStaysOnTheScreenWithItsError) {
  auto codes = openCodes("Papierwahl ohne Codes", false);
  ASSERT_TRUE(codes);
  auto reg = openReg(*codes);
  ASSERT_TRUE(reg);
  reg->onCount(typed("3"));
  reg->onEnter();
  settle(reg->response);
  ASSERT_TRUE(reg->response.hasError());
  EXPECT_NE(reg->response.errorMessage()->find("Veranstaltung vergibt keine Teilnahmecodes"),
            std::string::npos)
      << *reg->response.errorMessage();
  EXPECT_EQ(window.top(), reg);
  EXPECT_EQ(reg->count, 3);
  EXPECT_EQ(reg->countField.text, "3");
  EXPECT_TRUE(reg->allowRequest());
  EXPECT_EQ(codes->lots->count(), 0u);
  // Back is possible again, and stores nothing.
  window.goBack();
  EXPECT_EQ(window.top(), codes);
  EXPECT_EQ(codes->storedCount(), "0");
}

TEST_F(AdminLotsPagesFlow, ListSearchesAndChangesOnlyWhatMayChange) {
  auto codes = openCodes("Liste mit Sonderfällen");
  ASSERT_TRUE(codes);
  generate(*codes, 5);
  const std::string header = LotController::kCopyHeader + codes->event->eventId + "\n";
  ASSERT_EQ(codes->lots->importText(header + "Verwendet-Ä1;2;''\ngelöscht-Ö2;0;''\n").taken, 2);
  auto shown = openList(*codes);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->shownCount(), 7u);
  EXPECT_EQ(shown->activeLotCodeCount(), 5);

  // Same case only; an empty text shows every code again.
  const uint64_t version = shown->rowsVersion();
  shown->onLotCodeSearch(typed("Verwendet"));
  ASSERT_EQ(shown->shownCount(), 1u);
  EXPECT_EQ(shown->shownPosition(0), 5u);
  EXPECT_NE(shown->rowsVersion(), version);
  shown->onLotCodeSearch(typed("verwendet"));
  EXPECT_EQ(shown->shownCount(), 0u);
  EXPECT_EQ(shown->emptyText(), List::kNothingFound);
  shown->onLotCodeSearch(typed(""));
  EXPECT_EQ(shown->shownCount(), 7u);
  EXPECT_EQ(shown->shownPosition(6), 6u);
  EXPECT_EQ(shown->emptyText(), "");

  // A used code is neither invalidated nor made active again; an
  // invalidated one does not become active.
  const int redrawsBefore = window.redraws[shown.get()];
  for (auto [position, status] : std::vector<std::pair<size_t, int>>{{5, 0}, {5, 1}, {6, 1}}) {
    runSync(shown->onLotCodeStatusChanged({position}, status));
    EXPECT_FALSE(shown->response.hasError()) << position;
  }
  EXPECT_EQ(window.redraws[shown.get()], redrawsBefore);
  EXPECT_EQ(shown->codeAt(5)->s, LotCode::kUsed);
  EXPECT_EQ(shown->codeAt(6)->s, LotCode::kInvalidated);

  runSync(shown->onLotCodeStatusChanged({2}, LotCode::kInvalidated));
  EXPECT_FALSE(shown->response.hasError()) << *shown->response.errorMessage();
  EXPECT_EQ(shown->codeAt(2)->s, LotCode::kInvalidated);
  EXPECT_EQ(shown->activeLotCodeCount(), 4);

  // Copying one code puts only that code on the clipboard.
  shown->onCopyLotToClipboard(5);
  EXPECT_EQ(window.clipboard.back(), "Verwendet-Ä1");
  EXPECT_EQ(window.messages.back(), List::kCopied);
}

TEST_F(AdminLotsPagesFlow, DeactivatingAllActiveAsksFirstAndSendsThemTogether) {
  auto codes = openCodes("Alle deaktivieren");
  ASSERT_TRUE(codes);
  generate(*codes, 3);
  auto shown = openList(*codes);
  ASSERT_TRUE(shown);
  ASSERT_TRUE(shown->allowDeactivate());

  window.okCancelAnswers = {false};
  runSync(shown->onDeactivateActive());
  ASSERT_EQ(window.okCancelDialogs.size(), 1u);
  const OkCancelDialog& asked = window.okCancelDialogs[0];
  EXPECT_EQ(asked.title, "Aktive Teilnahmecodes deaktivieren");
  EXPECT_EQ(asked.message,
            "Bist Du sicher, dass Du alle aktiven Teilnahmecodes deaktivieren möchtest?\n\n"
            "Dieser Vorgang kann nicht rückgängig gemacht werden.");
  EXPECT_EQ(asked.okLabel, "Deaktivieren");
  EXPECT_EQ(asked.cancelLabel, "Abbrechen");
  EXPECT_TRUE(asked.dismissible);
  EXPECT_EQ(shown->activeLotCodeCount(), 3);

  window.okCancelAnswers = {true};
  runSync(shown->onDeactivateActive());
  EXPECT_FALSE(shown->response.hasError()) << *shown->response.errorMessage();
  EXPECT_EQ(shown->response.map().get("Count").toText(), "3");
  EXPECT_EQ(shown->activeLotCodeCount(), 0);
  EXPECT_FALSE(shown->allowDeactivate());
}

TEST_F(AdminLotsPagesFlow, RefusedInvalidationShowsItsErrorAndChangesNoStatus) {
  auto codes = openCodes("Abgelehnte Deaktivierung");
  ASSERT_TRUE(codes);
  generate(*codes, 2);
  // A code the server never issued: it refuses the message.
  const std::string header = LotController::kCopyHeader + codes->event->eventId + "\n";
  ASSERT_EQ(codes->lots->importText(header + "NIE-AUSGEGEBEN;1;''\n").taken, 1);
  auto shown = openList(*codes);
  ASSERT_TRUE(shown);
  window.okCancelAnswers = {true};
  runSync(shown->onDeactivateActive());
  ASSERT_TRUE(shown->response.hasError());
  EXPECT_FALSE(shown->response.isBusy);
  EXPECT_EQ(shown->activeLotCodeCount(), 3);
  EXPECT_TRUE(shown->allowDeactivate());
}

TEST_F(AdminLotsPagesFlow, CopyAndImportFromClipboardAndFile) {
  auto codes = openCodes("Kopieren und Einlesen");
  ASSERT_TRUE(codes);
  // Nothing on the clipboard yet: said on this screen.
  runSync(codes->onImportFromClipboard());
  EXPECT_EQ(codes->response.errorMessage(), "[ERROR]: " + std::string(Lots::kClipboardEmpty));

  generate(*codes, 3);
  runSync(codes->onCopyLotListClipboard());
  ASSERT_FALSE(window.clipboard.empty());
  const std::string copied = window.clipboard.back();
  EXPECT_EQ(copied, codes->lots->copyText());
  EXPECT_EQ(window.messages.back(), Lots::kCopied);
  EXPECT_FALSE(codes->response.isBusy);

  // The copy again with one new code: only the new one is taken.
  window.copyToClipboard(copied + "NEU-Ü1;1;''\n");
  runSync(codes->onImportFromClipboard());
  EXPECT_FALSE(codes->response.hasError()) << *codes->response.errorMessage();
  EXPECT_EQ(window.messages.back(), "1 Code übernommen; nicht übernommen: 3 doppelt.");
  EXPECT_EQ(codes->storedCount(), "4");

  // A file with the codes of another event: nothing taken, and why.
  const auto file = home / "andere.txt";
  std::ofstream(file) << std::string(LotController::kCopyHeader) << "andere/Veranstaltung\n"
                      << "FREMD-1;1;''\nFREMD-2;1;''\n";
  window.openFileAnswers = {file};
  runSync(codes->onImportFromFile());
  EXPECT_EQ(codes->response.errorMessage(),
            "[ERROR]: 0 Codes übernommen; nicht übernommen: 2 einer anderen Veranstaltung.");
  EXPECT_EQ(codes->storedCount(), "4");
  // A cancelled file choice changes nothing.
  window.openFileAnswers = {std::nullopt};
  runSync(codes->onImportFromFile());
  EXPECT_EQ(codes->storedCount(), "4");
}

TEST_F(AdminLotsPagesFlow, AStoreThatIsNotOpenIsSaidOnTheCodeScreen) {
  auto codes = openCodes("Geschlossener Speicher");
  ASSERT_TRUE(codes);
  window.goBack();
  overview->lots->close();
  overview->run(overview->onManageCodes());
  codes = std::dynamic_pointer_cast<Lots>(window.top());
  ASSERT_TRUE(codes);
  pump(0);
  EXPECT_EQ(codes->response.errorMessage(), "[ERROR]: " + std::string(LotController::kNoStore));
  EXPECT_EQ(codes->storedCount(), "0");
  EXPECT_FALSE(codes->hasCodes());
  window.copyToClipboard(LotController::kCopyHeader + codes->event->eventId + "\nA-1;1;''\n");
  runSync(codes->onImportFromClipboard());
  EXPECT_EQ(codes->response.errorMessage(), "[ERROR]: " + std::string(LotController::kNoStore));
}

TEST_F(AdminLotsPagesFlow, ListHeightFollowsTheMeasuredScreenWithAFloor) {
  auto codes = openCodes("Listenhöhe");
  ASSERT_TRUE(codes);
  generate(*codes, 1);
  struct Case {
    int body, title, buttons, height;
  };
  for (const Case& c : std::vector<Case>{{900, 100, 50, 750}, {300, 120, 50, 200},
                                         {-10, 0, 0, 200}}) {
    auto shown = openList(*codes);
    ASSERT_TRUE(shown);
    shown->onBodySize(c.body);
    shown->onTitleSize(c.title);
    // Until all three are known the list keeps its first height.
    EXPECT_EQ(shown->lotListHeight, List::kInitialListHeight);
    shown->onButtonsSize(c.buttons);
    EXPECT_EQ(shown->lotListHeight, c.height) << c.body;
    window.goBack();
  }
}

}  // namespace
}  // namespace vorlix::test
