// 澄砾HTTP取时间 and 澄砾HTTP取时间戳 against the crafted server's Date forms: the fields of a
// "Day, DD Mon YYYY HH:MM:SS GMT" header, shifted by 时差小时 / 时差分钟, and the computer's clock
// whenever the header is missing, of another form, or beyond the 32-bit seconds count.
//
// The timestamp depends on the computer's zone (the server's UTC fields are read as local
// time). ctest runs this suite with TZ=CST-8 (UTC+8 without daylight saving), and the literal
// values below are those of such a computer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "http_test_env.h"

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#endif

namespace {

using namespace http_test;

// Seconds since 1970 of a UTC calendar date (days from civil, proleptic Gregorian).
long long UtcSeconds(int y, int mo, int d, int h, int mi, int s) {
  y -= mo <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return (era * 146097 + doe - 719468) * 86400 + h * 3600 + mi * 60 + s;
}

long long ParseDate(const std::string& text) {
  int y, mo, d, h, mi, s;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return -1;
  return UtcSeconds(y, mo, d, h, mi, s);
}

long long NowUtc() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The computer's current offset from UTC in seconds, as the platform sees it.
long long LocalOffset() {
#ifdef _WIN32
  TIME_ZONE_INFORMATION zone;
  const DWORD which = GetTimeZoneInformation(&zone);
  long bias = zone.Bias + (which == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias);
  return -60LL * bias;
#else
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_gmtoff;
#endif
}

constexpr long long kTolerance = 120;  // seconds between the computer's clock and ours

json DateArgs(const std::string& url, json hours, json minutes) {
  return json::array({url.empty() ? json{{"omit", true}} : json{{"text", url}}, hours, minutes});
}

json Int(int v) { return {{"int", v}}; }
const json kOmit = {{"omit", true}};

std::string DateUrl(const char* form) {
  return Url(TestServers().http, std::string("/date/") + form);
}

// 取时间 with 0 and 0 gives the server's UTC time; the shift is plain date arithmetic.
TEST(ServerDate, DateFormsAndShift) {
  REQUIRE_SERVERS();
  const struct {
    const char* form;
    json hours, minutes;
    const char* date;  // nullptr: the computer's clock (UTC shifted likewise)
  } cases[] = {
      {"rfc1123", Int(0), Int(0), "1994-11-15 08:12:31"},
      {"rfc1123", kOmit, kOmit, "1994-11-15 16:12:31"},  // defaults 8 and 0
      {"rfc1123", Int(-5), Int(-30), "1994-11-15 02:42:31"},
      {"rfc1123", Int(5), Int(45), "1994-11-15 13:57:31"},
      {"jun", Int(0), Int(0), "2008-06-04 10:20:30"},
      {"jul", Int(0), Int(0), "2014-07-19 23:59:58"},
      {"sep", Int(0), Int(0), "2003-09-01 00:00:01"},
      {"long_month", Int(0), Int(0), "1994-11-06 08:49:37"},
      {"rfc850", Int(0), Int(0), nullptr},
      {"asctime", Int(0), Int(0), nullptr},
      {"bad_month", Int(0), Int(0), nullptr},
      {"after_2038", Int(0), Int(0), nullptr},
      {"after_2038", kOmit, kOmit, nullptr},
      {"none", Int(0), Int(0), nullptr},
  };
  prisk_test::HostSession host;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + c.hours.dump() + " " + c.minutes.dump());
    json answer = host.Call(kServerDate, DateArgs(DateUrl(c.form), c.hours, c.minutes));
    const std::string date = answer["result"].value("date", "");
    if (c.date != nullptr) {
      EXPECT_EQ(date, c.date);
    } else {
      const int hours = c.hours.contains("int") ? c.hours["int"].get<int>() : 8;
      const int minutes = c.minutes.contains("int") ? c.minutes["int"].get<int>() : 0;
      const long long expected = NowUtc() + hours * 3600 + minutes * 60;
      EXPECT_NEAR(ParseDate(date), expected, kTolerance) << date;
    }
  }
  host.ExpectCleanAudit();
}

