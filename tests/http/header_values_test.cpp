// Header values as the commands hand them over: non-ASCII bytes whole, Set-Cookie values
// collected in one pass exactly as the per-index query gives them, thousands of cookies in
// seconds; and what the engine refuses to send (a verb that is no token) or always sends (a
// password with a user name).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "http/set_cookie_values.h"
#include "http_test_env.h"
#include "platform/inet.h"

namespace {

using namespace http_test;
namespace inet = prisk::inet;

// A user name without a password ("u@", "u:@") answers a Basic challenge with the empty
// password. Wine's WinINet crashed the host here when the password was passed as null. Every
// case has a user name of its own: the Wine prefix remembers credentials that once succeeded.
TEST(Authentication, UserNameWithoutPassword) {
  REQUIRE_SERVERS();
  const std::string port = std::to_string(TestServers().http);
  prisk_test::HostSession host;
  for (const char* form : {"%s@", "%s:@"}) {
    for (const char* command : {kReadText, kStatus}) {
      const std::string user = std::string("nopw_") + (form[2] == '@' ? "at_" : "colon_") +
                               (command == kStatus ? "status" : "text");
      char credentials[64];
      std::snprintf(credentials, sizeof credentials, form, user.c_str());
      const std::string url = "http://" + std::string(credentials) + "127.0.0.1:" + port +
                              "/auth?user=" + user + "&pass=";
      SCOPED_TRACE(url);
      json answer = Http(host, command, HttpArgs(url));
      if (command == kStatus) {
        EXPECT_EQ(ResultInt(answer), 200);
      } else {
        EXPECT_EQ(ResultText(answer), "hello " + user);
      }
    }
  }
  host.ExpectCleanAudit();
}

// A verb that is no token gives the empty result on both builds; a CR LF in it can no longer
// put a request line of the caller's making on the wire.
TEST(Verbs, OnlyTokensAreSent) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  const std::string echo = Url(TestServers().http, "/echo");
  for (const char* verb : {"GET /INJECTED HTTP/1.1\r\nX-Injected: 1", "GET\r\n", "GE T", "GET\t",
                           "G:T", "GET/", "G\x01T"}) {
    SCOPED_TRACE(testing::PrintToString(verb));
    EXPECT_TRUE(IsNull(Http(host, kReadText, HttpArgs(echo).Verb(verb).Outs("c", "h"))));
    EXPECT_EQ(ResultInt(Http(host, kStatus, HttpArgs(echo).Verb(verb))), 0);
  }
  for (const char* verb : {"PROPFIND", "m-search", "X_Y!#$%&'*+.^`|~"}) {
    SCOPED_TRACE(verb);
    std::string upper = verb;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const WireRequest wire = ParseWire(ResultText(Http(host, kReadText, HttpArgs(echo).Verb(verb))));
    EXPECT_EQ(wire.requestLine, upper + " /echo HTTP/1.1");
  }
  host.ExpectCleanAudit();
}

