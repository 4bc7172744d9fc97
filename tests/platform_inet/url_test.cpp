// The client service's URL canonicaliser and splitter, checked against what WinINet's
// InternetCanonicalizeUrlA and InternetCrackUrlA give with flags 0.
#include <gtest/gtest.h>

#include <string>

#include "platform/inet.h"
#include "support/wine.h"

namespace prisk::inet {
namespace {

// Runs the client's Canonicalize and Crack over tables of URLs and their expected results.
// Canonical() turns a failure into an "<error N>" text, so that a failing row shows up as a plain
// mismatch, and it also checks that the length reported on success leaves out the NUL. The
// remaining tests call the client directly, because they look at error codes, at the size reported
// for a small buffer, or at parts that exceed their capacity. Rows on which Wine is known to
// differ are left out when running under it.
std::string Canonical(const char* url) {
  char buffer[kCanonicalUrlCapacity];
  uint32_t length = sizeof buffer, error = 0;
  if (!PlatformClient().Canonicalize(url, buffer, &length, &error)) {
    return "<error " + std::to_string(error) + ">";
  }
  EXPECT_EQ(length, std::string(buffer).size()) << url;
  return buffer;
}

// Escapes already present, such as %41 and %7E, stay as they are. Dot segments are resolved in the
// path only: "/a/./b/../c" becomes "/a/c", but "?q=../x y" keeps its dots and has just the blank
// escaped. A ".." above the root is dropped, and so are trailing blanks.
TEST(InetCanonicalize, EscapesUnsafeBytesAndResolvesDotSegments) {
  struct Case {
    const char* url;
    const char* canonical;
  } cases[] = {
      {"http://a.example/p q/r", "http://a.example/p%20q/r"},
      {"http://a.example/x\x01y\x7F", "http://a.example/x%01y%7F"},
      {"http://a.example/\xC4\xE3\xBA\xC3", "http://a.example/%C4%E3%BA%C3"},
      {"http://a.example/a/./b/../c", "http://a.example/a/c"},
      {"http://a.example/a/b/..", "http://a.example/a/"},
      {"http://a.example/../../x", "http://a.example/x"},
      {"http://a.example/d/?q=../x y", "http://a.example/d/?q=../x%20y"},
      {"http://a.example/s?a=1&b=%41#frag", "http://a.example/s?a=1&b=%41#frag"},
      {"http://a.example", "http://a.example/"},
      {"http://a.example:8080?x=1", "http://a.example:8080/?x=1"},
      {"http://a.example/trailing  ", "http://a.example/trailing"},
      {"https://u:p@a.example/%7Euser/", "https://u:p@a.example/%7Euser/"},
  };
  for (const Case& c : cases) {
    // Wine's canonicaliser departs from Windows here: it leaves double-byte bytes raw (and cuts
    // the URL short after them), leaves blanks in the query unescaped and adds no "/" before a
    // query that follows a port.
    if (prisk_test::RunningUnderWine() && (std::string(c.url).find('?') != std::string::npos ||
                                           std::string(c.url).find('\xC4') != std::string::npos)) {
      continue;
    }
    EXPECT_EQ(Canonical(c.url), c.canonical) << c.url;
  }
}

TEST(InetCanonicalize, RejectsAUrlWithoutScheme) {
  if (prisk_test::RunningUnderWine()) GTEST_SKIP() << "Wine canonicalises a URL without scheme";
  char buffer[64];
  uint32_t length = sizeof buffer, error = 0;
  EXPECT_FALSE(PlatformClient().Canonicalize("www.example.com/x", buffer, &length, &error));
  EXPECT_NE(error, 0u);
  // 64 bytes are plenty for this URL, so the refusal must be about the URL and not about room.
  EXPECT_NE(error, kErrorInsufficientBuffer);
}

TEST(InetCanonicalize, ReportsTheSizeNeededIncludingTheNul) {
  if (prisk_test::RunningUnderWine()) {
    GTEST_SKIP() << "Wine answers a small buffer with error 87 and no size";
  }
  const char* url = "http://a.example/x y";  // canonical: 22 characters
  char buffer[32];
  uint32_t error = 0;
  // 22 is the edge: the characters would fit, but not the NUL after them.
  for (uint32_t size : {0u, 1u, 22u}) {
    // length is both input and output, so each round needs a fresh copy of the size.
    uint32_t length = size;
    EXPECT_FALSE(PlatformClient().Canonicalize(url, buffer, &length, &error)) << size;
    EXPECT_EQ(error, kErrorInsufficientBuffer) << size;
    EXPECT_EQ(length, 23u) << size;
  }
  uint32_t length = 23;
  ASSERT_TRUE(PlatformClient().Canonicalize(url, buffer, &length, &error));
  // On success the count leaves out the NUL: 22, where the failures above reported 23.
  EXPECT_EQ(length, 22u);
  EXPECT_STREQ(buffer, "http://a.example/x%20y");
}

TEST(InetCrack, SplitsSchemeHostPortPathAndCredentials) {
  struct Case {
    const char* url;
    Scheme scheme;
    uint16_t port;
    const char* host;
    const char* path;
    const char* user;
    const char* password;
  } cases[] = {
      {"http://a.example/p?q=1", Scheme::kHttp, 80, "a.example", "/p?q=1", "", ""},
      {"https://a.example/", Scheme::kHttps, 443, "a.example", "/", "", ""},
      {"HTTPS://a.example:8443/x", Scheme::kHttps, 8443, "a.example", "/x", "", ""},
      {"http://u:pw@a.example:81/x", Scheme::kHttp, 81, "a.example", "/x", "u", "pw"},
      {"http://only@a.example/", Scheme::kHttp, 80, "a.example", "/", "only", ""},
      {"ftp://f.example/file", Scheme::kUnknown, 21, "f.example", "/file", "", ""},
      {"ftp://f.example:2121/", Scheme::kUnknown, 2121, "f.example", "/", "", ""},
  };
  // A URL without a port gets its scheme's default: 80, 443, and 21 for ftp, although ftp is
  // reported as kUnknown. The path keeps the query, and a user without a password leaves the
  // password empty.
  for (const Case& c : cases) {
    // A new object for each row, so that no part of an earlier URL can stand in for a missing one.
    UrlParts parts;
    ASSERT_TRUE(PlatformClient().Crack(c.url, &parts)) << c.url;
    EXPECT_EQ(parts.scheme, c.scheme) << c.url;
    EXPECT_EQ(parts.port, c.port) << c.url;
    EXPECT_EQ(parts.host, c.host) << c.url;
    EXPECT_EQ(parts.path, c.path) << c.url;
    EXPECT_EQ(parts.user, c.user) << c.url;
    EXPECT_EQ(parts.password, c.password) << c.url;
  }
}

TEST(InetCrack, RejectsMalformedUrlsAndPartsBeyondTheirCapacity) {
  // The leading "/" counts as part of the path, so this one is kUrlPathCapacity + 1 characters
  // long. The host below has exactly kHostNameCapacity characters, which leaves no room for a NUL.
  std::string long_path = "http://a.example/" + std::string(kUrlPathCapacity, 'p');
  std::string long_host = "http://" + std::string(kHostNameCapacity, 'h') + "/";
  // 99999 exceeds 65535, the largest port, and "8x" is not a number.
  for (const std::string& url : {std::string("no scheme here"), std::string("http://h:99999/"),
                                 std::string("http://h:8x/"), long_path, long_host}) {
    // Wine takes any port text; Windows refuses one that is not a port number.
    if (prisk_test::RunningUnderWine() && url.find("://h:") != std::string::npos) continue;
    UrlParts parts;
    EXPECT_FALSE(PlatformClient().Crack(url.c_str(), &parts)) << url.substr(0, 40);
  }
  UrlParts parts;
  // The longest path accepted: "/" and kUrlPathCapacity - 2 letters make kUrlPathCapacity - 1
  // characters, with one place left for the NUL.
  std::string fits = "http://a.example/" + std::string(kUrlPathCapacity - 2, 'p');
  EXPECT_TRUE(PlatformClient().Crack(fits.c_str(), &parts));
  EXPECT_EQ(parts.path.size(), kUrlPathCapacity - 1);
}

}  // namespace
}  // namespace prisk::inet
