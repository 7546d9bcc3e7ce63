/*
 * Builds a short numeric date for a locale with ICU. A pattern generator picks the locale's
 * year-month-day pattern, then three UTC formatters render the whole date, the year alone and the
 * two-digit year from one instant, and the year text in the whole date is swapped for the short
 * one. A failure at any ICU step is logged and gives the empty text.
 */
#include "utils/s_util_date.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

#include "utils/log.h"

namespace vorlix {
namespace {

constexpr std::string_view kTag = "SUtilDate";

// Formats with ICU in UTC: the instant handed over already carries the local
// wall-clock fields, so ICU's own idea of the local zone never matters.
std::unique_ptr<icu::SimpleDateFormat> utcFormat(const icu::UnicodeString& pattern,
                                                 const icu::Locale& locale, UErrorCode& status) {
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_FAILURE(status)) return nullptr;
  // adoptTimeZone takes ownership of the zone that createTimeZone returns.
  format->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
  return format;
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string SUtilDate::shortDate(const std::string& locale, DateTime date) {
  const icu::Locale icuLocale =
      locale.empty() ? icu::Locale::getDefault() : icu::Locale::createCanonical(locale.c_str());

  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(icuLocale, status));
  if (U_FAILURE(status)) {
    Log::e(kTag, std::string("shortDate; ICU: ") + u_errorName(status));
    return "";
  }
  // The skeleton asks only for numeric year, month and day; the generator supplies the locale's
  // order and separators. Its status is checked together with the formatters below.
  const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("yMd"), status);

  // The local wall-clock fields as if they were UTC.
  LocalDateTime local = toLocal(date);
  local.hour = 12;  // noon: far from any day boundary
  local.minute = local.second = local.microsecond = 0;
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(fromUtc(local).time_since_epoch());
  // UDate is milliseconds since the epoch, held as a double.
  const UDate when = static_cast<UDate>(millis.count());

  auto full = utcFormat(pattern, icuLocale, status);
  auto year = utcFormat(icu::UnicodeString("y"), icuLocale, status);
  auto shortYear = utcFormat(icu::UnicodeString("yy"), icuLocale, status);
  // One status runs through all three calls and ICU calls given a failed status do nothing, so a
  // failure in any of them ends up here.
  if (U_FAILURE(status) || !full || !year || !shortYear) {
    Log::e(kTag, std::string("shortDate; ICU: ") + u_errorName(status));
    return "";
  }
  icu::UnicodeString text;
  icu::UnicodeString yearText;
  icu::UnicodeString shortYearText;
  full->format(when, text);
  year->format(when, yearText);
  shortYear->format(when, shortYearText);
  // Replacing the rendered year rather than editing the pattern keeps the locale's order and
  // separators: "5.3.2024" becomes "5.3.24".
  text.findAndReplace(yearText, shortYearText);
  return toUtf8(text);
}

}  // namespace vorlix
