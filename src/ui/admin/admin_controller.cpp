/*
 * Decides which guarded administrative actions the screens may offer, per action and kind of
 * target, from the target's administrable flag, the event's count of server-made codes and the
 * voting's status.
 */
#include "ui/admin/admin_controller.h"

namespace vorlix {

std::shared_ptr<AdminController> AdminController::create(std::shared_ptr<VotingServer> server) {
  auto controller = std::make_shared<AdminController>();
  controller->server = std::move(server);
  registerController<AdminController>(controller);
  return controller;
}

bool AdminController::allow(EditType editType, const Group& group) const {
  // On a group only event creation can pass, and only when the group is administrable.
  return editType == EditType::eventCreate && group.administrable;
}

bool AdminController::allow(EditType editType, const VotingEvent& event) const {
  switch (editType) {
    case EditType::eventLotSettings:
      // The code settings are fixed once the server has made codes.
      return event.administrable && event.lotsCreated == 0;
    case EditType::eventCreate:
    case EditType::eventEdit:
    case EditType::eventCreateLots:
    case EditType::votingCreate:
    case EditType::votingEdit:
    case EditType::votingChangeStatus:
      return event.administrable;
  }
  // Reached only for a value outside the named enumerators, for example an integer cast to
  // EditType.
  return false;
}

bool AdminController::allow(EditType editType, const Voting& voting) const {
  switch (editType) {
    case EditType::votingEdit:
      // Only a voting that has not started yet can be changed.
      return voting.status.empty() || voting.status == "idle";
    case EditType::votingChangeStatus:
      // The voting itself never blocks a status change; allowChangeStatus leaves that to the
      // event's administrable flag.
      return true;
    default:
      return false;
  }
}

bool AdminController::allowChangeStatus(const VotingEvent& event, const Voting& voting) const {
  return allow(EditType::votingChangeStatus, event) && allow(EditType::votingChangeStatus, voting);
}

}  // namespace vorlix
