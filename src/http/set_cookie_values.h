// The Set-Cookie values of a response taken from its raw header block in one pass, as the
// per-index header query would give them one by one.
#pragma once

#include <string>
#include <string_view>

namespace prisk::http {

// `raw` is the block HTTP_QUERY_RAW_HEADERS_CRLF gives: the status line, then header lines,
// each closed by CR LF, up to the empty line. Every line whose name (the text before its first
// colon, blanks around it removed) is "Set-Cookie" in any case gives its value (the text after
// that colon, blanks around it removed, tabs kept; it may be empty); lines without a colon give
// nothing. The values come in order, joined by CR LF, none after the last.
std::string SetCookieValues(std::string_view raw);

}  // namespace prisk::http
