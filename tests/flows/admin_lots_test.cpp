// The participation codes of an administered event against the local server:
// generation (also in several requests), invalidation of one and of all
// active codes, a refused invalidation, and the copy text with its import.

#include <algorithm>
#include <set>

#include "admin_flow.h"
#include "async/run_sync.h"
#include "objects/storage/event_store_names.h"
#include "support/log_capture.h"
#include "ui/admin/lot_controller.h"

namespace vorlix::test {
namespace {

// Each test defines its own event at the local server and opens a controller over that event's
// code store.
class AdminLotsFlow : public AdminFlow {
 public:
  void SetUp() override {
    AdminFlow::SetUp();
    event = std::make_shared<VotingEvent>();
    event->eventId = defineEvent("verein", "Jahrestreffen Überlingen", {});
    event->serverUrl = server->url;
    ASSERT_FALSE(event->eventId.empty());
    lots = open();
  }

  // A controller over the event's code store, as the overview makes it.
  std::unique_ptr<LotController> open() {
    auto controller = std::make_unique<LotController>(server, event, wallet->account);
    EXPECT_TRUE(controller->initController()) << controller->lastError();
    return controller;
  }

  // Copies the codes by index in store order, so two stores compare by both value and order.
  std::vector<LotCode> all(const LotController& controller) {
    std::vector<LotCode> codes;
    for (size_t i = 0; i < controller.count(); ++i)
      codes.push_back(*controller.getLotCodeByIndex(i));
    return codes;
  }

