#pragma once
// What the administrator may do on the administered server: one rule per
// guarded action and kind of target. The screens choose their buttons, icons
// and colours by these rules; the server checks every request again.
// Registered by the administered-event list while it is open; the screens
// opened from there find it through AdminController::to() and carry the two
// refresh flags back through it.

#include <memory>

#include "objects/group.h"
#include "objects/voting.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "utils/controller_registry.h"

namespace vorlix {

enum class EditType {
  eventCreate,
  eventEdit,
  eventLotSettings,
  eventCreateLots,
  votingCreate,
  votingEdit,
  votingChangeStatus,
};

class AdminController : public RegisteredController<AdminController> {
 public:
  // The server being administered.
  std::shared_ptr<VotingServer> server;
  // The event list reloads when the person returns to it from an event.
  bool forceUpdateEvents = false;
  // The event overview reloads the event when the person returns to it
  // from a voting.
  bool forceUpdateEvent = false;

  // A fresh controller for the server, registered (replacing any earlier one).
  static std::shared_ptr<AdminController> create(std::shared_ptr<VotingServer> server);

  // Whether the action is allowed on the target; an action that does not
  // apply to that kind of target, or no target at all, is never allowed.
  [[nodiscard]] bool allow(EditType editType, const Group& group) const;
  [[nodiscard]] bool allow(EditType editType, const VotingEvent& event) const;
  [[nodiscard]] bool allow(EditType editType, const Voting& voting) const;
  [[nodiscard]] bool allow(EditType /*editType*/) const { return false; }

  // The same for callers that may find no controller: then nothing is allowed.
  template <class... Target>
  [[nodiscard]] static bool allowed(const AdminController* controller, EditType editType,
                                    const Target&... target) {
    return controller != nullptr && controller->allow(editType, target...);
  }

  // A voting's status may be changed from the overview only when both the
  // event and the voting allow it.
  [[nodiscard]] bool allowChangeStatus(const VotingEvent& event, const Voting& voting) const;

  // Both flags: after a voting was saved or its status changed.
  void setForceUpdate() { forceUpdateEvents = forceUpdateEvent = true; }
};

}  // namespace vorlix
