// The clock on Windows: GetSystemTime, VarDateFromStr, and the C runtime's mktime / localtime.
#include <time.h>

#include "platform/clock.h"
#include "platform/clock_mktime.h"
#include "platform/win32/windows_api.h"

namespace prisk::platform {

CalendarTime CurrentUtcTime() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  CalendarTime fields;
  fields.year = now.wYear;
  fields.month = now.wMonth;
  fields.day = now.wDay;
  fields.hour = now.wHour;
  fields.minute = now.wMinute;
  fields.second = now.wSecond;
  return fields;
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
  CalendarTime fields;
  fields.year = parsed.wYear;
  fields.month = parsed.wMonth;
  fields.day = parsed.wDay;
  fields.hour = parsed.wHour;
  fields.minute = parsed.wMinute;
  fields.second = parsed.wSecond;
  return fields;
}

std::optional<int32_t> LocalSeconds(const CalendarTime& fields) {
  return detail::MktimeSeconds(fields);
}

std::optional<CalendarTime> LocalTimeFromSeconds(int32_t seconds) {
  __time64_t value = seconds;
  std::tm tm{};
  if (_localtime64_s(&tm, &value) != 0) return std::nullopt;
  return detail::FieldsFromTm(tm);
}

}  // namespace prisk::platform
