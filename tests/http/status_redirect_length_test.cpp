// 取状态, 取跳转地址 and 取文件尺寸: the final status after the redirects the client follows,
// the first response's Location, the Content-Length; none of them reads the body or writes
// output variables. Redirect chains as the body commands see them.
#include <gtest/gtest.h>

#include <chrono>

#include "http_test_env.h"

namespace {

using namespace http_test;

std::string Redirect(int code, const std::string& to) {
  return Url(TestServers().http, "/redirect?code=" + std::to_string(code) + "&to=" + Hex(to));
}

TEST(StatusCommand, FinalStatusAndNoAutoRedirect) {
  REQUIRE_SERVERS();
  const int http = TestServers().http;
  const struct {
    std::string url;
    int flags;
    int status;
  } cases[] = {
      {Url(http, "/status?code=200"), 0, 200},
      {Url(http, "/status?code=404"), 0, 404},
      {Url(http, "/status?code=500"), 0, 500},
      {Redirect(301, "/echo"), 0, 200},
      {Redirect(302, "/echo"), 0, 200},
      {Redirect(303, "/echo"), 0, 200},
      {Redirect(307, "/echo"), 0, 200},
      {Redirect(302, "/status?code=404"), 0, 404},
      {Url(http, "/chain?codes=301.302.303.307"), 0, 200},
      {Redirect(301, "/echo"), kNoAutoRedirect, 301},
      {Redirect(302, "/echo"), kNoAutoRedirect, 302},
      {Redirect(303, "/echo"), kNoAutoRedirect, 303},
      {Redirect(307, "/echo"), kNoAutoRedirect, 307},
      {Url(http, "/chain?codes=301.302"), kNoAutoRedirect | kNoCookies, 301},
      // No response at all: 0.
      {Url(TestServers().refused, "/"), 0, 0},
      {Url(TestServers().reset, "/"), 0, 0},
      {"not a url", 0, 0},
      {"", 0, 0},
  };
  prisk_test::HostSession host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " flags " + std::to_string(c.flags));
    EXPECT_EQ(ResultInt(Http(host, kStatus, HttpArgs(c.url).Flags(c.flags))), c.status);
  }
  host.ExpectCleanAudit();
}

// The redirect command reports one hop: the first response's Location, as sent.
TEST(RedirectCommand, LocationOfTheFirstResponse) {
  REQUIRE_SERVERS();
  const int http = TestServers().http;
  Craft created;
  created.status = 201;
  created.location = "/created/1";
  const struct {
    std::string url;
    const char* location;  // nullptr: the empty (null) text
  } cases[] = {
      {Redirect(302, "/next"), "/next"},
      {Redirect(301, "next"), "next"},
      {Redirect(307, "http://elsewhere.invalid/x?y=1"), "http://elsewhere.invalid/x?y=1"},
      {Url(http, "/chain?codes=301.302.303"), "/chain?codes=302.303"},
      {CraftUrl(created), "/created/1"},
      {Url(http, "/status?code=200"), nullptr},
      {Url(TestServers().refused, "/"), nullptr},
  };
  prisk_test::HostSession host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    json answer = Http(host, kRedirect, HttpArgs(c.url));
    if (c.location == nullptr) {
      EXPECT_TRUE(IsNull(answer)) << answer.dump();
    } else {
      EXPECT_EQ(ResultText(answer), c.location);
    }
  }
  host.ExpectCleanAudit();
}

TEST(LengthCommand, ContentLength) {
  REQUIRE_SERVERS();
  const int http = TestServers().http;
  Craft sized;
  sized.body = std::string(123, 'x');
  Craft chunked = sized;
  chunked.chunked = true;
  const struct {
    std::string url;
    long long length;
  } cases[] = {
      {CraftUrl(sized), 123},
      {CraftUrl(chunked), 0},
      {Url(http, "/chunked"), 0},
      {Url(http, "/truncated?sent=10&length=987654"), 987654},
      {Url(TestServers().nginx, "/large.bin"), 200LL << 20},
      {Url(TestServers().refused, "/"), 0},
  };
  prisk_test::HostSession host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(ResultInt64(Http(host, kLength, HttpArgs(c.url))), c.length);
  }
  host.ExpectCleanAudit();
}

