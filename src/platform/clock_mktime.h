// The C runtime's local-time conversions behind LocalSeconds and LocalTimeFromSeconds on Linux,
// where the zone TZ or /etc/localtime names is the computer's zone. Windows converts with its
// own time-zone API instead: its C runtime reads TZ in a syntax of its own.
#pragma once

#include <ctime>
#include <limits>
#include <optional>

#include "platform/clock.h"

namespace prisk::platform::detail {

inline std::optional<int32_t> MktimeSeconds(const CalendarTime& fields) {
  if (fields.year < 1900) return 0;
  std::tm tm{};
  tm.tm_year = fields.year - 1900;
  tm.tm_mon = fields.month - 1;
  tm.tm_mday = fields.day;
  tm.tm_hour = fields.hour;
  tm.tm_min = fields.minute;
  tm.tm_sec = fields.second;
  tm.tm_isdst = -1;
  std::time_t seconds = std::mktime(&tm);
  if (seconds < 0 || seconds > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(seconds);
}

inline CalendarTime FieldsFromTm(const std::tm& tm) {
  CalendarTime fields;
  fields.year = static_cast<uint16_t>(tm.tm_year + 1900);
  fields.month = static_cast<uint16_t>(tm.tm_mon + 1);
  fields.day = static_cast<uint16_t>(tm.tm_mday);
  fields.hour = static_cast<uint16_t>(tm.tm_hour);
  fields.minute = static_cast<uint16_t>(tm.tm_min);
  fields.second = static_cast<uint16_t>(tm.tm_sec);
  return fields;
}

}  // namespace prisk::platform::detail
