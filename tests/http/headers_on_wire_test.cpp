// The request as it reaches the server: request line, the header block the library builds
// (caller's lines, then the default lines that the block does not already name), and the body,
// read back byte for byte from the crafted server's echo endpoint.
#include <gtest/gtest.h>

#include "http_test_env.h"

// The case tables are laid out by hand, one case per line.
// clang-format off

namespace {

using namespace http_test;

// What the clients put on the wire when the block names a header twice (names compared without
// regard to case): the last line stays, where it stands, and the earlier one is dropped. The
// expected lines below are written after that rule.
struct WireCase {
  const char* name;
  const char* verb;           // nullptr: left out
  const char* headers;        // nullptr: left out
  const char* body;           // nullptr: left out
  bool gzip;
  const char* requestLine;    // "%P" stands for the path /echo?case=<name>
  std::vector<std::string> block;  // "%R" stands for the Referer line
  const char* wireBody;
};

std::string Expand(std::string s, const std::string& path, const std::string& referer) {
  for (size_t at; (at = s.find("%P")) != std::string::npos;) s.replace(at, 2, path);
  for (size_t at; (at = s.find("%R")) != std::string::npos;) s.replace(at, 2, referer);
  return s;
}

TEST(HeadersOnWire, BlockDefaultsVerbAndBody) {
  REQUIRE_SERVERS();
  const WireCase cases[] = {
      {"defaults", nullptr, nullptr, nullptr, false, "GET %P HTTP/1.1",
       {kDefaultUserAgent, kDefaultAccept, "%R", kDefaultLanguage}, ""},
      {"gzip", nullptr, nullptr, nullptr, true, "GET %P HTTP/1.1",
       {kDefaultUserAgent, kDefaultAccept, "%R", kDefaultLanguage, kDefaultEncoding}, ""},
      // A block without CR LF at its end gets one before the default lines.
      {"no_crlf", nullptr, "X-A: 1", nullptr, false, "GET %P HTTP/1.1",
       {"X-A: 1", kDefaultUserAgent, kDefaultAccept, "%R", kDefaultLanguage}, ""},
      {"two_lines", nullptr, "X-A: 1\r\nX-B: 2\r\n", nullptr, false, "GET %P HTTP/1.1",
       {"X-A: 1", "X-B: 2", kDefaultUserAgent, kDefaultAccept, "%R", kDefaultLanguage}, ""},
      // The default lines are searched case-sensitively, with the blank after the colon: a
      // lower-case or blank-less User-Agent still gets the default one, which then wins.
      {"ua_lower", nullptr, "user-agent: x", nullptr, false, "GET %P HTTP/1.1",
       {kDefaultUserAgent, kDefaultAccept, "%R", kDefaultLanguage}, ""},
      {"ua_exact", nullptr, "User-Agent: x", nullptr, false, "GET %P HTTP/1.1",
       {"User-Agent: x", kDefaultAccept, "%R", kDefaultLanguage}, ""},
      {"ua_no_blank", nullptr, "User-Agent:x", nullptr, false, "GET %P HTTP/1.1",
       {kDefaultUserAgent, kDefaultAccept, "%R", kDefaultLanguage}, ""},
      // The search is not anchored at line starts: "Referer: " inside a value suppresses the
      // default Referer line.
      {"referer_inside", nullptr, "X-Note: see Referer: here", nullptr, false, "GET %P HTTP/1.1",
       {"X-Note: see Referer: here", kDefaultUserAgent, kDefaultAccept, kDefaultLanguage}, ""},
      {"own_accept", nullptr, "Accept: text/plain\r\nAccept-Encoding: br", nullptr, true,
       "GET %P HTTP/1.1",
       {"Accept: text/plain", "Accept-Encoding: br", kDefaultUserAgent, "%R", kDefaultLanguage},
       ""},
      {"own_referer", nullptr, "Referer: http://r.example/", nullptr, false, "GET %P HTTP/1.1",
       {"Referer: http://r.example/", kDefaultUserAgent, kDefaultAccept, kDefaultLanguage}, ""},
      // The verb is upper-cased; POST carries the body and the form Content-Type.
      {"post_lower", "post", nullptr, "a=1&b=%E4", false, "POST %P HTTP/1.1",
       {kDefaultUserAgent, kDefaultAccept, "%R", kDefaultLanguage, kFormType}, "a=1&b=%E4"},
      {"post_own_type", "POST", "Content-Type: text/plain\r\n", "plain body", false,
       "POST %P HTTP/1.1",
       {"Content-Type: text/plain", kDefaultUserAgent, kDefaultAccept, "%R", kDefaultLanguage},
       "plain body"},
      {"post_no_body", "POST", nullptr, nullptr, false, "POST %P HTTP/1.1",
       {kDefaultUserAgent, kDefaultAccept, "%R", kDefaultLanguage, kFormType}, ""},
      // Every other verb sends no body, even when one is given, and no Content-Type.
      {"put", "PUT", nullptr, "ignored", false, "PUT %P HTTP/1.1",
       {kDefaultUserAgent, kDefaultAccept, "%R", kDefaultLanguage}, ""},
      {"delete_lower", "delete", nullptr, nullptr, false, "DELETE %P HTTP/1.1",
       {kDefaultUserAgent, kDefaultAccept, "%R", kDefaultLanguage}, ""},
      {"empty_verb", "", nullptr, nullptr, false, "GET %P HTTP/1.1",
       {kDefaultUserAgent, kDefaultAccept, "%R", kDefaultLanguage}, ""},
  };
  prisk_test::HostSession host;
  for (const WireCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string("/echo?case=") + c.name;
    const std::string url = Url(TestServers().http, path);
    HttpArgs args(url);
    if (c.verb != nullptr) args.Verb(c.verb);
    if (c.headers != nullptr) args.Headers(c.headers);
    if (c.body != nullptr) args.Body(c.body);
    if (c.gzip) args.Gzip(true);
    WireRequest wire = ParseWire(ResultBytes(Http(host, kReadFile, args)));
    ASSERT_TRUE(wire.parsed);
    EXPECT_EQ(wire.requestLine, Expand(c.requestLine, path, ""));
    std::vector<std::string> expected;
    for (const std::string& line : c.block) expected.push_back(Expand(line, path, "Referer: " + url));
    EXPECT_EQ(BlockLines(wire), expected);
    EXPECT_EQ(HeaderValue(wire, "Host"), "127.0.0.1:" + std::to_string(TestServers().http));
    EXPECT_EQ(wire.body, c.wireBody);
  }
  host.ExpectCleanAudit();
}

// The Referer line carries the URL as given, less leading white space and less the user name
// and password; the request goes to the host after the "@".
TEST(HeadersOnWire, RefererWithoutBlanksAndCredentials) {
  REQUIRE_SERVERS();
  const std::string port = std::to_string(TestServers().http);
  const struct {
    const char* given;    // "%p" is the port
    const char* referer;
    const char* requestLine;
  } cases[] = {
      {" \t\r\n http://127.0.0.1:%p/echo?q=1", "http://127.0.0.1:%p/echo?q=1",
       "GET /echo?q=1 HTTP/1.1"},
      {"http://wireuser:wirepass@127.0.0.1:%p/echo?c=2", "http://127.0.0.1:%p/echo?c=2",
       "GET /echo?c=2 HTTP/1.1"},
      {"http://only-user@127.0.0.1:%p/echo", "http://127.0.0.1:%p/echo", "GET /echo HTTP/1.1"},
  };
  prisk_test::HostSession host;
  for (const auto& c : cases) {
    auto fill = [&](std::string s) {
      for (size_t at; (at = s.find("%p")) != std::string::npos;) s.replace(at, 2, port);
      return s;
    };
    SCOPED_TRACE(c.given);
    WireRequest wire = ParseWire(ResultBytes(Http(host, kReadFile, HttpArgs(fill(c.given)))));
    ASSERT_TRUE(wire.parsed);
    EXPECT_EQ(wire.requestLine, c.requestLine);
    EXPECT_EQ(HeaderValue(wire, "Referer"), fill(c.referer));
  }
  host.ExpectCleanAudit();
}

// The URL is canonicalised before it is split: blanks and bytes above 0x7F are percent-encoded
// and "." and ".." segments resolved, so the server gets a clean request line. The Referer line
// keeps the URL as given.
TEST(HeadersOnWire, CanonicalisedRequestLine) {
  REQUIRE_SERVERS();
  const struct {
    const char* path;
    const char* requestLine;
    bool doubleByte;
  } cases[] = {
      {"/echo/a b/c", "GET /echo/a%20b/c HTTP/1.1", false},
      {"/x/../echo/./y/", "GET /echo/y/ HTTP/1.1", false},
      {"/echo/\xD6\xD0\xCE\xC4/z", "GET /echo/%D6%D0%CE%C4/z HTTP/1.1", true},
  };
  prisk_test::HostSession host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requestLine);
    // Wine's InternetCanonicalizeUrlA cuts the URL short at raw double-byte characters.
    if (c.doubleByte && UnderWine()) continue;
    const std::string url = Url(TestServers().http, c.path);
    WireRequest wire = ParseWire(ResultBytes(Http(host, kReadFile, HttpArgs(url))));
    ASSERT_TRUE(wire.parsed);
    EXPECT_EQ(wire.requestLine, c.requestLine);
    EXPECT_EQ(HeaderValue(wire, "Referer"), url);
  }
  host.ExpectCleanAudit();
}

