// Every row of the administrator's permission rules, for each kind of target.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/admin/admin_controller.h"

namespace vorlix {
namespace {

using E = EditType;

// Each test loops over these seven actions, and name() turns each one into a readable trace label.
constexpr EditType kAll[] = {E::eventCreate,       E::eventEdit,    E::eventLotSettings,
                             E::eventCreateLots,   E::votingCreate, E::votingEdit,
                             E::votingChangeStatus};

const char* name(EditType type) {
  switch (type) {
    case E::eventCreate:
      return "eventCreate";
    case E::eventEdit:
      return "eventEdit";
    case E::eventLotSettings:
      return "eventLotSettings";
    case E::eventCreateLots:
      return "eventCreateLots";
    case E::votingCreate:
      return "votingCreate";
    case E::votingEdit:
      return "votingEdit";
    case E::votingChangeStatus:
      return "votingChangeStatus";
  }
  // Returned only for a value outside the switch.
  return "?";
}

// The id is fixed, and only the administrable flag varies between calls.
Group group(bool administrable) {
  Group g;
  g.id = "verein-ä";
  g.administrable = administrable;
  return g;
}

// lotsCreated is the input that the event rules check for eventLotSettings.
VotingEvent event(bool administrable, int64_t lotsCreated) {
  VotingEvent e;
  e.eventId = "verein/6f1c2a9e-0b7d-4c1e-9a3f-2d5e8b7c4a10";
  e.administrable = administrable;
  e.lotsCreated = lotsCreated;
  return e;
}

// The status is a plain string, so the cases can include unknown and empty values.
Voting voting(const std::string& status) {
  Voting v;
  v.id = "0d9e6c1b-5a4f-4e2b-8c7d-1f3a9b6e2d40";
  v.status = status;
  return v;
}

TEST(AdminPermissions, GroupAllowsOnlyCreatingEventsWhenAdministrable) {
  AdminController admin;
  for (EditType type : kAll) {
    SCOPED_TRACE(name(type));
    // A group target allows eventCreate alone, and only when the group is administrable.
    EXPECT_EQ(admin.allow(type, group(true)), type == E::eventCreate);
    EXPECT_FALSE(admin.allow(type, group(false)));
  }
}

TEST(AdminPermissions, EventRulesFollowAdministrableAndCodesMade) {
  AdminController admin;
  const struct {
    bool administrable;
    int64_t lotsCreated;
    bool lotSettings;  // eventLotSettings
    bool others;       // every other action
  } cases[] = {
      {true, 0, true, true},
      {true, 1, false, true},
      {false, 0, false, false},
      {false, 7, false, false},
  };
  for (const auto& c : cases) {
    for (EditType type : kAll) {
      SCOPED_TRACE(testing::Message() << name(type) << " administrable " << c.administrable
                                      << " lots " << c.lotsCreated);
      // An administrable event with no codes allows everything. Once one code exists, only the lot
      // settings close. A non-administrable event allows nothing, whatever its code count.
      EXPECT_EQ(admin.allow(type, event(c.administrable, c.lotsCreated)),
                type == E::eventLotSettings ? c.lotSettings : c.others);
    }
  }
}

TEST(AdminPermissions, VotingAllowsEditingBeforeStartAndStatusChangeAlways) {
  AdminController admin;
  const struct {
    std::string status;
    bool edit;
  } cases[] = {{"", true},        {"idle", true},      {"open", false},
               {"closed", false}, {"finished", false}, {"unbekannt", false}};
  for (const auto& c : cases) {
    for (EditType type : kAll) {
      SCOPED_TRACE(testing::Message() << name(type) << " status '" << c.status << "'");
      // votingEdit is allowed only for an empty or "idle" status. votingChangeStatus is allowed
      // for every status, and event or group actions are never allowed on a voting target.
      const bool expected = type == E::votingEdit           ? c.edit
                            : type == E::votingChangeStatus ? true
                                                            : false;
      EXPECT_EQ(admin.allow(type, voting(c.status)), expected);
    }
  }
}

TEST(AdminPermissions, NoTargetOrNoControllerAllowsNothing) {
  AdminController admin;
  for (EditType type : kAll) {
    SCOPED_TRACE(name(type));
    // allow with no target refuses every action.
    EXPECT_FALSE(admin.allow(type));
    EXPECT_FALSE(AdminController::allowed(nullptr, type, event(true, 0)));
    EXPECT_FALSE(AdminController::allowed(nullptr, type, group(true)));
    EXPECT_FALSE(AdminController::allowed(nullptr, type, voting("")));
  }
  // The same call that returns false with nullptr returns true once a controller is given.
  EXPECT_TRUE(AdminController::allowed(&admin, E::eventEdit, event(true, 0)));
}

TEST(AdminPermissions, StatusChangeNeedsTheEventAndTheVoting) {
  AdminController admin;
  for (const char* status : {"idle", "open", "closed", "finished"}) {
    SCOPED_TRACE(status);
    // The outcome follows the event's administrable flag alone. Three codes made and any voting
    // status leave it unchanged.
    EXPECT_TRUE(admin.allowChangeStatus(event(true, 3), voting(status)));
    EXPECT_FALSE(admin.allowChangeStatus(event(false, 0), voting(status)));
  }
}

TEST(AdminPermissions, CreatingRegistersTheControllerForTheServer) {
  auto server = std::make_shared<VotingServer>();
  // create registers the controller, and to() returns the most recently created one.
  auto first = AdminController::create(server);
  EXPECT_EQ(AdminController::to(), first);
  EXPECT_EQ(first->server, server);
  EXPECT_FALSE(first->forceUpdateEvents);
  EXPECT_FALSE(first->forceUpdateEvent);
  auto second = AdminController::create(server);
  EXPECT_EQ(AdminController::to(), second) << "a new list replaces the controller";
  // Clears the registry so later tests in the same process do not find this controller.
  ControllerRegistry::clear();
}

}  // namespace
}  // namespace vorlix
