// OLE Automation date to "YYYY-MM-DD HH:MM:SS".
#include "json/value/json_convert_date.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace prisk::json {

namespace {

// 100-01-01 and 9999-12-31 as OLE day numbers: the range the date form can represent.
constexpr double kFirstOleDay = -657434.0;
constexpr double kLastOleDay = 2958465.0;
// Days from 0000-03-01 (the origin of the conversion below) to 1899-12-30, the OLE day 0.
constexpr int64_t kOleEpochDays = 719468 - 25569;

struct CivilDate {
  int64_t year;
  int month;
  int day;
};

// Proleptic Gregorian calendar date of a day count from 0000-03-01.
CivilDate CivilFromDays(int64_t days) {
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // 0 = March
  CivilDate date;
  date.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  date.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

}  // namespace

std::string FormatOleDateTime(double oleDate) {
  if (!std::isfinite(oleDate) || oleDate < kFirstOleDay || oleDate >= kLastOleDay + 1.0) return {};
  // The whole part is the calendar day and the fraction's magnitude the time within it, also for
  // dates before 1899-12-30 (-1.25 is 1899-12-29 06:00).
  const double wholeDays = std::trunc(oleDate);
  int64_t day = static_cast<int64_t>(wholeDays);
  int64_t seconds = std::llround(std::fabs(oleDate - wholeDays) * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    day += 1;
  }
  const CivilDate date = CivilFromDays(day + kOleEpochDays);
  if (date.year < 100 || date.year > 9999) return {};
  char text[32];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(date.year),
                date.month, date.day, static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

}  // namespace prisk::json