// No address, or no server: the computer's clock, UTC plus the shift.
TEST(ServerDate, ComputerClockFallback) {
  REQUIRE_SERVERS();
  const struct {
    std::string url;
    json hours, minutes;
    long long shift;
  } cases[] = {
      {"", kOmit, kOmit, 8 * 3600},
      {"", Int(0), Int(0), 0},
      {"", Int(-5), Int(-30), -(5 * 3600 + 30 * 60)},
      {Url(TestServers().refused, "/"), Int(0), Int(0), 0},
  };
  prisk_test::HostSession host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " " + c.hours.dump());
    json answer = host.Call(kServerDate, DateArgs(c.url, c.hours, c.minutes));
    EXPECT_NEAR(ParseDate(answer["result"].value("date", "")), NowUtc() + c.shift, kTolerance);
  }
  host.ExpectCleanAudit();
}

// A Date whose time is not followed by a zone leaves the time field "0": whether that reads as
// midnight or falls back to the clock is the parser's affair. Either, but nothing else.
TEST(ServerDate, TimeWithoutZone) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  const std::string date =
      host.Call(kServerDate, DateArgs(DateUrl("no_zone"), Int(0), Int(0)))["result"].value("date",
                                                                                           "");
  if (date != "1994-11-15 00:00:00") {
    EXPECT_NEAR(ParseDate(date), NowUtc(), kTolerance) << date;
  }
  host.ExpectCleanAudit();
}

json StampArgs(const std::string& url, json hours, json minutes, json ms) {
  json args = DateArgs(url, hours, minutes);
  args.push_back(ms);
  return args;
}

TEST(ServerTimestamp, ShiftedLocalReadingOfTheServerTime) {
  REQUIRE_SERVERS();
  const long long offset = LocalOffset();
  const long long fields = UtcSeconds(1994, 11, 15, 8, 12, 31);
  const struct {
    json hours, minutes, ms;
    long long shift;   // hours and minutes in seconds
    long long atUtc8;  // the value on a computer at UTC+8
  } cases[] = {
      {kOmit, kOmit, kOmit, 8 * 3600, 784887151},
      {Int(0), Int(0), kOmit, 0, 784858351},
      {kOmit, kOmit, {{"bool", true}}, 8 * 3600, 784887151000},
      {Int(-5), Int(-30), {{"bool", false}}, -(5 * 3600 + 30 * 60), 784838551},
  };
  prisk_test::HostSession host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hours.dump() + " " + c.minutes.dump() + " " + c.ms.dump());
    json answer = host.Call(kServerStamp, StampArgs(DateUrl("rfc1123"), c.hours, c.minutes, c.ms));
    const bool millis = c.ms.value("bool", false);
    const long long seconds = fields - offset + c.shift;
    EXPECT_EQ(ResultInt64(answer), millis ? seconds * 1000 : seconds);
    if (offset == 8 * 3600) {
      EXPECT_EQ(ResultInt64(answer), c.atUtc8);
    }
  }
  host.ExpectCleanAudit();
  if (offset != 8 * 3600) {
    GTEST_SKIP() << "the computer is at UTC" << (offset >= 0 ? "+" : "") << offset / 3600.0
                 << ", not UTC+8 as ctest sets it: the literal values were not checked";
  }
}

TEST(ServerTimestamp, ClockFallbackAndMonths) {
  REQUIRE_SERVERS();
  const long long offset = LocalOffset();
  prisk_test::HostSession host;
  // Without an address: the computer's UTC time read as local time, shifted by the default 8 h.
  json ms = host.Call(kServerStamp, StampArgs("", kOmit, kOmit, {{"bool", true}}));
  const long long stamp = ResultInt64(ms);
  EXPECT_EQ(stamp % 1000, 0) << "no milliseconds are added";
  EXPECT_NEAR(stamp / 1000, NowUtc() - offset + 8 * 3600, kTolerance);
  json none = host.Call(kServerStamp, StampArgs(DateUrl("none"), Int(0), Int(0), kOmit));
  EXPECT_NEAR(ResultInt64(none), NowUtc() - offset, kTolerance);
  const struct {
    const char* form;
    long long fields;
  } months[] = {
      {"jun", UtcSeconds(2008, 6, 4, 10, 20, 30)},
      {"jul", UtcSeconds(2014, 7, 19, 23, 59, 58)},
      {"sep", UtcSeconds(2003, 9, 1, 0, 0, 1)},
  };
  for (const auto& m : months) {
    SCOPED_TRACE(m.form);
    json answer = host.Call(kServerStamp, StampArgs(DateUrl(m.form), Int(0), Int(0), kOmit));
    EXPECT_EQ(ResultInt64(answer), m.fields - offset);
  }
  host.ExpectCleanAudit();
}

}  // namespace
