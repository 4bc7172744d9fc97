// The clock on Linux: clock_gettime, a parser of the "Y-M-D H:M:S" form with the checks the
// Windows parser makes, and mktime / localtime_r.
#include <time.h>

#include <cctype>

#include "platform/clock.h"
#include "platform/clock_mktime.h"

namespace prisk::platform {
namespace {

// Reads 1 to `maxDigits` decimal digits.
bool ReadNumber(const std::string& text, size_t& pos, int maxDigits, int& value) {
  int digits = 0;
  value = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) &&
         digits < maxDigits) {
    value = value * 10 + (text[pos++] - '0');
    ++digits;
  }
  // A digit left over after the limit fails the read instead of being split off: with maxDigits 4,
  // "12345" stops at 1234, sees the 5 and returns false. `pos` has moved by then, so callers give
  // up on failure.
  return digits > 0 && (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos])));
}

// On a mismatch `pos` stays put, which lets ParseDateTime also use this to probe for an optional
// ":".
bool Expect(const std::string& text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// `month` must be 1 to 12, since it indexes the table unchecked.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

CalendarTime CurrentUtcTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm tm{};
  gmtime_r(&now.tv_sec, &tm);
  return detail::FieldsFromTm(tm);
}

std::optional<CalendarTime> ParseDateTime(const std::string& text) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadNumber(text, pos, 4, year) || !Expect(text, pos, '-') ||
      !ReadNumber(text, pos, 2, month) || !Expect(text, pos, '-') ||
      !ReadNumber(text, pos, 2, day)) {
    return std::nullopt;
  }
  while (pos < text.size() && text[pos] == ' ') ++pos;
  // A date alone is accepted and leaves the time at 00:00:00; "2024-1-2 5" gives 05:00:00. Text
  // directly after the day fails, because ReadNumber has already refused a further digit there.
  if (pos < text.size()) {
    if (!ReadNumber(text, pos, 2, hour)) return std::nullopt;
    if (Expect(text, pos, ':')) {
      if (!ReadNumber(text, pos, 2, minute)) return std::nullopt;
      if (Expect(text, pos, ':') && !ReadNumber(text, pos, 2, second)) return std::nullopt;
    }
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos != text.size()) return std::nullopt;
  }
  // Two-digit years, as the Windows parser reads them.
  if (year < 100) year += year < 30 ? 2000 : 1900;
  // The month is tested before DaysInMonth uses it, and the year is already expanded, so "00-2-29"
  // is checked against 2000, a leap year, and passes.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }
  CalendarTime fields;
  fields.year = static_cast<uint16_t>(year);
  fields.month = static_cast<uint16_t>(month);
  fields.day = static_cast<uint16_t>(day);
  fields.hour = static_cast<uint16_t>(hour);
  fields.minute = static_cast<uint16_t>(minute);
  fields.second = static_cast<uint16_t>(second);
  return fields;
}

std::optional<int32_t> LocalSeconds(const CalendarTime& fields) {
  return detail::MktimeSeconds(fields);
}

// Negative counts are converted too, although LocalSeconds never returns one. localtime_r fills
// the local `tm`, so concurrent calls share no result buffer.
std::optional<CalendarTime> LocalTimeFromSeconds(int32_t seconds) {
  time_t value = seconds;
  std::tm tm{};
  if (localtime_r(&value, &tm) == nullptr) return std::nullopt;
  return detail::FieldsFromTm(tm);
}

}  // namespace prisk::platform
