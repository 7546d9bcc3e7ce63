#pragma once
// Locale-dependent date forms.

#include <string>

#include "utils/date_time.h"

namespace vorlix {

class SUtilDate {
 public:
  // The locale's numeric year-month-day form (skeleton "yMd") of the local
  // date, with the four-digit year replaced by its last two digits:
  // "5.3.24" for de_DE, "3/5/24" for en_US. An empty locale name means the
  // device locale.
  static std::string shortDate(const std::string& locale, DateTime date);
};

}  // namespace vorlix
