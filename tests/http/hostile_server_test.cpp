// Broken and hostile servers (the crafted server's /hostile endpoint and its TLS garbage
// ports): huge header blocks, endless and cut-off bodies, redirect loops, redirects to other
// schemes, lying lengths, a gzip bomb, handshakes of garbage. No command may crash, hang or
// hold on to memory; each gives what arrived or its empty result.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "http_test_env.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

using namespace http_test;

std::string Hostile(const std::string& query) {
  return Url(TestServers().http, "/hostile?kind=" + query);
}

TEST(HostileServers, HugeHeaderBlocks) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  for (const char* kind : {"longheader", "headers", "cookies"}) {
    SCOPED_TRACE(kind);
    // Wine finds the n-th Set-Cookie header by walking all of them, so the capture loop costs
    // about 3 ms per cookie there: 10 000 take 30 s a call. Windows indexes its headers.
    if (UnderWine() && std::string(kind) == "cookies") continue;
    // No cookie store: a client that kept 10 000 cookies would send them to every later test.
    const int status = ResultInt(Http(host, kStatus, HttpArgs(Hostile(kind)).Flags(kNoCookies)));
    json answer = Http(host, kReadText, HttpArgs(Hostile(kind)).Flags(kNoCookies).Outs("c", "h"));
    // libcurl refuses a header line over 100 KB and a header block over 300 KB: the request
    // then fails as a whole (status 0, the empty text), which is a defined empty result too.
    if (status == 0) {
      EXPECT_TRUE(IsNull(answer));
      std::printf("%s: refused by the client\n", kind);
      continue;
    }
    EXPECT_EQ(status, 200);
    EXPECT_EQ(ResultText(answer), std::string("hostile ") + kind);
    const std::string head = OutText(answer, "h");
    EXPECT_EQ(head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    // Wine keeps only the first part of a header line this long; Windows keeps it whole.
    if (std::string(kind) == "longheader" && !UnderWine()) {
      EXPECT_NE(head.find("X-Long: " + std::string(102400, 'a') + "\r\n"), std::string::npos);
    }
    if (std::string(kind) == "headers") {
      EXPECT_NE(head.find("\r\nX-Header-4999: value 4999\r\n"), std::string::npos);
    }
    if (std::string(kind) == "cookies") {
      const std::string cookies = OutText(answer, "c");
      EXPECT_EQ(cookies.rfind("c0=0", 0), 0u) << cookies.substr(0, 100);
      EXPECT_NE(cookies.find("c9999=9999"), std::string::npos);
    }
  }
  host.ExpectCleanAudit();
}

// A body that never ends: the status-only commands take the headers and leave at once.
TEST(HostileServers, EndlessAndTricklingBodiesDoNotHoldStatusCommands) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  const std::string drip = Url(TestServers().http, "/drip?length=100000&ms=1000");
  for (const std::string& url : {Hostile("endless"), drip}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(ResultInt(Http(host, kStatus, HttpArgs(url))), 200);
    EXPECT_EQ(ResultInt64(Http(host, kLength, HttpArgs(url))), url == drip ? 100000 : 0);
    EXPECT_TRUE(IsNull(Http(host, kRedirect, HttpArgs(url))));
  }
  host.ExpectCleanAudit();
}

TEST(HostileServers, ConnectionEndsInsideHeadersOrBody) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  std::printf("headers cut off: status %d\n",
              ResultInt(Http(host, kStatus, HttpArgs(Hostile("cut_headers")))));
  EXPECT_TRUE(IsNull(Http(host, kReadText, HttpArgs(Hostile("cut_headers")))));
  // A reset after 5 000 of 100 000 bytes, and an orderly end after 10 of 987 654: at most what
  // arrived, never more, never bytes that were not sent.
  const std::string reset = ResultBytes(Http(host, kReadFile, HttpArgs(Hostile("reset_body"))));
  EXPECT_LE(reset.size(), 5000u);
  for (size_t i = 0; i < reset.size(); ++i)
    ASSERT_EQ(static_cast<unsigned char>(reset[i]), i % 251);
  const std::string shorter = ResultBytes(
      Http(host, kReadFile, HttpArgs(Url(TestServers().http, "/truncated?sent=10&length=987654"))));
  EXPECT_LE(shorter.size(), 10u);
  host.ExpectCleanAudit();
}

