// Keyword-delimited extraction: the piece of a text between a start keyword (optionally followed
// by a second one) and an end keyword, searched on code page 936 character boundaries.
#pragma once

#include <cstdint>
#include <string>

namespace prisk {

struct ExtractOptions {
  bool caseSensitive = false;
  bool escapes = false;  // "#引号", "#换行符", "\r", "\n" and "\t" in the keywords
  bool trim = false;     // line breaks out, tabs to spaces, blanks off both ends
};

// Finds `start1` from byte offset `startPosition` (a negative one counts as 0), then `start2`
// (when not empty) behind it, then `end` behind that, and returns the bytes of `text` between
// the last start keyword and the end keyword. On finding the end keyword, stores the offset just
// behind it in `*endPosition` (when not null); every other outcome leaves it alone. An empty end
// keyword gives the rest of the text, untrimmed. Nothing found, an empty text or an empty
// `start1` gives the empty text. Each keyword ends at its first zero byte, as a host text does.
//
// `text` is NUL-terminated. The search reads it from `startPosition` on, up to the matches (or
// its NUL), with no copy or lowercasing of the whole text. Before that, the bytes in front of the
// start position are checked for the terminator (one vector scan, NoZeroByteIn), so that a start
// position beyond the end finds nothing instead of reading past the text.
std::string ExtractBetweenKeywords(const char* text, std::string start1, std::string start2,
                                   std::string end, int32_t startPosition, int32_t* endPosition,
                                   const ExtractOptions& options);

}  // namespace prisk
