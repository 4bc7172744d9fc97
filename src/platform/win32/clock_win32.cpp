// The clock on Windows: GetSystemTime, VarDateFromStr, and the conversions between local and
// UTC calendar fields of the computer's own time zone.
//
// Local time comes from the Windows time-zone API, not from the C runtime's mktime / localtime:
// those read the TZ environment variable in their own syntax when it is set (a shell such as Git
// Bash or Cygwin sets it; an Olson name such as "Asia/Shanghai" reads as UTC there), so they
// would follow whatever the environment says instead of the computer's zone.
#include <limits>

#include "platform/clock.h"
#include "platform/win32/windows_api.h"

namespace prisk::platform {
namespace {

CalendarTime FieldsFromSystemTime(const SYSTEMTIME& time) {
  CalendarTime fields;
  fields.year = time.wYear;
  fields.month = time.wMonth;
  fields.day = time.wDay;
  fields.hour = time.wHour;
  fields.minute = time.wMinute;
  fields.second = time.wSecond;
  return fields;
}

SYSTEMTIME SystemTimeFromFields(const CalendarTime& fields) {
  SYSTEMTIME time{};
  time.wYear = fields.year;
  time.wMonth = fields.month;
  time.wDay = fields.day;
  time.wHour = fields.hour;
  time.wMinute = fields.minute;
  time.wSecond = fields.second;
  return time;
}

// FILETIME counts 100 ns units from 1601-01-01 00:00:00 UTC.
constexpr int64_t kUnitsPerSecond = 10000000;
constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600;

}  // namespace

CalendarTime CurrentUtcTime() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  return FieldsFromSystemTime(now);
}

std::optional<CalendarTime> ParseDateTime(const std::string& text) {
  int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), units);
  DATE date = 0;
  if (FAILED(VarDateFromStr(wide.data(), LANG_USER_DEFAULT, 0, &date))) return std::nullopt;
  SYSTEMTIME parsed;
  if (!VariantTimeToSystemTime(date, &parsed)) return std::nullopt;
  return FieldsFromSystemTime(parsed);
}

std::optional<int32_t> LocalSeconds(const CalendarTime& fields) {
  if (fields.year < 1900) return 0;
  // The current zone's rules for that date decide daylight saving (a null zone is the
  // computer's own).
  const SYSTEMTIME local = SystemTimeFromFields(fields);
  SYSTEMTIME utc;
  FILETIME stamp;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) ||
      !SystemTimeToFileTime(&utc, &stamp)) {
    return std::nullopt;
  }
  const int64_t units = static_cast<int64_t>((static_cast<uint64_t>(stamp.dwHighDateTime) << 32) |
                                             stamp.dwLowDateTime);
  const int64_t seconds = units / kUnitsPerSecond - kUnixEpochInFileTimeSeconds;
  if (seconds < 0 || seconds > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(seconds);
}

std::optional<CalendarTime> LocalTimeFromSeconds(int32_t seconds) {
  if (seconds < 0) return std::nullopt;  // before 1970: outside the count, as LocalSeconds says
  const uint64_t units =
      static_cast<uint64_t>(seconds + kUnixEpochInFileTimeSeconds) * kUnitsPerSecond;
  FILETIME stamp;
  stamp.dwLowDateTime = static_cast<DWORD>(units);
  stamp.dwHighDateTime = static_cast<DWORD>(units >> 32);
  SYSTEMTIME utc;
  SYSTEMTIME local;
  if (!FileTimeToSystemTime(&stamp, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return std::nullopt;
  }
  return FieldsFromSystemTime(local);
}

}  // namespace prisk::platform
