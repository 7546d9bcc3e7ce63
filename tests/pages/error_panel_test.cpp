// The error of a response is shown by the page the person looks at: two
// pages that draw the same response (the event browser and the code screen
// above it), and a page covered by a screen of its own.

#include <memory>
#include <string>

#include "async/task.h"
#include "objects/voting_server.h"
#include "page_test.h"
#include "ui/event/event_controller.h"
#include "ui/event/event_lot_controller.h"
#include "widgets/server_error_message.h"

namespace vorlix::test {
namespace {

// A screen without a page of its own (the window shows a stand-in).
class CoverController : public Screen<CoverController> {};

class ErrorPanel : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    if (IsSkipped()) return;
    browser = EventController::create(std::make_shared<VotingServer>());
    window().showRoot(browser);
    settle();
  }

  // The error panel of the page at that height of the stack (0: bottom).
  ServerErrorMessage& panelOf(size_t index) {
    auto stacked = pages();
    EXPECT_GT(stacked.size(), index);
    auto panels = findAll<ServerErrorMessage>(*stacked.at(index));
    EXPECT_EQ(panels.size(), 1u);
    return *panels.at(0);
  }

  std::shared_ptr<EventController> browser;
};

TEST_F(ErrorPanel, TheCodeScreenOnTopShowsTheSharedResponsesError) {
  VotingEvent event;
  event.eventId = "c2b1f0a4-6a1e-4a8e-9d5c-0f3b7f6e2d11/7d9e8f6a-1b2c-4d3e-8f9a-0b1c2d3e4f5a";
  event.name = "Σύνοδος – Mitgliederversammlung";
  event.lotCodes = true;
  event.lotCodeValues.pattern = "####-###0";
  browser->events = {event};
  browser->run(browser->goToVotingLotPage(event));
  settle();
  ASSERT_EQ(pages().size(), 2u);

  // The server refused the code; both pages are asked to draw.
  browser->response.setErrorMessage("Der Teilnahmecode ist ungültig.");
  browser->redrawAll();
  settle();
  EXPECT_FALSE(panelOf(0).isShowing()) << "the browser underneath took the message";
  ASSERT_TRUE(panelOf(1).isShowing());
  EXPECT_EQ(panelOf(1).message(), "[ERROR]: Der Teilnahmecode ist ungültig.");
  // Announced as it appears: a notification named by the message.
  auto announced = panelOf(1).announced().get_accessible();
  EXPECT_EQ(announced->get_role(), Atk::ROLE_NOTIFICATION);
  EXPECT_EQ(announced->get_name(), "[ERROR]: Der Teilnahmecode ist ungültig.");

  // Shown once: back in the browser it does not come again.
  window().goBack();
  settle();
  ASSERT_EQ(pages().size(), 1u);
  EXPECT_FALSE(panelOf(0).isShowing());
  EXPECT_FALSE(browser->response.hasError());
}

TEST_F(ErrorPanel, AnErrorOfACoveredScreenWaitsUntilItIsOnTop) {
  spawn(window().open(std::make_shared<CoverController>()));
  settle();
  ASSERT_EQ(pages().size(), 2u);

  browser->response.setErrorMessage("Keine Verbindung");
  browser->updateMe();
  settle();
  EXPECT_FALSE(panelOf(0).isShowing());
  EXPECT_TRUE(browser->response.hasError()) << "kept for the browser";

  window().goBack();
  settle();
  ASSERT_TRUE(panelOf(0).isShowing());
  EXPECT_EQ(panelOf(0).message(), "[ERROR]: Keine Verbindung");
}

}  // namespace
}  // namespace vorlix::test
