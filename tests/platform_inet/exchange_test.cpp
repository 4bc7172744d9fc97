// Requests through the platform's client against a local crafted-response server: what reaches
// the wire, redirects, cookies and authentication.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform_inet/inet_test_support.h"

namespace prisk::inet::testing {
namespace {

// Sends requests to the Python server that ServerTest starts and judges the client from two sides:
// the /echo target returns the request as it arrived, so ReadAll shows what went out, while Status
// and Query show what the client kept of the response. Host() rebuilds the Host line from the
// server's port, which is known only at run time. Tests open their own Exchange objects, but
// cookies outlive a session, so the cookie tests use names that do not clash. Send has to succeed
// before status, headers or body mean anything.
class InetExchange : public ServerTest {
 protected:
  static std::string Host() { return "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n"; }
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The whole echo is compared, so an extra, missing or reordered header line fails it. That
// includes a Cookie line: cookies set with path=/ in the same process would also apply to /echo,
// so this test has to run ahead of the cookie tests.
TEST_F(InetExchange, HeaderBlockReachesTheWireAsWinInetSendsIt) {
  struct Case {
    const char* block;
    std::string lines;  // after the Host line
  } cases[] = {
      // A later line of the same name replaces the earlier one where the later one stands.
      {"X-A: 1\r\nuser-agent: x\r\nReferer: r\r\nUser-Agent: Mozilla/4.0 PriskHTTP\r\n"
       "Accept: */*\r\n",
       "X-A: 1\r\nReferer: r\r\nUser-Agent: Mozilla/4.0 PriskHTTP\r\nAccept: */*\r\n"},
      // No Accept line of its own from the client; a last line without CR LF still counts.
      {"X-B: 2", "X-B: 2\r\n"},
      {"", ""},
  };
  // In the first row "user-agent: x" gives way to "User-Agent: ..." although the case differs, so
  // header names are matched without regard to case.
  for (const Case& c : cases) {
    Exchange exchange(port());
    ASSERT_TRUE(exchange.Send(c.block));
    EXPECT_EQ(exchange.ReadAll(), "GET /echo HTTP/1.1\r\n" + Host() + c.lines + "\r\n") << c.block;
  }
}

TEST_F(InetExchange, VerbsSendTheirBodyOrNone) {
  std::string big(2 << 20, 'b');  // large enough for libcurl to want Expect: 100-continue
  {
    Exchange post(port(), "POST");
    ASSERT_TRUE(post.Send("Content-Type: text/plain\r\n", &big));
    std::string echo = post.ReadAll();
    EXPECT_TRUE(Contains(echo, "POST /echo HTTP/1.1\r\n")) << echo.substr(0, 300);
    // 2 << 20 is 2 * 1,048,576 = 2,097,152; this literal has to follow the size of big.
    EXPECT_TRUE(Contains(echo, "Content-Length: 2097152\r\n"));
    EXPECT_FALSE(Contains(echo, "Expect")) << echo.substr(0, 300);
    // Equal first and last positions mean the client put no second Content-Type beside the
    // caller's.
    EXPECT_EQ(echo.find("Content-Type"), echo.rfind("Content-Type"));
    EXPECT_EQ(echo.substr(echo.size() - big.size()), big);
  }
  {
    // An empty body still says so; the client adds no Content-Type of its own.
    Exchange post(port(), "POST");
    ASSERT_TRUE(post.Send("", nullptr));
    std::string echo = post.ReadAll();
    EXPECT_TRUE(Contains(echo, "Content-Length: 0\r\n")) << echo;
    EXPECT_FALSE(Contains(echo, "Content-Type")) << echo;
  }
  {
    Exchange head(port(), "HEAD");
    ASSERT_TRUE(head.Send());
    EXPECT_EQ(head.Status(), 200);
    std::string raw = head.Query(kQueryRawHeadersCrlf).value_or("");
    // A HEAD response has no body to echo into, so the server reports the request line it saw in a
    // response header instead.
    EXPECT_TRUE(Contains(raw, "\r\nX-Request-Line: HEAD /echo HTTP/1.1\r\n")) << raw;
    EXPECT_EQ(head.ReadAll(), "");
  }
  {
    // A body handed in with PUT is expected to stay off the wire: the verb arrives, the bytes do
    // not.
    std::string body = "ignored";
    Exchange put(port(), "PUT");
    ASSERT_TRUE(put.Send("", &body));
    std::string echo = put.ReadAll();
    EXPECT_TRUE(Contains(echo, "PUT /echo HTTP/1.1\r\n")) << echo;
    EXPECT_FALSE(Contains(echo, "ignored")) << echo;
  }
}

TEST_F(InetExchange, RedirectsFollowedReportTheFinalResponse) {
  std::string body = "form=1";
  struct Case {
    const char* code;
    const char* request_line;  // what reaches the final target
    bool body_kept;
  } cases[] = {
      {"301", "GET /echo HTTP/1.1", false},
      {"302", "GET /echo HTTP/1.1", false},
      {"303", "GET /echo HTTP/1.1", false},
      {"307", "POST /echo HTTP/1.1", true},
  };
  // Every row starts as a POST with a body. After 301, 302 and 303 the target sees a GET without
  // it; after 307 it sees the POST repeated with form=1.
  for (const Case& c : cases) {
    std::string object = std::string("/redirect?code=") + c.code + "&to=/echo";
    Exchange exchange(port(), "POST", object.c_str());
    ASSERT_TRUE(exchange.Send("Content-Type: application/x-www-form-urlencoded\r\n", &body));
    EXPECT_EQ(exchange.Status(), 200) << c.code;
    std::string raw = exchange.Query(kQueryRawHeadersCrlf).value_or("");
    // rfind with position 0 can match only at the start, so this is a prefix test. Together with
    // the missing Location it shows that the redirect's own headers are not kept in front of the
    // final ones.
    EXPECT_EQ(raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << raw;
    EXPECT_FALSE(Contains(raw, "Location")) << raw;
    EXPECT_EQ(raw.substr(raw.size() - 4), "\r\n\r\n");
    std::string echo = exchange.ReadAll();
    EXPECT_EQ(echo.rfind(c.request_line, 0), 0u) << c.code << ": " << echo;
    EXPECT_EQ(Contains(echo, "\r\n\r\nform=1"), c.body_kept) << c.code;
  }
}

// The 302 is then the final response, and its Location and body stay readable.
TEST_F(InetExchange, RedirectNotFollowedWithTheFlag) {
  Exchange exchange(port(), "GET", "/redirect?code=302&to=/elsewhere", kFlagNoAutoRedirect);
  ASSERT_TRUE(exchange.Send());
  EXPECT_EQ(exchange.Status(), 302);
  EXPECT_EQ(exchange.Query(kQueryLocation).value_or(""), "/elsewhere");
  EXPECT_EQ(exchange.ReadAll(), "body of the redirect");
}

TEST_F(InetExchange, SetCookieValuesByIndex) {
  // Decoded, v is "ia=1; path=/" and "ib=2" with "!" between them, and the server sends one
  // Set-Cookie header for each.
  Exchange exchange(port(), "GET", "/cookies/set?v=ia%3D1%3B%20path%3D%2F!ib%3D2");
  ASSERT_TRUE(exchange.Send());
  Client& client = PlatformClient();
  uint32_t index = 0, length = 0, error = 0;
  // A size probe without a buffer: it fails, reports 13 bytes (12 characters and the NUL) and
  // leaves index at 0. Exchange::Query depends on this, because its probe and its fetch must hit
  // the same header; only the successful fetch moves the index on.
  ASSERT_FALSE(client.Query(exchange.request(), kQuerySetCookie, nullptr, &length, &index, &error));
  EXPECT_EQ(error, kErrorInsufficientBuffer);
  EXPECT_EQ(length, sizeof "ia=1; path=/");
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(exchange.Query(kQuerySetCookie, &index).value_or(""), "ia=1; path=/");
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(exchange.Query(kQuerySetCookie, &index).value_or(""), "ib=2");
  EXPECT_EQ(index, 2u);
  // The buffer has ample room, so the failure can only mean that there is no third cookie, and
  // index stays at 2.
  length = 64;
  char buffer[64];
  EXPECT_FALSE(client.Query(exchange.request(), kQuerySetCookie, buffer, &length, &index, &error));
  EXPECT_EQ(error, kErrorHeaderNotFound);
  EXPECT_EQ(index, 2u);
  EXPECT_FALSE(exchange.Query(kQueryContentEncoding));
}

TEST_F(InetExchange, CookiesAreSharedAcrossSessionsUnlessTurnedOff) {
  {
    Exchange set(port(), "GET", "/cookies/set?v=shared_c%3Dyes%3B%20path%3D%2F");
    ASSERT_TRUE(set.Send());
    // The flag keeps the cookie out of the shared store, but the caller can still read the
    // Set-Cookie header.
    Exchange hidden(port(), "GET", "/cookies/set?v=hidden_c%3Dno%3B%20path%3D%2F", kFlagNoCookies);
    ASSERT_TRUE(hidden.Send());
    EXPECT_EQ(hidden.Query(kQuerySetCookie).value_or(""), "hidden_c=no; path=/");
  }
  // Both setting sessions are closed by now, so shared_c must have outlived its own. Other tests
  // may have left cookies too, hence the search for parts instead of an exact match.
  Exchange show(port(), "GET", "/cookies/show");
  ASSERT_TRUE(show.Send());
  std::string cookies = show.ReadAll();
  EXPECT_TRUE(Contains(cookies, "shared_c=yes")) << cookies;
  EXPECT_FALSE(Contains(cookies, "hidden_c")) << cookies;

  // The flag works in the sending direction as well: shared_c is stored, yet the server sees no
  // cookie.
  Exchange without(port(), "GET", "/cookies/show", kFlagNoCookies);
  ASSERT_TRUE(without.Send());
  EXPECT_EQ(without.ReadAll(), "");
}

TEST_F(InetExchange, CredentialsAnswerTheChallengeUnlessNoAuth) {
  {
    Exchange exchange(port(), "GET", "/auth", 0, "user", "secret");
    ASSERT_TRUE(exchange.Send());
    EXPECT_EQ(exchange.Status(), 200);
    EXPECT_EQ(exchange.ReadAll(), "welcome");
  }
  {
    // A 401 is still a completed exchange: Send succeeds, and the refusal's status and body can be
    // read.
    Exchange exchange(port(), "GET", "/auth", kFlagNoAuth, "user", "secret");
    ASSERT_TRUE(exchange.Send());
    EXPECT_EQ(exchange.Status(), 401);
    EXPECT_EQ(exchange.ReadAll(), "who are you");
  }
  {
    Exchange exchange(port(), "GET", "/auth", 0, "user", "wrong");
    ASSERT_TRUE(exchange.Send());
    EXPECT_EQ(exchange.Status(), 401);
    EXPECT_EQ(exchange.ReadAll(), "who are you");
  }
}

// The test server answers an absolute request line too, so it can stand in for the proxy: the
// echo shows whether the request came through it.
TEST_F(InetExchange, ProxyListChoosesTheProxyByScheme) {
  // Nothing listens on this port, so a successful Send proves that the request went through the
  // proxy.
  uint16_t nowhere = UnusedPort();
  std::string self = "127.0.0.1:" + std::to_string(port());
  std::string absolute = "GET http://127.0.0.1:" + std::to_string(nowhere) + "/echo HTTP/1.1\r\n";
  // The last form shows that the https entry is passed over for an http request, even though it
  // comes first.
  for (const std::string& list :
       {self, "http://" + self, "http=" + self, "https=x:1 http=" + self}) {
    Exchange exchange(nowhere, "GET", "/echo", 0, nullptr, nullptr, list.c_str());
    ASSERT_TRUE(exchange.Send()) << list;
    EXPECT_EQ(exchange.ReadAll().rfind(absolute, 0), 0u) << list;
  }
  // A list without an entry for http sends it direct, to a port where nothing listens.
  Exchange direct(nowhere, "GET", "/echo", 0, nullptr, nullptr, ("https=" + self).c_str());
  EXPECT_FALSE(direct.Send());
}

TEST_F(InetExchange, SessionsOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized; each thread writes only its own element, so
  // no lock is needed.
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &ok] {
      for (int i = 0; i < 15; ++i) {
        // Thread 2 in round 7 sets the cookie t2=7, so the threads write to the shared cookie
        // store at the same time under different names.
        std::string object = "/cookies/set?v=t" + std::to_string(t) + "%3D" + std::to_string(i);
        Exchange exchange(port(), "GET", object.c_str());
        if (exchange.Send() && exchange.Status() == 200 && exchange.ReadAll() == "set") ++ok[t];
      }
    });
  }
  // The threads hold a reference to ok, so they must all have finished before it is read or goes
  // away.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(ok[t], 15) << t;
}

}  // namespace
}  // namespace prisk::inet::testing

#endif  // _WIN32
