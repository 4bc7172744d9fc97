// The 代理地址 argument through tinyproxy, in the forms of the proxy list: a bare host:port, and
// per-scheme entries ("http=…", "HTTP=HTTP://…") separated by blanks or ";".
//
// Proxied requests name prisk-proxied.test, which scripts/test's mount namespace maps to
// 127.0.0.1: a client may go direct to loopback names whatever the proxy settings, and a
// request that reached the server direct would prove nothing. tinyproxy marks what it
// forwards with a Via header.
#include <gtest/gtest.h>

#include "http_test_env.h"

namespace {

using namespace http_test;

#define REQUIRE_PROXY_TARGET() \
  do { \
    REQUIRE_SERVERS(); \
    if (TestServers().proxyTarget.empty() || TestServers().proxy == 0) \
      GTEST_SKIP() << "prisk-proxied.test does not resolve to 127.0.0.1 here (scripts/test " \
                   << "maps it inside its mount namespace)"; \
  } while (0)

std::string Fill(std::string s) {
  const std::string proxy = "127.0.0.1:" + std::to_string(TestServers().proxy);
  for (size_t at; (at = s.find("%X")) != std::string::npos;) s.replace(at, 2, proxy);
  return s;
}

TEST(Proxy, ListFormsForHttp) {
  REQUIRE_PROXY_TARGET();
  const char* const forms[] = {
      "%X",
      "http=%X",
      "HTTP=HTTP://%X",
      "http=http://%X",
      "ftp=127.0.0.1:9 http=%X",
      "ftp=127.0.0.1:9;http=%X",
  };
  // Wine's WinINet separates list entries at blanks only: after "ftp=…;" it finds no http entry
  // and goes direct. Windows also takes ";", the separator of its own proxy settings.
  auto wineDeparts = [](const std::string& form) { return form.find(';') != std::string::npos; };
  const std::string url = Url(TestServers().http, "/echo?via=proxy", TestServers().proxyTarget);
  prisk_test::HostSession host;
  for (const char* form : forms) {
    const std::string proxy = Fill(form);
    SCOPED_TRACE(proxy);
    if (UnderWine() && wineDeparts(form)) continue;
    WireRequest wire = ParseWire(ResultBytes(Http(host, kReadFile, HttpArgs(url).Proxy(proxy))));
    ASSERT_TRUE(wire.parsed);
    EXPECT_EQ(wire.requestLine, "GET /echo?via=proxy HTTP/1.1");
    EXPECT_NE(HeaderValue(wire, "Via").find("tinyproxy"), std::string::npos)
        << "not forwarded by the proxy";
    EXPECT_EQ(HeaderValue(wire, "Referer"), url);
  }
  host.ExpectCleanAudit();
}

// The list must be obeyed: a proxy that refuses connections fails the request, although the
// server itself would answer.
TEST(Proxy, UnreachableProxyFails) {
  REQUIRE_PROXY_TARGET();
  const std::string url = Url(TestServers().http, "/echo", TestServers().proxyTarget);
  const std::string dead = "127.0.0.1:" + std::to_string(TestServers().refused);
  prisk_test::HostSession host;
  EXPECT_EQ(ResultInt(Http(host, kStatus, HttpArgs(url))), 200);  // direct: the name resolves
  for (const std::string& proxy : {dead, "http=" + dead}) {
    SCOPED_TRACE(proxy);
    EXPECT_EQ(ResultInt(Http(host, kStatus, HttpArgs(url).Proxy(proxy))), 0);
  }
  host.ExpectCleanAudit();
}

// https through the proxy: a CONNECT tunnel, in tinyproxy's log. The certificate names
// localhost, not the proxied name, hence the name-check flag.
TEST(Proxy, HttpsTunnel) {
  REQUIRE_PROXY_TARGET();
  if (!TestServers().caTrusted) GTEST_SKIP() << "the test CA is not trusted in this run";
  const int port = TestServers().tlsGood;
  const std::string url =
      "https://" + TestServers().proxyTarget + ":" + std::to_string(port) + "/echo?tunnel=1";
  prisk_test::HostSession host;
  for (const char* form : {"%X", "https=%X"}) {
    const std::string proxy = Fill(form);
    SCOPED_TRACE(proxy);
    // Wine's WinINet looks up the "http" entry of the list for https URLs too, so an "https=…"
    // entry is never used there and the request goes direct.
    if (UnderWine() && std::string(form).rfind("https=", 0) == 0) continue;
    const std::string before = StateFile("tinyproxy.log");
    WireRequest wire = ParseWire(
        ResultBytes(Http(host, kReadFile, HttpArgs(url).Proxy(proxy).Flags(kIgnoreCertCnInvalid))));
    ASSERT_TRUE(wire.parsed);
    const std::string log = StateFile("tinyproxy.log");
    const std::string connect =
        "CONNECT " + TestServers().proxyTarget + ":" + std::to_string(port) + " HTTP/1.";
    EXPECT_NE(log.find(connect, before.size()), std::string::npos) << "no CONNECT in the log";
    // Wine's WinINet speaks HTTP/1.0 inside the tunnel; Windows keeps HTTP/1.1.
    if (!UnderWine()) {
      EXPECT_EQ(wire.requestLine, "GET /echo?tunnel=1 HTTP/1.1");
    }
  }
  host.ExpectCleanAudit();
}

}  // namespace
