// The client's own cookie store across requests, INTERNET_FLAG_NO_COOKIES, and Basic
// authentication answered with the URL's user name and password.
//
// The cookie store of the Windows build lives in the Wine prefix and keeps cookies that carry an
// expiry date and credentials that once succeeded, across runs: the server sets session cookies
// only, every case uses names of its own, and the cookie tests go to "localhost" while the other
// suites use 127.0.0.1.
#include <gtest/gtest.h>

#include "http_test_env.h"

namespace {

using namespace http_test;

std::string Local(const std::string& path) { return Url(TestServers().http, path, "localhost"); }

std::string CookiesSeen(prisk_test::HostSession& host, int flags) {
  return ResultText(Http(host, kReadText, HttpArgs(Local("/cookies/echo")).Flags(flags)));
}

TEST(Cookies, StoredAndSentBackUnlessNoCookies) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  json set =
      Http(host, kReadText, HttpArgs(Local("/cookies/set?name=prisk_kept&value=v1")).Outs("c", ""));
  EXPECT_EQ(OutText(set, "c"), "prisk_kept=v1; path=/");
  EXPECT_NE(CookiesSeen(host, 0).find("prisk_kept=v1"), std::string::npos);
  // NO_COOKIES: nothing stored is sent...
  EXPECT_EQ(CookiesSeen(host, kNoCookies).find("prisk_kept"), std::string::npos);
  // ...and a cookie received is not stored, though the output variable still reports it.
  json unstored = Http(
      host, kReadText,
      HttpArgs(Local("/cookies/set?name=prisk_unstored&value=v2")).Flags(kNoCookies).Outs("c", ""));
  EXPECT_EQ(OutText(unstored, "c"), "prisk_unstored=v2; path=/");
  EXPECT_EQ(CookiesSeen(host, 0).find("prisk_unstored"), std::string::npos);
  // Another host name has a store of its own.
  const std::string other =
      ResultText(Http(host, kReadText, HttpArgs(Url(TestServers().http, "/cookies/echo"))));
  EXPECT_EQ(other.find("prisk_kept"), std::string::npos);
  host.ExpectCleanAudit();
}

// With NO_COOKIES the caller's own Cookie line is what the server gets.
TEST(Cookies, CallersCookieLineWithNoCookies) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  json answer =
      Http(host, kReadText,
           HttpArgs(Local("/cookies/echo")).Headers("Cookie: mine=1; other=2").Flags(kNoCookies));
  EXPECT_EQ(ResultText(answer), "mine=1; other=2");
  host.ExpectCleanAudit();
}

// The server asks for Basic authentication; the URL's user name and password answer it.
TEST(Authentication, BasicFromUrlCredentials) {
  REQUIRE_SERVERS();
  const std::string port = std::to_string(TestServers().http);
  const struct {
    const char* credentials;  // before the "@", or "" for none
    const char* serverUser;
    const char* serverPass;
    int status;
    const char* body;
  } cases[] = {
      {"basic_ok:pw-1", "basic_ok", "pw-1", 200, "hello basic_ok"},
      {"basic_bad:wrong", "basic_bad", "right", 401, "denied"},
      {"", "basic_none", "pw", 401, "denied"},
  };
  prisk_test::HostSession host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serverUser);
    std::string url = "http://" + std::string(c.credentials) + (*c.credentials ? "@" : "") +
                      "127.0.0.1:" + port + "/auth?user=" + c.serverUser + "&pass=" + c.serverPass;
    EXPECT_EQ(ResultText(Http(host, kReadText, HttpArgs(url))), c.body);
    EXPECT_EQ(ResultInt(Http(host, kStatus, HttpArgs(url))), c.status);
  }
  host.ExpectCleanAudit();
}

}  // namespace
