// The Linux client's reading of Content-Length as a body length, at its edges: what libcurl
// refuses is read leniently, and what does not fit leaves the body to run to the end.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/posix/inet_curl/inet_curl_body_length.h"

namespace prisk::inet::curl_backend {
namespace {

TEST(InetBodyLength, ReadsDigitsAfterBlanksAndPlus) {
  const struct {
    const char* value;
    std::optional<uint64_t> length;
  } cases[] = {
      {"0", 0},
      {"5", 5},
      {" \t 5", 5},
      {"+7", 7},
      {"5abc", 5},
      {"5, 5", 5},
      {"007", 7},
      {"4611686018427387904", uint64_t{1} << 62},  // the largest taken
      {"4611686018427387905", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"-1", std::nullopt},
      {"+-5", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadBodyLength(c.value), c.length) << c.value;
}

TEST(InetBodyLength, FirstContentLengthUnlessChunked) {
  auto headers_of = [](const std::string& block) {
    ResponseHeaders headers;
    size_t start = 0;
    for (size_t end; (end = block.find('\n', start)) != std::string::npos; start = end + 1) {
      headers.AddLine(std::string_view(block).substr(start, end + 1 - start));
    }
    return headers;
  };
  EXPECT_EQ(BodyLengthOf(headers_of("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n"
                                    "Content-Length: 7\r\n\r\n")),
            5u);
  EXPECT_EQ(BodyLengthOf(headers_of("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n"
                                    "Transfer-Encoding: gzip, Chunked\r\n\r\n")),
            std::nullopt);
  EXPECT_EQ(BodyLengthOf(headers_of("HTTP/1.1 200 OK\r\n\r\n")), std::nullopt);
}

}  // namespace
}  // namespace prisk::inet::curl_backend

#endif  // _WIN32
