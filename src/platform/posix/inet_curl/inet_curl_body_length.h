// Where the libcurl backend ends a response body: the length a lenient reader takes from
// Content-Length, as WinINet reads a value libcurl refuses outright ("-1", "abc").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/posix/inet_curl/inet_curl_response.h"

namespace prisk::inet::curl_backend {

// The Content-Length value as a body length: blanks, an optional "+", then decimal digits up to
// the first other character ("5abc" is 5). Nothing (the body runs to the end of the connection)
// for a value without digits, a negative one, or one past 2^62.
std::optional<uint64_t> ReadBodyLength(std::string_view value);

// The final response's body length from its first Content-Length header; nothing when the body
// is chunked (libcurl finds its end) or runs to the end of the connection.
std::optional<uint64_t> BodyLengthOf(const ResponseHeaders& headers);

}  // namespace prisk::inet::curl_backend
