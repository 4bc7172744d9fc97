// Body length of a response for the libcurl backend. libcurl fails a whole request whose
// Content-Length is negative or not a number; WinINet reads such a body to the end of the
// connection. So the backend tells libcurl to ignore Content-Length and ends the body itself.
#include "platform/posix/inet_curl/inet_curl_body_length.h"

#include <strings.h>

namespace prisk::inet::curl_backend {

std::optional<uint64_t> ReadBodyLength(std::string_view value) {
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  if (i < value.size() && value[i] == '+') ++i;
  constexpr uint64_t kLargest = uint64_t{1} << 62;
  uint64_t length = 0;
  size_t digits = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i, ++digits) {
    length = length * 10 + static_cast<uint64_t>(value[i] - '0');
    if (length > kLargest) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  return length;
}

std::optional<uint64_t> BodyLengthOf(const ResponseHeaders& headers) {
  std::string_view coding;
  for (uint32_t index = 0; headers.Value("Transfer-Encoding", index, &coding); ++index) {
    for (size_t at = 0; at + 7 <= coding.size(); ++at) {
      if (strncasecmp(coding.data() + at, "chunked", 7) == 0) return std::nullopt;
    }
  }
  std::string_view length;
  if (!headers.Value("Content-Length", 0, &length)) return std::nullopt;
  return ReadBodyLength(length);
}

}  // namespace prisk::inet::curl_backend
