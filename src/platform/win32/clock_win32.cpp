// The clock on Windows: GetSystemTime, VarDateFromStr, and the C runtime's mktime / localtime.
#include <time.h>

#include "platform/clock.h"
#include "platform/clock_mktime.h"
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
  return detail::MktimeSeconds(fields);
}

std::optional<CalendarTime> LocalTimeFromSeconds(int32_t seconds) {
  __time64_t value = seconds;
  std::tm tm{};
  if (_localtime64_s(&tm, &value) != 0) return std::nullopt;
  return detail::FieldsFromTm(tm);
}

}  // namespace prisk::platform
