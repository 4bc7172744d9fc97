// The caller's header block turned into libcurl's header list so that the request on the wire
// carries the lines WinINet would send.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace prisk::inet::curl_backend {

// The block's lines in order, CR LF (or a lone LF) separated, where a line whose header name
// reappears later (compared without regard to case) gives way to the later one. Lines without a
// colon are dropped; a line with an empty value is written "Name;" (libcurl's form for sending an
// empty header). Then the lines that take curl's own defaults away: "Accept:" unless the block
// has an Accept line, "Expect:" always, and for a POST "Content-Type:" unless the block has one.
std::vector<std::string> RequestHeaderLines(std::string_view block, bool post);

}  // namespace prisk::inet::curl_backend
