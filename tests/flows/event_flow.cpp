/*
 * Test helpers that drive the event browser: it is opened from the home screen's id page, a group
 * is chosen, loaded events are looked up by name, and an event's code screen is opened or its
 * submission is run. openBrowser sets the browser field, which every other instance helper reads,
 * so it must run first. settle pumps the main loop until the browser is idle. typeMasked and
 * forgedCode build inputs for the code screen.
 */
#include "event_flow.h"

#include <glib.h>

#include "async/run_sync.h"
#include "objects/voting_server.h"

namespace vorlix::test {

std::string EventFlow::demoCode(const std::string& eventName, int index) const {
  return demoEvent(eventName)["lotCodes"][index];
}

std::shared_ptr<EventController> EventFlow::openBrowser() {
  index->run(index->goToIdPage());
  // Null when the top screen is not an EventController; EXPECT_NE records that without stopping
  // the test.
  browser = std::dynamic_pointer_cast<EventController>(window.top());
  EXPECT_NE(browser, nullptr);
  settle();
  return browser;
}

void EventFlow::chooseGroup(const std::string& groupId) {
  auto group = browser->server->getGroupById(groupId);
  ASSERT_TRUE(group) << groupId;
  runSync(browser->onGroupsChanges(*group));
}

void EventFlow::submit() {
  browser->run(browser->votingOnSubmit());
  settle();
}

void EventFlow::settle() {
  // Checks every 5 ms for at most 20 seconds; the loop also ends at once if browser is null.
  const gint64 until = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  while (browser && browser->response.isBusy && g_get_monotonic_time() < until) pump(5);
  EXPECT_FALSE(browser && browser->response.isBusy) << "still busy";
}

VotingEvent EventFlow::event(const std::string& name) const {
  for (const auto& loaded : browser->events) {
    if (loaded.name == name) return loaded;
  }
  // With no match a failure is recorded, but a default event is returned so the test can go on.
  ADD_FAILURE() << "no loaded event " << name;
  return VotingEvent();
}

std::vector<std::string> EventFlow::activeNames() const {
  std::vector<std::string> names;
  for (const auto& active : browser->activeEventsForGroup()) names.push_back(active.name);
  return names;
}

std::shared_ptr<EventLotController> EventFlow::openCodeScreen(const std::string& eventName) {
  // Returns as soon as the code screen is on top, without waiting for it to close.
  browser->run(browser->goToVotingLotPage(event(eventName)));
  auto screen = std::dynamic_pointer_cast<EventLotController>(window.top());
  EXPECT_NE(screen, nullptr);
  return screen;
}

EventFlow::OpenedEvent EventFlow::openClubEvent(const std::string& eventName) {
  openBrowser();
  chooseGroup("verein");
  OpenedEvent opened{event(eventName), nullptr};
  opened.screen = openCodeScreen(eventName);
  return opened;
}

void EventFlow::typeMasked(TextInput& input, const std::string& pattern, const std::string& typed) {
  const InputMask mask(pattern);
  // One character at a time, as a person types.
  for (char c : typed) {
    // Each step appends one character to the previous masked result and puts the cursor at the
    // end, so typing "ab" gives apply(apply("a") + "b").
    TextInput next = input;
    next.text += c;
    next.selectionStart = next.selectionEnd = static_cast<int>(next.text.size());
    input = mask.apply(next);
  }
}

std::string EventFlow::forgedCode(const std::string& real, int crcLength) const {
  // Cuts off the last crcLength characters and flips the first one ('A' becomes 'B', any other
  // becomes 'A'), then appends fresh check digits: "ABC12" with 2 becomes "BBC" plus
  // crcDigits("BBC", 2). At least one character must come before the check digits.
  std::string body = real.substr(0, real.size() - static_cast<size_t>(crcLength));
  body[0] = body[0] == 'A' ? 'B' : 'A';
  return body + crcDigits(body, crcLength);
}

}  // namespace vorlix::test
