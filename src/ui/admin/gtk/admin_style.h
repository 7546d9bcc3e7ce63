#pragma once
// The style classes of the administration screens, installed once:
// "admin-row" (a thin line below), "admin-row-highlight" (the row opened
// last), "admin-link" (titles that lead to an editor), "admin-status-red",
// "admin-status-green", "admin-status-grey" (status buttons), "admin-small"
// (the voting rows' subtitle).

namespace vorlix {

void installAdminStyle();

}  // namespace vorlix