  std::shared_ptr<VotingEvent> event;
  std::unique_ptr<LotController> lots;
};

// One more than five past kMaxCodesPerRequest forces two requests. Progress reports once per
// request: if the limit were 100, 105 codes would give (100, 105) and then (105, 105).
TEST_F(AdminLotsFlow, GeneratesInRequestsTheServerTakesAndKeepsTheCodesAfterReopening) {
  std::vector<std::pair<int64_t, int64_t>> progress;
  LogCapture log;
  const int64_t wanted = LotController::kMaxCodesPerRequest + 5;
  ServerResponse answer = runSync(lots->requestCodes(
      wanted, [&](int64_t done, int64_t total) { progress.emplace_back(done, total); }));
  ASSERT_FALSE(answer.hasError()) << *answer.errorMessage();
  EXPECT_EQ(progress, (std::vector<std::pair<int64_t, int64_t>>{
                          {LotController::kMaxCodesPerRequest, wanted}, {wanted, wanted}}));
  ASSERT_EQ(static_cast<int64_t>(lots->count()), wanted);
  EXPECT_EQ(lots->countWithStatus(LotCode::kActive), wanted);
  std::set<std::string> distinct;
  // value_or("") turns a code without text into "", which the check below then catches.
  for (const auto& code : all(*lots)) distinct.insert(code.c.value_or(""));
  EXPECT_EQ(static_cast<int64_t>(distinct.size()), wanted);
  EXPECT_FALSE(distinct.contains(""));
  // Counts only: no code reaches the log.
  for (const std::string& line : log.lines) {
    EXPECT_EQ(line.find(*lots->getLotCodeByIndex(0)->c), std::string::npos) << line;
  }

  const std::vector<LotCode> before = all(*lots);
  // close empties the in-memory view, so the count is 0. A new controller reads the same codes
  // back in the same order.
  lots->close();
  EXPECT_EQ(lots->count(), 0u);
  auto reopened = open();
  EXPECT_EQ(all(*reopened), before);
}

TEST_F(AdminLotsFlow, ASecondRequestWhileOneRunsSendsNothing) {
  int changes = 0;
  lots->setListener([&] { ++changes; });
  // The task is not awaited yet, but busy is already set. The second call must end with kBusy and
  // send nothing.
  Task<ServerResponse> first = lots->requestCodes(3);
  EXPECT_TRUE(lots->busy());
  ServerResponse second = runSync(lots->requestCodes(3));
  EXPECT_EQ(second.errorMessage(), "[ERROR]: " + std::string(LotController::kBusy));
  ServerResponse done = runSync(std::move(first));
  EXPECT_FALSE(done.hasError()) << *done.errorMessage();
  EXPECT_EQ(lots->count(), 3u);
  EXPECT_FALSE(lots->busy());
  // The listener is notified at least twice over the whole request.
  EXPECT_GE(changes, 2);
}

TEST_F(AdminLotsFlow, GenerationNeedsAnOpenStoreAndACountTheServerTakes) {
  // A closed store is refused with kNoStore before anything is sent. After reopening, a count of 0
  // is still an error and stores nothing.
  lots->close();
  EXPECT_EQ(runSync(lots->requestCodes(2)).errorMessage(),
            "[ERROR]: " + std::string(LotController::kNoStore));
  lots = open();
  EXPECT_TRUE(runSync(lots->requestCodes(0)).hasError());
  EXPECT_EQ(lots->count(), 0u);
}

TEST_F(AdminLotsFlow, InvalidatesOneThenAllActiveInOneMessage) {
  ASSERT_FALSE(runSync(lots->requestCodes(6)).hasError());
  // invalidate takes store indexes. The answer's Count says how many codes the message carried.
  ServerResponse one = runSync(lots->invalidate({2}));
  ASSERT_FALSE(one.hasError()) << *one.errorMessage();
  EXPECT_EQ(one.map().get("Count").toText(), "1");
  EXPECT_EQ(lots->getLotCodeByIndex(2)->s, LotCode::kInvalidated);
  EXPECT_EQ(lots->countWithStatus(LotCode::kActive), 5);

  // A code already invalidated is not sent again.
  EXPECT_EQ(runSync(lots->invalidate({2})).errorMessage(),
            "[ERROR]: " + std::string(LotController::kNothingToInvalidate));

  // The five remaining active codes go in a single message. Once none are active, a further call
  // is an error.
  ServerResponse rest = runSync(lots->invalidateActive());
  ASSERT_FALSE(rest.hasError()) << *rest.errorMessage();
  EXPECT_EQ(rest.map().get("Count").toText(), "5");
  EXPECT_EQ(lots->countWithStatus(LotCode::kInvalidated), 6);
  EXPECT_TRUE(lots->getLotCodesAvailable().empty());
  EXPECT_TRUE(runSync(lots->invalidateActive()).hasError());

  lots->close();
  auto reopened = open();
  // Statuses are stored, so the reopened store shows all six invalidated.
  EXPECT_EQ(reopened->countWithStatus(LotCode::kInvalidated), 6);
}

TEST_F(AdminLotsFlow, RefusedInvalidationLeavesEveryStatus) {
  ASSERT_FALSE(runSync(lots->requestCodes(2)).hasError());
  // A code the server never issued makes it refuse the whole message.
  const std::string header = LotController::kCopyHeader + event->eventId + "\n";
  // The imported code is unknown to the server, so the server refuses the whole message and all
  // three codes stay active, also after reopening.
  ASSERT_EQ(lots->importText(header + "NIE-AUSGEGEBEN;1;''\n").taken, 1);
  ServerResponse refused = runSync(lots->invalidateActive());
  ASSERT_TRUE(refused.hasError());
  EXPECT_EQ(lots->countWithStatus(LotCode::kActive), 3);
  EXPECT_FALSE(lots->busy());
  lots->close();
  EXPECT_EQ(open()->countWithStatus(LotCode::kActive), 3);
}

TEST_F(AdminLotsFlow, CopyTextRoundTripsIntoAnotherStore) {
  ASSERT_FALSE(runSync(lots->requestCodes(4)).hasError());
  ASSERT_FALSE(runSync(lots->invalidate({1})).hasError());
  const std::string text = lots->copyText();
  const std::vector<LotCode> codes = all(*lots);
  // Copy text format: a header "lot-code;status;<eventId>", then one line per code as
  // "code;status;''" in store order.
  std::string expected = "lot-code;status;" + event->eventId + "\n";
  for (const auto& code : codes) expected += *code.c + ";" + std::to_string(code.s) + ";''\n";
  EXPECT_EQ(text, expected);

  // The same event on another device: an empty store of its own.
  lots->close();
  // Deleting the store files stands for another device with an empty store for the same event.
  ASSERT_TRUE(Store::deleteFiles(
      mc->storeFolder(),
      eventLotCodesStoreName(event->serverUrl, event->eventId, wallet->walledId())));
  auto other = open();
  ASSERT_EQ(other->count(), 0u);
  LotImportResult result = other->importText(text);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.taken, 4);
  EXPECT_EQ(all(*other), codes);
  EXPECT_EQ(result.message(), "4 Codes übernommen.");
  // Imported again: all already there.
  result = other->importText(text);
  EXPECT_EQ(result.taken, 0);
  EXPECT_EQ(result.duplicates, 4);
  EXPECT_EQ(other->count(), 4u);
}

TEST_F(AdminLotsFlow, ImportTakesOnlyLinesOfThisEventWithAKnownStatusOnce) {
  // The header decides the event of the lines after it. G-7 follows a header with "-2" appended
  // and counts as another event. H-8 follows our header again and is taken without a final line
  // feed.
  const std::string ours = LotController::kCopyHeader + event->eventId + "\r\n";
  const std::string theirs = std::string(LotController::kCopyHeader) + event->eventId + "-2\n";
  const std::string text = ours +
                           "ÄÖÜ-0001;1;''\r\n"  // taken (non-ASCII, CR LF)
                           "B-2;0;''\n"         // taken
                           "C-3;2;''\n"         // taken
                           "ÄÖÜ-0001;0;''\n"    // duplicate in the text
                           "D-4;3;''\n"         // unknown status
                           "E-5;-1;''\n"        // unknown status
                           "F-6; 1;''\n"        // status with a space
                           "nur ein Wort\n"     // not a code line
                           ";1;''\n"            // no code
                           "\n" +
                           theirs + "G-7;1;''\n" + ours + "H-8;1;''";  // no final line feed
  // Traced: taken are ÄÖÜ-0001, B-2, C-3 and H-8. The second ÄÖÜ-0001 is a duplicate, and the
  // first one with status 1 is kept. Bad status covers 3, -1 and " 1". Malformed covers "nur ein
  // Wort" and ";1;''". The blank line counts nowhere.
  LotImportResult result = lots->importText(text);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.taken, 4);
  EXPECT_EQ(result.duplicates, 1);
  EXPECT_EQ(result.badStatus, 3);
  EXPECT_EQ(result.malformed, 2);
  EXPECT_EQ(result.otherEvent, 1);
  EXPECT_EQ(result.message(),
            "4 Codes übernommen; nicht übernommen: 1 doppelt, 1 einer anderen Veranstaltung, "
            "3 mit ungültigem Status, 2 nicht lesbar.");
  EXPECT_EQ(all(*lots),
            (std::vector<LotCode>{{"ÄÖÜ-0001", 1}, {"B-2", 0}, {"C-3", 2}, {"H-8", 1}}));

