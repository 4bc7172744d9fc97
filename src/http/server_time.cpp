// Reading a server's clock from its Date header.
#include "http/server_time.h"

#include <array>

#include "http/http_job.h"

namespace prisk::http {
namespace {

struct MonthName {
  std::string_view name;
  std::string_view number;
};

// Keys are lower case because MonthNumber folds its input before comparing. Both short and full
// names are listed since the match is on the whole string, not a prefix.
constexpr std::array<MonthName, 24> kMonths = {{
    {"jan", "01"},   {"january", "01"},  {"feb", "02"},       {"february", "02"}, {"mar", "03"},
    {"march", "03"}, {"apr", "04"},      {"april", "04"},     {"may", "05"},      {"jun", "06"},
    {"june", "06"},  {"jul", "07"},      {"july", "07"},      {"aug", "08"},      {"august", "08"},
    {"sep", "09"},   {"sept", "09"},     {"september", "09"}, {"oct", "10"},      {"october", "10"},
    {"nov", "11"},   {"november", "11"}, {"dec", "12"},       {"december", "12"},
}};

std::string MonthNumber(std::string month) {
  for (char& c : month) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const MonthName& entry : kMonths) {
    if (month == entry.name) return std::string(entry.number);
  }
  // An unknown name comes back in lower case, so the "0" of a missing month field passes through
  // unchanged.
  return month;
}

int32_t ComputerSeconds(const platform::CalendarTime& fallback) {
  return platform::LocalSeconds(fallback).value_or(0);
}

// Days from 1899-12-30 to the given civil date (proleptic Gregorian).
int64_t DaysFromOleEpoch(int year, int month, int day) {
  // Days from 1970-01-01 (Howard Hinnant's days_from_civil), then shifted by 25569.
  year -= month <= 2;
  // Division truncates toward zero, so negative years are shifted by 399 first to round down;
  // yearOfEra then stays within 0 to 399.
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  // Years are counted from March, which puts the leap day last, where it cannot shift the month
  // offsets. 15 November has month index 8: 1226 / 5 + 14 = 259.
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // For 1994-11-15, era 4 and dayOfEra 144164 give 9084 days since 1970, so the result is 34653.
  return static_cast<int64_t>(era) * 146097 + dayOfEra - 719468 + 25569;
}

}  // namespace

std::optional<std::string> DateTextFromHeader(std::string_view date) {
  size_t comma = date.find(", ");
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view rest = date.substr(comma + 2);
  std::string fields[4] = {"0", "0", "0", "0"};  // day, month, year, time
  for (std::string& field : fields) {
    size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) break;
    field.assign(rest.substr(0, blank));
    rest = rest.substr(blank + 1);
  }
  std::string text = fields[2];
  text.append("-").append(MonthNumber(fields[1])).append("-").append(fields[0]);
  text.append(" ").append(fields[3]);
  return text;
}

int32_t FetchServerTime(std::string_view address) {
  // Taken before the request, so a fallback gives the time at the start of the call, not after the
  // wait.
  const platform::CalendarTime fallback = platform::CurrentUtcTime();
  if (address.empty()) return ComputerSeconds(fallback);
  platform::CalendarTime fields = fallback;
  try {
    HttpJob job;
    job.url.assign(address);
    // With readBody left false the worker stops after the headers. If the send fails or the wait
    // gives up, job.date stays empty and the fallback applies.
    RunHttpJob(job);
    std::optional<std::string> text = DateTextFromHeader(job.date);
    if (!text) return ComputerSeconds(fallback);
    // Text that does not parse leaves `fields` at the fallback time.
    if (std::optional<platform::CalendarTime> parsed = platform::ParseDateTime(*text)) {
      fields = *parsed;
    }
  } catch (...) {
    return ComputerSeconds(fallback);
  }
  // A server date the 32-bit count cannot hold falls back to the computer's clock.
  std::optional<int32_t> seconds = platform::LocalSeconds(fields);
  return seconds ? *seconds : ComputerSeconds(fallback);
}

double OleDateFromFields(const platform::CalendarTime& fields) {
  const int64_t days = DaysFromOleEpoch(fields.year, fields.month, fields.day);
  // The floating-point factors keep the division from truncating: 08:12:31 is 29551 seconds, about
  // 0.342 of a day.
  const double dayFraction =
      (fields.hour * 3600.0 + fields.minute * 60.0 + fields.second) / 86400.0;
  return static_cast<double>(days) + dayFraction;
}

}  // namespace prisk::http