// 提交信息 as a text, a byte set (any bytes, NUL included) or an integer (no data at all).
TEST(HeadersOnWire, PostDataForms) {
  REQUIRE_SERVERS();
  const std::string binary("\x00\x01\xff\r\n\x80 end", 9);
  const struct {
    const char* name;
    json record;
    std::string wireBody;
  } cases[] = {
      {"text", {{"text_hex", "D6D0CEC4"}}, "\xD6\xD0\xCE\xC4"},
      {"bytes", {{"bin_hex", prisk_test::ToHex(binary)}}, binary},
      {"empty_bytes", {{"bin_hex", ""}}, ""},
      {"integer", {{"int", 12345}}, ""},
  };
  prisk_test::HostSession host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpArgs args(Url(TestServers().http, "/echo"));
    args.Verb("POST").BodyArg(c.record);
    WireRequest wire = ParseWire(ResultBytes(Http(host, kReadFile, args)));
    ASSERT_TRUE(wire.parsed);
    EXPECT_EQ(wire.requestLine, "POST /echo HTTP/1.1");
    EXPECT_EQ(wire.body, c.wireBody);
    if (!c.wireBody.empty()) {
      EXPECT_EQ(HeaderValue(wire, "Content-Length"), std::to_string(c.wireBody.size()));
    }
  }
  host.ExpectCleanAudit();
}

}  // namespace
// clang-format on
