// The computer's clock and calendar conversions: the current UTC time, the date-time parser
// applied to "Y-M-D H:M:S" texts, and local time to and from a 32-bit seconds count.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace prisk::platform {

// A calendar date and wall-clock time, to the second (the platform's system-time fields).
struct CalendarTime {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
};

// The computer's current time in UTC (GetSystemTime).
CalendarTime CurrentUtcTime();

// The platform's date-time parser with the user's default locale and no flags (VarDateFromStr),
// given year, month and day in decimal separated by "-", then hour, minute and second separated
// by ":". Nothing when the text does not parse.
std::optional<CalendarTime> ParseDateTime(const std::string& text);

// The fields read as the computer's local time (its zone, daylight saving as the platform
// decides) as seconds since 1970-01-01 00:00:00 UTC. A year below 1900 gives 0; nothing when the
// time lies outside what a signed 32-bit count holds (before 1970 or after 2038-01-19 03:14:07
// UTC).
std::optional<int32_t> LocalSeconds(const CalendarTime& fields);

// The inverse: a seconds count as local calendar fields.
std::optional<CalendarTime> LocalTimeFromSeconds(int32_t seconds);

}  // namespace prisk::platform
