#pragma once
// The style classes of the administration screens, installed once:
// "admin-row" (a thin line below), "admin-row-highlight" (the row opened
// last), "admin-link" (titles that lead to an editor), "admin-status-red",
// "admin-status-green", "admin-status-grey" (status buttons), "admin-small"
// (the voting rows' subtitle), "admin-compact-buttons" (a row of buttons
// with less room beside their words).

#include "utils/voting_status_icon.h"

namespace vorlix {

void installAdminStyle();

// The status button of a voting: its theme icon and its tint's style class.
[[nodiscard]] const char* adminStatusIconName(VotingStatusIcon::Symbol symbol);
[[nodiscard]] const char* adminStatusTintClass(VotingStatusIcon::Tint tint);

}  // namespace vorlix
