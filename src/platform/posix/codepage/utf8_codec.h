// UTF-8 to and from UTF-16 with the substitutions Windows makes (MultiByteToWideChar and
// WideCharToMultiByte with CP_UTF8 and flags 0), for builds without the Windows service.
#pragma once

#include <cstdint>

namespace prisk::utf8 {

// Bytes to units. Each malformed piece becomes one U+FFFD, read as Windows reads it:
// - a byte 80-C1 or F5-FF where a character should start is a piece of its own (so the
//   overlong "C0 80" gives two);
// - a lead byte C2-F4 whose next byte is no continuation byte is one piece (the next byte is
//   read afresh, so "E4 41" gives U+FFFD then "A");
// - E0 with 80-9F (overlong), ED with A0-BF (an encoded surrogate), F0 with 80-8F (overlong)
//   and F4 with 90-BF (beyond U+10FFFF) are one piece of two bytes;
// - a correct start cut short by a non-continuation byte or by the end of the input is one
//   piece of the bytes it has.
// With capacity 0 returns the number of units; 0 when they do not fit in `capacity`.
int32_t ToWide(const char* bytes, int32_t count, char16_t* out, int32_t capacity);

// Units to bytes: a surrogate pair is one 4-byte character, a lone surrogate becomes U+FFFD.
int32_t FromWide(const char16_t* units, int32_t count, char* out, int32_t capacity);

}  // namespace prisk::utf8
