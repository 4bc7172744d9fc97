// What a URL turns into on the wire: the request line's target with the URL's fragment, and no
// request at all for a URL the splitter refuses (a port that is not a port number, a part longer
// than WinINet's limit). The crafted server stands in as the proxy where a refused URL would
// otherwise be sent somewhere no server of ours listens; the URLs sent through it name a host
// that is not a loopback address, which WinINet would not send to a proxy.
#include <gtest/gtest.h>

#include <string>

#include "http_test_env.h"

namespace {

using namespace http_test;

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Never resolved: a client hands the whole URL to the proxy.
constexpr const char* kProxiedHost = "prisk-proxied.test";

std::string RequestLine(const json& answer) { return ParseWire(ResultBytes(answer)).requestLine; }

// WinINet sends the fragment as part of the object; libcurl left it out.
TEST(RequestTarget, FragmentIsSentAsPartOfTheObject) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  const int port = TestServers().http;
  const std::string proxy = "127.0.0.1:" + std::to_string(port);
  const struct {
    const char* tail;    // after /echo
    const char* target;  // after /echo on the request line
  } cases[] = {
      {"?q=1#frag", "?q=1#frag"},
      {"#frag?x", "#frag?x"},  // the "?" after "#" belongs to the fragment
      {"?#f", "?#f"},
      {"#", "#"},
      {"/a%20b#f g", "/a%20b#f%20g"},  // escaped as the rest of the URL is
  };
  for (const auto& c : cases) {
    const std::string url = Url(port, std::string("/echo") + c.tail);
    EXPECT_EQ(RequestLine(Http(host, kReadFile, HttpArgs(url))),
              std::string("GET /echo") + c.target + " HTTP/1.1")
        << url;
    // To a proxy the absolute form, fragment included.
    const std::string proxied = Url(port, std::string("/echo") + c.tail, kProxiedHost);
    EXPECT_EQ(RequestLine(Http(host, kReadFile, HttpArgs(proxied).Proxy(proxy))),
              "GET " + Url(port, "/echo", kProxiedHost) + c.target + " HTTP/1.1")
        << proxied;
  }
  host.ExpectCleanAudit();
}

// Each refused URL with its accepted neighbour. Every request goes to the crafted server as the
// proxy, whatever host and port the URL names, so a URL that is not refused reaches it; the old
// Linux splitter sent "GET /" (the host's root on port 80) for a bad port or a long path, and the
// page without its credentials for a long user name.
TEST(RequestTarget, UrlsTheSplitterRefusesMakeNoRequest) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  const int port = TestServers().http;
  const std::string proxy = "127.0.0.1:" + std::to_string(port);
  const std::string here = kProxiedHost + (":" + std::to_string(port));
  // The path holds the query and the fragment: 2047 bytes fit, 2048 do not.
  const std::string path2047 = "/echo/" + Repeat('p', 2041);
  const struct {
    std::string url;
    bool refused;
    bool portText;  // a case of the port's reading, where Wine departs
  } cases[] = {
      {"http://prisk-proxied.test:65535/echo", false, false},
      {"http://prisk-proxied.test:65536/echo", true, true},
      {"http://prisk-proxied.test:99999/echo", true, true},
      {"http://prisk-proxied.test:8o8o/echo", true, true},
      {"http://prisk-proxied.test:-1/echo", true, true},
      {"http://" + here + "x/echo", true, true},
      {"http://" + here + path2047, false, false},
      {"http://" + here + path2047 + "p", true, false},
      {"http://" + here + "/echo?" + Repeat('q', 2041), false, false},
      {"http://" + here + "/echo?" + Repeat('q', 2042), true, false},
      {"http://" + here + "/echo#" + Repeat('f', 2042), true, false},
      {"http://" + here + "/echo/" + Repeat('p', 3000), true, false},
      {"http://" + Repeat('h', 255) + "/echo", false, false},
      {"http://" + Repeat('h', 256) + "/echo", true, false},
      {"http://" + Repeat('u', 127) + ":pw@" + here + "/echo", false, false},
      {"http://" + Repeat('u', 128) + ":pw@" + here + "/echo", true, false},
      {"http://u:" + Repeat('w', 127) + "@" + here + "/echo", false, false},
      {"http://u:" + Repeat('w', 128) + "@" + here + "/echo", true, false},
  };
  for (const auto& c : cases) {
    // Wine's WinINet reads any port text as a number and keeps its low 16 bits (99999 is port
    // 34463, "8o8o" port 8, -1 port 65535); Windows refuses a port that is not one.
    if (c.portText && UnderWine()) continue;
    const json answer = Http(host, kReadFile, HttpArgs(c.url).Proxy(proxy));
    if (c.refused) {
      EXPECT_TRUE(IsNull(answer)) << c.url.substr(0, 60) << " (" << c.url.size()
                                  << " bytes) reached the server: "
                                  << ResultBytes(answer).substr(0, 60);
    } else {
      EXPECT_EQ(RequestLine(answer).substr(0, 4), "GET ") << c.url.substr(0, 60);
    }
  }
  // Without a proxy too: no request, the empty result.
  const json direct = Http(host, kReadFile, HttpArgs(Url(port, "/echo/" + Repeat('p', 3000))));
  EXPECT_TRUE(IsNull(direct)) << RequestLine(direct);
  host.ExpectCleanAudit();
}

}  // namespace
