// The "USC2" escape decoder: \uXXXX or %uXXXX escapes, one per UTF-16 unit, back to the units.
#pragma once

#include <cstdint>
#include <string>

namespace prisk {

// Decodes `count` UTF-16 units. The source must carry a zero unit after them: the choice of
// escape character (backslash when "\u" occurs anywhere, "%" otherwise) searches up to it.
// Appends the decoded units and one zero unit to `out`. Returns false, appending nothing, when
// `units` is null or `count` is below 1.
bool DecodeUsc2Units(const char16_t* units, int32_t count, std::u16string& out);

// Converts the ANSI text (up to its NUL; `length` only tells whether it is empty) to UTF-16 and
// decodes it with DecodeUsc2Units. Returns false, appending nothing, when the text is null,
// `length` is 0 or less, or the text converts to no units.
bool DecodeUsc2(const char* ansiText, int32_t length, std::u16string& out);

}  // namespace prisk
