// The engine's guards on what it passes to the platform and reads back: verbs that are no
// token, the password that comes with a user name, header values queried with room to spare,
// and the Set-Cookie values taken from the raw header block in one pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fake_client.h"
#include "http/http_exchange.h"
#include "http/set_cookie_values.h"

namespace {

using prisk::http::HttpExchange;
using prisk_test::FakeClient;
namespace inet = prisk::inet;

// A verb with a blank, a control byte or a separator would split the request line (CR LF starts
// a header or a second request of the caller's making): nothing is connected or sent for it.
TEST(HttpExchangeVerb, OnlyTokensReachThePlatform) {
  const std::string refused[] = {
      "GET /INJECTED HTTP/1.1\r\nX: y", "GET\r\n", "GET\n", "GE T", "GET\t", " GET",
      std::string("GE\0T", 4), "PO\x01ST", "DEL\x7F", "GET/", "G(ET", "GET)", "<GET>", "G@T",
      "G,T", "G;T", "G:T", "G\\T", "G\"T", "G[T]", "G?T", "G=T", "G{T}"};
  for (const std::string& verb : refused) {
    SCOPED_TRACE(testing::PrintToString(verb));
    FakeClient client;
    client.parts.scheme = inet::Scheme::kHttp;
    HttpExchange exchange(client);
    ASSERT_TRUE(exchange.OpenSession(""));
    EXPECT_FALSE(exchange.OpenRequest("http://h/", verb, 0));
    EXPECT_FALSE(exchange.SendRequest("", false, nullptr, 0));
    for (const std::string& call : client.calls) {
      EXPECT_NE(call.rfind("connect", 0), 0u);
      EXPECT_NE(call, "request");
      EXPECT_NE(call, "send");
    }
  }
  // Every other printable byte is a token character; bytes above 0x7F pass as before.
  const std::pair<std::string, std::string> accepted[] = {
      {"", "GET"},
      {"propfind", "PROPFIND"},
      {"M-SEARCH", "M-SEARCH"},
      {"x!#$%&'*+-.^_`|~09", "X!#$%&'*+-.^_`|~09"},
      {"\xC6\x61x", "\xC6\x61X"}};
  for (const auto& [verb, sent] : accepted) {
    FakeClient client;
    client.parts.scheme = inet::Scheme::kHttp;
    HttpExchange exchange(client);
    ASSERT_TRUE(exchange.OpenSession(""));
    EXPECT_TRUE(exchange.OpenRequest("http://h/", verb, 0)) << verb;
    EXPECT_EQ(client.openRequestVerb, sent);
  }
}

// A user name always comes with a password, the empty text when the URL has none; without a
// user name an empty password stays null.
TEST(HttpExchangeCalls, UserNameComesWithAPassword) {
  const struct {
    const char* user;
    const char* password;
    bool userNull, passwordNull;
  } cases[] = {{"u", "", false, false},
               {"u", "pw", false, false},
               {"", "", true, true},
               {"", "pw", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + ":" + c.password);
    FakeClient client;
    client.parts.scheme = inet::Scheme::kHttp;
    client.parts.user = c.user;
    client.parts.password = c.password;
    HttpExchange exchange(client);
    ASSERT_TRUE(exchange.OpenSession(""));
    ASSERT_TRUE(exchange.OpenRequest("http://h/", "", 0));
    EXPECT_EQ(client.connectUserNull, c.userNull);
    EXPECT_EQ(client.connectPasswordNull, c.passwordNull);
    EXPECT_EQ(client.connectUser, c.user);
    EXPECT_EQ(client.connectPassword, c.password);
  }
}

// A client that behaves as Wine's WinINet does for values with bytes above 0x7F: the size it
// reports counts each double-byte character once, and a buffer of that size gets a cut value
// with success.
class UnderReportingClient final : public prisk_test::ForwardingClient {
 public:
  explicit UnderReportingClient(FakeClient& inner) : ForwardingClient(inner) {}
  bool Query(inet::Handle r, uint32_t level, void* buffer, uint32_t* length, uint32_t* index,
             uint32_t* error) override {
    std::vector<char> whole(1 << 16);
    uint32_t size = static_cast<uint32_t>(whole.size());
    uint32_t probe = index != nullptr ? *index : 0;
    if (!inner_.Query(r, level, whole.data(), &size, index != nullptr ? &probe : nullptr, error)) {
      return false;
    }
    std::string value(whole.data(), size);
    uint32_t units = 0;
    for (size_t i = 0; i < value.size(); ++i, ++units) {
      if (static_cast<unsigned char>(value[i]) >= 0x81 && i + 1 < value.size()) ++i;
    }
    if (buffer == nullptr || *length < units + 1) {
      *length = units + 1;
      *error = inet::kErrorInsufficientBuffer;
      return false;
    }
    const size_t kept = std::min<size_t>(value.size(), *length - 1);
    std::memcpy(buffer, value.data(), kept);
    static_cast<char*>(buffer)[kept] = '\0';
    *length = static_cast<uint32_t>(kept);
    if (index != nullptr) ++*index;
    return true;
  }
};

TEST(HttpExchangeCapture, NonAsciiValuesComeBackWhole) {
  FakeClient fake;
  fake.parts.scheme = inet::Scheme::kHttp;
  const std::string cookie = "name=\xD5\xC5\xC8\xFD; path=/";        // 张三 in GBK
  const std::string city = "city=\xE5\x8C\x97\xE4\xBA\xAC";           // 北京 in UTF-8
  const std::string location = "/\xE4\xB8\xAD\xE6\x96\x87";           // /中文 in UTF-8
  fake.response.rawHeaders = "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\n\r\n";
  fake.response.headers = {{inet::kQueryLocation, location},
                           {inet::kQuerySetCookie, cookie},
                           {inet::kQuerySetCookie, city}};
  UnderReportingClient client(fake);
  HttpExchange exchange(client);
  ASSERT_TRUE(exchange.OpenSession(""));
  ASSERT_TRUE(exchange.OpenRequest("http://h/", "", 0));
  ASSERT_TRUE(exchange.SendRequest("", false, nullptr, 0));
  EXPECT_EQ(exchange.location(), location);
  EXPECT_EQ(exchange.rawHeaders(), fake.RawBlock());
  EXPECT_EQ(exchange.cookies(), cookie + "\r\n" + city);
}

// The per-index query's rule, written plainly: the index-th header of the name, found by walking
// the lines from the start each time, and the loop that asks for index 0, 1, 2 ... until one is
// absent.
// Blanks around names and values go; tabs stay, as WinINet keeps them.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool NthSetCookie(const std::string& raw, size_t n, std::string& value) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = raw.find("\r\n", start);
    lines.push_back(raw.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  for (size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
    const size_t colon = lines[i].find(':');
    if (colon == std::string::npos) continue;
    std::string name(Trimmed(std::string_view(lines[i]).substr(0, colon)));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "set-cookie") continue;
    if (n-- == 0) {
      value = std::string(Trimmed(std::string_view(lines[i]).substr(colon + 1)));
      return true;
    }
  }
  return false;
}