  // Text of another event only, or no copy text at all: nothing stored.
  for (const std::string& foreign :
       {theirs + "X-1;1;''\n", std::string("X-1;1;''\n"), std::string("")}) {
    result = lots->importText(foreign);
    EXPECT_EQ(result.taken, 0);
    EXPECT_FALSE(result.message().empty());
  }
  EXPECT_EQ(lots->importText(theirs + "X-1;1;''\n").otherEvent, 1);
  // Text without any header is not a copy text at all, so it gives an error instead of a count.
  EXPECT_EQ(lots->importText("X-1;1;''\n").error, LotController::kNotACopyText);
  EXPECT_EQ(lots->count(), 4u);

  lots->close();
  // A closed store refuses the import even for our own event.
  EXPECT_EQ(lots->importText(ours + "Z-9;1;''\n").error, LotController::kNoStore);
}

TEST_F(AdminLotsFlow, OverviewCountsTheCodesOfItsOpenStore) {
  ASSERT_FALSE(runSync(lots->requestCodes(3)).hasError());
  lots->close();
  ASSERT_TRUE(openList());
  runSync(list->onRefresh());
  auto overview = openEvent(event->eventId);
  ASSERT_TRUE(overview);
  ASSERT_TRUE(overview->lots && overview->lots->isOpen());
  EXPECT_EQ(overview->codeCardLines()[2], "lokal gespeichert: 3");
  ASSERT_FALSE(runSync(overview->lots->requestCodes(2)).hasError());
  EXPECT_EQ(overview->codeCardLines()[2], "lokal gespeichert: 5");
}

}  // namespace
}  // namespace vorlix::test
