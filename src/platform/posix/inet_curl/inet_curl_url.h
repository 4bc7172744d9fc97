// URL canonicalisation and splitting of the libcurl backend, in the manner of WinINet's
// InternetCanonicalizeUrlA and InternetCrackUrlA with flags 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/inet.h"

namespace prisk::inet::curl_backend {

// ERROR_INTERNET_UNRECOGNIZED_SCHEME: the text does not start with "scheme:".
inline constexpr uint32_t kErrorUnrecognizedScheme = 12006;
// ERROR_INTERNET_INVALID_URL: a part is malformed or longer than its capacity.
inline constexpr uint32_t kErrorInvalidUrl = 12005;

// The canonical form: trailing white space removed; blanks, control bytes and bytes above 0x7F
// percent-encoded (upper-case hex); "." and ".." segments of a hierarchical path resolved; "/"
// added when an authority has no path. Everything else (including existing escapes and the
// query) is kept. Empty when there is no scheme.
std::optional<std::string> CanonicalUrl(std::string_view url);

// The text with blanks, control bytes and bytes above 0x7F percent-encoded (upper-case hex);
// libcurl refuses such bytes in a URL, and WinINet escapes them.
std::string EscapeUnsafeBytes(std::string_view text);

// The parts of a canonical or raw URL. False when the URL has no "scheme://" authority, a port
// that is not a number up to 65535, or a part too long for its capacity in inet.h (host name
// 255, path with query and fragment 2047, user name and password 127 bytes); `parts` is then
// left empty (no host, port 0, scheme unknown), so that no request is made for it.
bool CrackUrl(std::string_view url, UrlParts* parts);

}  // namespace prisk::inet::curl_backend
