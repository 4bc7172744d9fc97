// Malformed responses that WinINet reads leniently, sent byte for byte by the crafted server's
// raw endpoint: what the status, length and body commands make of each. The values are what the
// DLL gives under Wine; the Linux build reads the same, except where libcurl refuses the
// response outright (listed in docs/reliability.md), rows it skips.
#include <gtest/gtest.h>

#include <string>

#include "http_test_env.h"

namespace {

using namespace http_test;
using namespace std::string_literals;

struct MalformedCase {
  const char* name;
  std::string response;  // the whole answer; the connection ends after it
  int status;
  long long length;     // 澄砾HTTP取文件尺寸
  const char* body;     // 澄砾HTTP读文件
  const char* headers;  // 返回网页头, nullptr: not compared (Wine rebuilds the block)
  bool libcurlRefuses;
};

const std::string kOk = "HTTP/1.1 200 OK\r\n";

TEST(MalformedResponses, ReadAsWinInetReadsThem) {
  REQUIRE_SERVERS();
  const MalformedCase cases[] = {
      // libcurl failed the request on a Content-Length that is not a length; WinINet reads the
      // body to the connection's end and reports the value as read.
      {"length_minus_one", kOk + "Content-Length: -1\r\n\r\nhello", 200, -1, "hello", nullptr,
       false},
      {"length_letters", kOk + "Content-Length: abc\r\n\r\nhello", 200, 0, "hello", nullptr, false},
      {"length_plus", kOk + "Content-Length: +7\r\n\r\nhello, ", 200, 7, "hello, ", nullptr, false},
      {"length_digits_then_letters", kOk + "Content-Length: 5abc\r\n\r\nhello", 200, 5, "hello",
       nullptr, false},
      // 10^20 - 1 does not fit: the body runs to the end; the length wraps in 32 bits.
      {"length_past_64_bits", kOk + "Content-Length: 99999999999999999999\r\n\r\nhello", 200,
       1661992959, "hello", nullptr, false},
      {"bare_lf", "HTTP/1.1 200 OK\nContent-Type: text/plain\nContent-Length: 5\n\nhello", 200, 5,
       "hello", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\n", false},
      {"mixed_line_ends", kOk + "X-A: 1\nContent-Length: 5\r\n\nhello", 200, 5, "hello",
       "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 5\r\n\r\n", false},
      {"chunk_extension", kOk + "Transfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n0\r\n\r\n",
       200, 0, "hello", nullptr, false},
      {"chunk_lines_bare_lf", kOk + "Transfer-Encoding: chunked\r\n\r\n5\nhello\n0\n\n", 200, 0,
       "hello", nullptr, false},
      {"chunks_without_last", kOk + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", 200, 0,
       "hello", nullptr, false},
      // Refused by libcurl whatever its options: a header line without a colon, a NUL in the
      // header block, a chunk size of more than 16 hexadecimal digits.
      {"line_without_colon", kOk + "X-A: 1\r\nNoColonHere\r\nContent-Length: 5\r\n\r\nhello", 200,
       5, "hello", nullptr, true},
      {"nul_in_header", kOk + "X-A: a\0b\r\nContent-Length: 5\r\n\r\nhello"s, 200, 5, "hello",
       nullptr, true},
      {"chunk_size_19_digits",
       kOk + "Transfer-Encoding: chunked\r\n\r\n0000000000000000005\r\nhello\r\n0\r\n\r\n", 200, 0,
       "hello", nullptr, true},
  };
  prisk_test::HostSession host;
  for (const MalformedCase& c : cases) {
#ifndef _WIN32
    if (c.libcurlRefuses) continue;
#endif
    const std::string url = Url(TestServers().http, "/raw?bytes=" + Hex(c.response));
    EXPECT_EQ(ResultInt(Http(host, kStatus, HttpArgs(url))), c.status) << c.name;
    EXPECT_EQ(ResultInt64(Http(host, kLength, HttpArgs(url))), c.length) << c.name;
    const json answer = Http(host, kReadFile, HttpArgs(url).Outs("", "h"));
    EXPECT_EQ(ResultBytes(answer), c.body) << c.name;
    if (c.headers != nullptr) {
      EXPECT_EQ(OutText(answer, "h"), c.headers) << c.name;
    }
  }
  host.ExpectCleanAudit();
}

}  // namespace
