// The server-time commands read local time in the computer's own zone, whatever the TZ
// environment variable says to the C runtime. A shell such as Git Bash or Cygwin sets TZ for the
// programs it starts, and the C runtime reads it in a syntax of its own ("Asia/Shanghai" is taken
// as UTC there): the DLL's timestamps followed it instead of the Windows zone.
//
// ctest runs this suite on a computer at UTC+8 (TZ=CST-8), and tests/http/time_zones.sh runs it
// again with the zone at UTC+8 from /etc/localtime (a private mount namespace), under TZ unset,
// TZ=CST-8 and TZ=Asia/Shanghai: Wine takes its Windows zone from the host's zone of each
// process, and the Windows program sees the same TZ in its environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "http_test_env.h"

#ifdef _WIN32
#include "support/windows_api.h"
#endif

namespace {

using namespace http_test;

constexpr long long kUtc8 = 8 * 3600;

// The computer's offset from UTC in seconds, from the platform's own zone (the Windows zone on
// the DLL, the zone TZ or /etc/localtime names on Linux), on 1994-11-15.
long long ComputerOffset() {
#ifdef _WIN32
  SYSTEMTIME utc{1994, 11, 2, 15, 8, 12, 31, 0};
  SYSTEMTIME local;
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return -1;
  return ((local.wDay - 15) * 24LL + local.wHour - 8) * 3600 + (local.wMinute - 12) * 60;
#else
  std::time_t at = 784887151;
  std::tm local{};
  localtime_r(&at, &local);
  return local.tm_gmtoff;
#endif
}

// The C runtime's TZ, as a shell would have set it; nullopt leaves it unset. Only the DLL's C
// runtime can be told apart from the computer's zone this way: on Linux TZ is the zone.
class CRuntimeZone {
 public:
  explicit CRuntimeZone(const std::optional<std::string>& tz) {
    const char* old = std::getenv("TZ");
    if (old != nullptr) old_ = old;
    Set(tz);
  }
  ~CRuntimeZone() { Set(old_); }

 private:
  static void Set(const std::optional<std::string>& tz) {
#ifdef _WIN32
    const std::string entry = "TZ=" + tz.value_or("");
    _putenv(entry.c_str());
    _tzset();
#else
    (void)tz;
#endif
  }
  std::optional<std::string> old_;
};

json Args(const std::string& url, int hours, int minutes) {
  return json::array({{{"text", url}}, {{"int", hours}}, {{"int", minutes}}});
}

TEST(ServerTimeZone, TimestampsFollowTheComputersZoneNotTheCRuntimesTz) {
  REQUIRE_SERVERS();
  if (ComputerOffset() != kUtc8) {
    GTEST_SKIP() << "the computer is not at UTC+8 (offset " << ComputerOffset()
                 << " s): run through ctest, which sets the zone";
  }
  const std::string url = Url(TestServers().http, "/date/rfc1123");  // 1994-11-15 08:12:31 GMT
  const std::optional<std::string> settings[] = {std::nullopt, "CST-8",   "Asia/Shanghai",
                                                 "UTC0",       "EST5EDT", "Etc/GMT+5"};
  prisk_test::HostSession host;
  for (const auto& tz : settings) {
    SCOPED_TRACE("C runtime TZ " + tz.value_or("(unset)"));
    CRuntimeZone zone(tz);
    // The server's UTC fields read as local time at UTC+8, then shifted by the given difference.
    EXPECT_EQ(ResultInt64(host.Call(kServerStamp, Args(url, 8, 0))), 784887151);
    EXPECT_EQ(ResultInt64(host.Call(kServerStamp, Args(url, 0, 0))), 784858351);
    // 取时间 undoes the local reading: the server's UTC time, whatever the zone.
    json date = host.Call(kServerDate, Args(url, 0, 0));
    EXPECT_EQ(date["result"].value("date", ""), "1994-11-15 08:12:31") << date.dump();
  }
  host.ExpectCleanAudit();
}

}  // namespace