TEST(HostileServers, RedirectLoopAndForeignSchemes) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  // Wine's WinINet follows a redirect loop until its receive time-out (90 s, then status 0);
  // Windows gives up after a bounded number of hops.
  if (!UnderWine()) {
    json loop = Http(host, kReadText, HttpArgs(Hostile("loop&n=0")).Outs("", "h"));
    const int loopStatus = ResultInt(Http(host, kStatus, HttpArgs(Hostile("loop&n=0"))));
    std::printf("redirect loop: status %d, text \"%s\"\n", loopStatus, ResultText(loop).c_str());
    // The client gives up after a bounded number of hops; what comes back is the last redirect
    // response, never a hang.
    EXPECT_EQ(loopStatus, 302);
    if (!IsNull(loop)) EXPECT_EQ(ResultText(loop).rfind("hop ", 0), 0u);
  }
  // Redirects to schemes other than http and https are not followed: the 3xx itself.
  for (const char* to : {"file:///etc/passwd", "ftp://127.0.0.1:1/x", "gopher://127.0.0.1:1/x",
                         "dict://127.0.0.1:1/x", "javascript:alert(1)", "data:text/plain,hi"}) {
    SCOPED_TRACE(to);
    const std::string url =
        Url(TestServers().http, std::string("/redirect?code=302&to=") + Hex(to));
    // Never followed: the redirect response is the last one.
    const int status = ResultInt(Http(host, kStatus, HttpArgs(url)));
    EXPECT_EQ(status, 302);
    json text = Http(host, kReadText, HttpArgs(url));
    if (!IsNull(text)) EXPECT_EQ(ResultText(text), "moved");
  }
  host.ExpectCleanAudit();
}

TEST(HostileServers, LyingContentLength) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  const struct {
    const char* value;
    long long length;  // 取文件尺寸: the 32-bit reading, sign-extended
  } cases[] = {
      {"-5", -5},
      {"99999999999999999999", 1661992959},
      {"4294967301", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string url = Hostile(std::string("length&value=") + c.value);
    const int status = ResultInt(Http(host, kStatus, HttpArgs(url)));
    const long long length = ResultInt64(Http(host, kLength, HttpArgs(url)));
    json text = Http(host, kReadText, HttpArgs(url));
    std::printf("Content-Length %s: status %d, length %lld, text %s\n", c.value, status, length,
                IsNull(text) ? "(null)" : ResultText(text).c_str());
    if (status != 0) {
      EXPECT_EQ(status, 200);
      EXPECT_EQ(length, c.length);
    }
    if (!IsNull(text)) EXPECT_EQ(ResultText(text), "hello");
  }
  host.ExpectCleanAudit();
}

TEST(HostileServers, GarbageTlsHandshake) {
  REQUIRE_SERVERS();
  if (TestServers().tlsGarbage == 0) GTEST_SKIP() << "servers.json names no tls_garbage port";
  prisk_test::HostSession host;
  for (int port : {TestServers().tlsGarbage, TestServers().tlsCut}) {
    SCOPED_TRACE(port);
    const std::string url = HttpsUrl(port, "/echo");
    EXPECT_EQ(ResultInt(Http(host, kStatus,
                             HttpArgs(url).Flags(kIgnoreCertCnInvalid | kIgnoreCertDateInvalid))),
              0);
    EXPECT_TRUE(IsNull(Http(host, kReadFile, HttpArgs(url))));
  }
  host.ExpectCleanAudit();
}

long PeakKilobytes() {
#ifdef _WIN32
  return -1;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
#endif
}

// 1 GiB of "a" in about 1 MB of gzip: the whole text within the gzip bound, or the empty
// text when the bound is smaller. The result is taken straight from the record, without the
// answer's hex form.
TEST(HostileServers, GzipBomb) {
  REQUIRE_SERVERS();
  prisk_test::HostSession session;
  ASSERT_TRUE(session.Loaded());
  eplhost::Host& host = *session.Host();
  const int index = *host.FindCommand(kReadText);
  std::string url = Hostile("bomb");
  std::vector<prisk::HostValue> records(6);
  std::memset(records.data(), 0, records.size() * sizeof(prisk::HostValue));
  records[0].type = prisk::SDT_TEXT;
  records[0].text = url.data();
  records[5].type = prisk::SDT_BOOL;
  records[5].boolValue = 1;
  prisk::HostValue result{};
  host.Invoke(index, result, records);
  size_t length = result.text == nullptr ? 0 : std::strlen(result.text);
  std::printf("gzip bomb: text of %zu bytes, peak resident %ld KB\n", length, PeakKilobytes());
  // Within the 64-bit bound the whole text; the 32-bit build's bound is smaller: empty.
  EXPECT_EQ(length, sizeof(void*) == 8 ? size_t{1} << 30 : 0u);
  if (length != 0) EXPECT_EQ(result.text[length - 1], 'a');
  if (result.text != nullptr) host.Registry().Free(result.text);
  EXPECT_EQ(host.Registry().Report().liveBlocks, 0);
}

}  // namespace