// The status-only commands return once the headers are in: a body that would take a minute to
// arrive is not waited for. Their output variables are not touched.
TEST(StatusOnlyCommands, DoNotReadTheBodyNorWriteOutputs) {
  REQUIRE_SERVERS();
  const std::string drip = Url(TestServers().http, "/drip?length=60000&ms=100");
  prisk_test::HostSession host;
  json first =
      Http(host, kReadText, HttpArgs(Url(TestServers().http, "/cookies/two")).Outs("c", "h"));
  const std::string cookies = OutText(first, "c");
  const std::string head = OutText(first, "h");
  ASSERT_FALSE(cookies.empty());
  for (const char* command : {kStatus, kRedirect, kLength}) {
    SCOPED_TRACE(command);
    const auto start = std::chrono::steady_clock::now();
    json answer = Http(host, command, HttpArgs(drip).Outs("c", "h"));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(10));
    if (command == kStatus) {
      EXPECT_EQ(ResultInt(answer), 200);
    }
    if (command == kLength) {
      EXPECT_EQ(ResultInt64(answer), 60000);
    }
    EXPECT_EQ(OutText(answer, "c"), cookies);
    EXPECT_EQ(OutText(answer, "h"), head);
  }
  host.ExpectCleanAudit();
}

// Redirects as the body commands see them: the final response's body, headers and request.
// POST becomes GET on 301, 302 and 303; 307 repeats the POST with its body.
TEST(Redirects, FollowedWithTheRightVerb) {
  REQUIRE_SERVERS();
  const struct {
    int code;
    const char* requestLine;
    const char* body;
  } cases[] = {
      {301, "GET /echo?after=301 HTTP/1.1", ""},
      {302, "GET /echo?after=302 HTTP/1.1", ""},
      {303, "GET /echo?after=303 HTTP/1.1", ""},
      {307, "POST /echo?after=307 HTTP/1.1", "k=v&x=y"},
  };
  prisk_test::HostSession host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string to = "/echo?after=" + std::to_string(c.code);
    json answer = Http(host, kReadFile,
                       HttpArgs(Redirect(c.code, to)).Verb("POST").Body("k=v&x=y").Outs("c", "h"));
    WireRequest wire = ParseWire(ResultBytes(answer));
    ASSERT_TRUE(wire.parsed);
    EXPECT_EQ(wire.requestLine, c.requestLine);
    EXPECT_EQ(OutText(answer, "h").rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    if (c.code == 307 && UnderWine()) {
      // Wine's WinINet repeats a POST after 307 without its body; Windows sends the body again.
      continue;
    }
    EXPECT_EQ(wire.body, c.body);
  }
  host.ExpectCleanAudit();
}

TEST(Redirects, ChainAndRelativeLocation) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  WireRequest chain = ParseWire(ResultBytes(
      Http(host, kReadFile, HttpArgs(Url(TestServers().http, "/chain?codes=301.302.303.307")))));
  EXPECT_EQ(chain.requestLine, "GET /chain?codes= HTTP/1.1");
  WireRequest relative = ParseWire(
      ResultBytes(Http(host, kReadFile, HttpArgs(Url(TestServers().http, "/rel/start")))));
  EXPECT_EQ(relative.requestLine, "GET /rel/target HTTP/1.1");
  // Without following: the redirect response itself.
  json hop =
      Http(host, kReadText,
           HttpArgs(Url(TestServers().http, "/rel/start")).Flags(kNoAutoRedirect).Outs("", "h"));
  EXPECT_EQ(ResultText(hop), "relative");
  EXPECT_NE(OutText(hop, "h").find("\r\nLocation: target\r\n"), std::string::npos);
  host.ExpectCleanAudit();
}

}  // namespace