// Cookie, Location and header values with GBK and UTF-8 bytes come back whole. Wine's
// HttpQueryInfoA reports too small a size for them and then returns a cut value with success
// ("name=张三; path" for "name=张三; path=/", "/中" for "/中文").
TEST(HeaderValues, NonAsciiBytesComeBackWhole) {
  REQUIRE_SERVERS();
  const std::string gbkCookie = "name=\xD5\xC5\xC8\xFD; path=/";    // 张三
  const std::string utf8Cookie = "city=\xE5\x8C\x97\xE4\xBA\xAC";    // 北京
  const std::string location = "/\xE4\xB8\xAD\xE6\x96\x87";          // /中文
  const std::string gbkLocation = "/\xD6\xD0\xCE\xC4/\xB1\xB1\xBE\xA9";  // /中文/北京
  prisk_test::HostSession host;
  for (const std::string& where : {location, gbkLocation}) {
    SCOPED_TRACE(testing::PrintToString(where));
    Craft craft;
    craft.status = 302;
    craft.location = where;
    craft.body = "moved";
    const std::string url =
        CraftUrl(craft) + "&cookie=" + Hex(gbkCookie) + "&cookie=" + Hex(utf8Cookie);
    EXPECT_EQ(ResultText(Http(host, kRedirect, HttpArgs(url))), where);
    json answer =
        Http(host, kReadText,
             HttpArgs(url).Flags(kNoAutoRedirect | kNoCookies).Outs("c", "h"));
    EXPECT_EQ(OutText(answer, "c"), gbkCookie + "\r\n" + utf8Cookie);
    const std::string head = OutText(answer, "h");
    for (const std::string& line : {"Location: " + where, "Set-Cookie: " + gbkCookie,
                                    "Set-Cookie: " + utf8Cookie}) {
      EXPECT_NE(head.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << head;
    }
  }
  host.ExpectCleanAudit();
}

// One header query through the size protocol, with room to spare (Wine under-reports).
bool QueryRoomy(inet::Client& client, inet::Handle request, uint32_t level, uint32_t* index,
                std::string& value) {
  uint32_t length = 0, error = 0;
  uint32_t probe = index != nullptr ? *index : 0;
  if (client.Query(request, level, nullptr, &length, index != nullptr ? &probe : nullptr, &error) ||
      length == 0) {
    return false;
  }
  value.assign(length * 3 + 16, '\0');
  uint32_t size = static_cast<uint32_t>(value.size());
  if (!client.Query(request, level, value.data(), &size, index, &error)) return false;
  value.resize(std::strlen(value.c_str()));
  return true;
}

// The engine takes the Set-Cookie values from the raw header block in one pass; the platform's
// own per-index query, asked for index 0, 1, 2 ... on the same response, must give the same
// text. Generated header blocks with names in every case and with blanks around them, near
// misses, empty values, blanks, tabs, colons and double-byte characters in values.
//
// WinINet (tried under Wine) removes the blanks around a value and keeps its tabs; the libcurl
// backend's per-index query removes tabs too, a departure of its own that this test leaves to
// the backend's suite: on Linux the generated values hold no tabs.
TEST(HeaderValues, OnePassCookiesMatchThePlatformsPerIndexQuery) {
  REQUIRE_SERVERS();
  const char* names[] = {"Set-Cookie", "set-cookie", "SET-COOKIE", "Set-cookie", "Set-Cookie ",
                         "Set-Cookie2", "Set-Cooki", "X-Set-Cookie", "Cookie"};
  const bool tabs = UnderWine();
  const char* joins[] = {": ", ":", tabs ? ":\t" : ":  ", ":   "};
  const char* pieces[] = {"a=1", "; path=/", " ", tabs ? "\t" : "  ", ":", "\xD5\xC5\xC8\xFD", "=",
                          "x y", "b=2; Expires=Wed, 09 Jun 2021 10:18:14 GMT", ""};
  std::mt19937 random(1225);
  auto pick = [&](auto& table) {
    return std::string(table[random() % (sizeof table / sizeof table[0])]);
  };
  inet::Client& client = inet::PlatformClient();
  const int rounds = UnderWine() ? 40 : 150;
  int compared = 0;
  for (int round = 0; round < rounds; ++round) {
    // The lines ride in the Content-Type value: the server writes its bytes as they are.
    std::string lines = "text/plain";
    for (int i = static_cast<int>(random() % 8); i >= 0; --i) {
      std::string line = pick(names) + pick(joins);
      for (int p = static_cast<int>(random() % 4); p > 0; --p) line += pick(pieces);
      lines += "\r\n" + line;
    }
    const std::string path = "/craft?ct=" + Hex(lines) + "&body=" + Hex("ok");
    inet::Handle session = client.Open(inet::kOpenTypePreconfig, nullptr);
    inet::Handle connection = client.Connect(session, "127.0.0.1",
                                             static_cast<uint16_t>(TestServers().http), nullptr,
                                             nullptr, inet::kServiceHttp);
    inet::Handle request =
        client.OpenRequest(connection, "GET", path.c_str(), inet::kFlagNoCookies | 0xC400);
    ASSERT_NE(request, nullptr);
    if (client.Send(request, nullptr, 0, nullptr, 0)) {
      std::string raw, value, perIndex;
      ASSERT_TRUE(QueryRoomy(client, request, inet::kQueryRawHeadersCrlf, nullptr, raw));
      uint32_t index = 0;
      while (QueryRoomy(client, request, inet::kQuerySetCookie, &index, value)) {
        if (index > 1) perIndex += "\r\n";
        perIndex += value;
      }
      EXPECT_EQ(prisk::http::SetCookieValues(raw), perIndex) << testing::PrintToString(raw);
      ++compared;
    }
    client.Close(request);
    client.Close(connection);
    client.Close(session);
  }
  std::printf("%d of %d generated responses compared\n", compared, rounds);
  EXPECT_GT(compared, rounds / 2);
}

// Thousands of Set-Cookie lines: the per-index loop cost the square of their number on the DLL
// (5 000 took 13 s, 30 000 the empty result after the 90 s wait); collected in one pass they
// cost what the platform's own header handling costs. libcurl refuses a header block that
// large, which is a defined empty result too. Wine's WinINet is itself quadratic in the header
// count (its HttpSendRequestA took 0.5 s for 5 000 lines and 2.1 s for 10 000, its raw header
// query 1.0 s and 4.2 s): there the test takes 5 000, which the one pass serves in about 2 s.
TEST(HeaderValues, ThousandsOfCookies) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  const int count = UnderWine() ? 5000 : 30000;
  const std::string url =
      Url(TestServers().http, "/hostile?kind=cookies&n=" + std::to_string(count));
  const auto start = std::chrono::steady_clock::now();
  json answer = Http(host, kReadText, HttpArgs(url).Flags(kNoCookies).Outs("c", "h"));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d cookies: %.1f s\n", count, seconds);
  if (IsNull(answer)) {
    EXPECT_FALSE(UnderWine()) << "the DLL must take the response";
    EXPECT_EQ(OutText(answer, "c"), "");
  } else {
    EXPECT_EQ(ResultText(answer), "hostile cookies");
    const std::string cookies = OutText(answer, "c");
    EXPECT_EQ(cookies.rfind("c0=0; path=/\r\nc1=1; path=/\r\n", 0), 0u) << cookies.substr(0, 80);
    const std::string n = std::to_string(count - 1);
    const std::string last = "\r\nc" + n + "=" + n + "; path=/";
    EXPECT_EQ(cookies.size() >= last.size() ? cookies.substr(cookies.size() - last.size()) : "",
              last);
    size_t lines = 0;
    for (size_t at = cookies.find("\r\n"); at != std::string::npos; at = cookies.find("\r\n", at + 2))
      ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(count - 1));
  }
  host.ExpectCleanAudit();
}

}  // namespace
