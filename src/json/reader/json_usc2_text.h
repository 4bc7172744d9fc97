// The "\u" / "%u" escape decoding that Parse runs over a JSON text before reading it, when the
// caller asks for it.
#pragma once

#include <string>
#include <string_view>

namespace prisk::json {

// `text` (up to its first zero byte) as the USC2 decoder leaves it, converted to ANSI: every
// escape replaced by the UTF-16 unit it denotes, with the same escape grammar (a backslash
// when the text holds "\u" anywhere, "%" otherwise; other escape pairs pass whole; a short
// escape loses its two characters). One exception keeps valid JSON valid: inside a string,
// an escape of four hexadecimal digits whose unit is the quote, the backslash or below 0x20
// stays an escape, written "\u" and its four digits, which the reader turns into that
// character. Strings and comments are told apart as the reader does, on the decoded text.
// Empty when the text is empty or nothing of it converts.
std::string DecodeUsc2ForJson(std::string_view text);

}  // namespace prisk::json
