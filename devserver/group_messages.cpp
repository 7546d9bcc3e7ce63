// The group list.

#include "handlers.h"
#include "records.h"

namespace vorlix::devserver {

// Lists groups under "Groups", skipping those with a parent unless "Include-Subgroups" is set;
// with "Include-Admin-Info" each group gets admin info for the viewer, empty when anonymous.
Answer groupList(ServerContext& ctx, const Request& request) {
  std::optional<std::string> adminInfoFor;
  if (flag(request, "Include-Admin-Info")) adminInfoFor = viewerOf(request).value_or("");
  const bool subgroups = flag(request, "Include-Subgroups");
  List groups;
  for (const auto& group : ctx.db.groups()) {
    if (group.parentId && !subgroups) continue;
    groups.emplace_back(groupMap(ctx, group, adminInfoFor));
  }
  return ok(Map{{"Groups", std::move(groups)}});
}

}  // namespace vorlix::devserver
