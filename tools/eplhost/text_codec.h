// Conversions between UTF-8 (what the CLI and the JSON lines speak) and the ANSI code page
// (code page 936, GBK) in which the library exchanges every text.
#pragma once

#include <string>
#include <string_view>

namespace eplhost {

// Characters without an ANSI form become "?"; malformed UTF-8 is converted as U+FFFD would be.
std::string Utf8ToAnsi(std::string_view utf8);
// Bytes that do not form an ANSI character become U+FFFD, so the result is always valid UTF-8.
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace eplhost
