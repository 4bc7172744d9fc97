// WinINet proxy lists as the libcurl backend maps them to a proxy per scheme (the Windows build
// hands the list to WinINet itself).
#ifndef _WIN32

#include <gtest/gtest.h>

#include "platform/posix/inet_curl/inet_curl_proxy.h"

namespace prisk::inet::curl_backend {
namespace {

// Checks ParseProxyList against a table that gives, for each list text, the proxy expected for
// http and for https, empty where the list names none for that scheme. A bare address serves both
// schemes, a scheme=address entry only its own, and a socks entry whichever scheme has no entry of
// its own.
TEST(InetProxyList, MapsEachFormToItsSchemes) {
  struct Case {
    const char* list;
    const char* http;
    const char* https;
  } cases[] = {
      {"127.0.0.1:3128", "http://127.0.0.1:3128", "http://127.0.0.1:3128"},
      {"http://p.example:8080", "http://p.example:8080", "http://p.example:8080"},
      {"p.example", "http://p.example:80", "http://p.example:80"},
      {"http=h.example:1", "http://h.example:1", ""},
      {"https=s.example:2", "", "http://s.example:2"},
      {"http=h:1 https=s:2", "http://h:1", "http://s:2"},
      {"http=h:1;https=s:2", "http://h:1", "http://s:2"},
      {"  http=h:1 ;; ", "http://h:1", ""},
      {"socks=k.example:9", "socks4://k.example:9", "socks4://k.example:9"},
      {"socks=k.example", "socks4://k.example:1080", "socks4://k.example:1080"},
      {"http=h:1 socks=k:9", "http://h:1", "socks4://k:9"},
      {"HTTP=http://h:1", "http://h:1", ""},
      {"ftp=f:21", "", ""},
      {"[::1]:3128", "http://[::1]:3128", "http://[::1]:3128"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // A missing port is filled in: p.example gets 80, and k.example after socks= gets 1080.
    ProxyList proxies = ParseProxyList(c.list);
    EXPECT_EQ(proxies.http, c.http) << "'" << c.list << "'";
    EXPECT_EQ(proxies.https, c.https) << "'" << c.list << "'";
  }
  // A null list counts as an empty one.
  EXPECT_EQ(ParseProxyList(nullptr).http, "");
}

}  // namespace
}  // namespace prisk::inet::curl_backend

#endif  // _WIN32
