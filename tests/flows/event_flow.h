#pragma once
// The event browser against the local server with its demo data: a wallet
// registered by hand and connected, the browser opened from the home screen.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "registered_flow.h"
#include "ui/event/event_controller.h"
#include "ui/event/event_lot_controller.h"
#include "ui/voting/voting_list_controller.h"
#include "utils/crc_pass.h"
#include "utils/input_mask.h"

namespace vorlix::test {

class EventFlow : public RegisteredFlowTest {
 public:
  [[nodiscard]] std::string demoCode(const std::string& eventName, int index = 0) const;

  // Opens the browser from the home screen and waits for its first load.
  std::shared_ptr<EventController> openBrowser();
  // Chooses the group by id and waits for its events.
  void chooseGroup(const std::string& groupId);
  // "Anmelden": runs the submission and waits until it is no longer busy
  // (a voting list it opened stays open).
  void submit();
  // Waits until the browser is not busy any more.
  void settle();
  // The loaded event of that name.
  [[nodiscard]] VotingEvent event(const std::string& name) const;
  [[nodiscard]] std::vector<std::string> activeNames() const;
  // Opens the code screen for the event (not waiting for it to close).
  std::shared_ptr<EventLotController> openCodeScreen(const std::string& eventName);
  struct OpenedEvent {
    VotingEvent event;
    std::shared_ptr<EventLotController> screen;
  };
  // Opens the browser on the group "verein" and the code screen of its event.
  OpenedEvent openClubEvent(const std::string& eventName);
  // Types the text into the input as the code screen's mask shapes it.
  static void typeMasked(TextInput& input, const std::string& pattern, const std::string& typed);
  // A code of the event's form with check digits that fit but that the
  // server never issued.
  [[nodiscard]] std::string forgedCode(const std::string& real, int crcLength) const;

  template <class C>
  [[nodiscard]] int openedCount() const {
    int count = 0;
    for (const auto& type : window.openedScreens) count += type == typeid(C) ? 1 : 0;
    return count;
  }

  std::shared_ptr<EventController> browser;
};

}  // namespace vorlix::test