std::string PerIndexLoop(const std::string& raw) {
  std::string cookies, value;
  for (size_t index = 0; NthSetCookie(raw, index, value); ++index) {
    if (index > 0) cookies += "\r\n";
    cookies += value;
  }
  return cookies;
}

// Header blocks built from pieces that sit at the rule's edges: names in every case, with blanks
// and tabs around them, near misses, lines without a colon, values with blanks, tabs, colons, high
// bytes and lone CR or LF, empty values, blocks without their last line or with text after it.
TEST(SetCookieValues, OnePassGivesThePerIndexLoopsResult) {
  const char* names[] = {"Set-Cookie", "set-cookie", "SET-COOKIE", "sEt-CoOkIe", " Set-Cookie",
                         "Set-Cookie ", "\tSet-Cookie\t", "Set-Cookie2", "Set-Cooki", "XSet-Cookie",
                         "Set Cookie", "Cookie", "", "Set-Cookie\x01"};
  const char* joins[] = {": ", ":", ":\t", ":  ", "", "::", " : "};
  const char* pieces[] = {"a=1", "; path=/", " ", "\t", ":", "\xD5\xC5", "\xE5\x8C\x97", "\r", "\n",
                          "=", "x y", ""};
  std::mt19937 random(20261225);
  auto pick = [&](auto& table) {
    return std::string(table[random() % (sizeof table / sizeof table[0])]);
  };
  for (int round = 0; round < 20000; ++round) {
    std::string raw = random() % 8 == 0 ? "" : "HTTP/1.1 200 OK\r\n";
    const int lines = static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) {
      std::string line = pick(names) + pick(joins);
      for (int p = static_cast<int>(random() % 4); p > 0; --p) line += pick(pieces);
      raw += line + "\r\n";
    }
    switch (random() % 4) {
      case 0: break;                                             // no last line
      case 1: raw += "\r\n"; break;                              // the regular end
      case 2: raw += "\r\nSet-Cookie: after=end\r\n"; break;     // text after the end
      default: raw += "Set-Cookie: cut"; break;                  // a last line without CR LF
    }
    ASSERT_EQ(prisk::http::SetCookieValues(raw), PerIndexLoop(raw)) << testing::PrintToString(raw);
  }
}

// The one pass is linear: 200 000 cookies take a moment, where the per-index loop would walk
// the block 200 000 times.
TEST(SetCookieValues, ManyCookiesInOnePass) {
  std::string raw = "HTTP/1.1 200 OK\r\n";
  std::string expected;
  for (int i = 0; i < 200000; ++i) {
    const std::string value = "c" + std::to_string(i) + "=" + std::to_string(i) + "; path=/";
    raw += "Set-Cookie: " + value + "\r\nX-Other: " + std::to_string(i) + "\r\n";
    if (i > 0) expected += "\r\n";
    expected += value;
  }
  raw += "\r\n";
  EXPECT_EQ(prisk::http::SetCookieValues(raw), expected);
}

}  // namespace
