// Percent-encoding of bytes and its decoding, the core of 澄砾URL编码 and 澄砾URL解码.
#pragma once

#include <cstddef>
#include <cstdint>

namespace prisk {

// Writes the escapes of `bytes` into `out` (room for UrlEncodedLength bytes; nothing is stored
// beyond them) and returns how many bytes it wrote. ASCII letters and digits stay as they are
// unless `force` is set; every other byte becomes "%" and two upper-case hexadecimal digits.
// "+" is never written.
size_t UrlEncodeBytes(const uint8_t* bytes, size_t count, bool force, char* out);

// The number of characters UrlEncodeBytes writes for these bytes.
size_t UrlEncodedLength(const uint8_t* bytes, size_t count, bool force);

// For a text up to its zero byte: stores its length in `length` and returns the characters
// UrlEncodeBytes writes for it without `force`, in one pass over the text.
size_t UrlEncodedTextLength(const char* text, size_t& length);

// The number of bytes UrlDecodeBytes decodes from `count` characters when no zero byte ends the
// text early (then it decodes fewer).
size_t UrlDecodedLength(const char* text, size_t count);

// How far beyond the decoded bytes UrlDecodeBytes may store (never beyond `count` bytes).
inline constexpr size_t kUrlDecodeSpare = 16;

// Decodes `count` characters into `out` (room for `count` bytes, or for UrlDecodedLength +
// kUrlDecodeSpare bytes when that is less) and returns the number of bytes up to the first
// decoded zero byte, where the decoded text ends. "+" is a space; "%"
// with two characters after it is one byte: the value of the hexadecimal digits at its start,
// or, when the first is no digit, the value the previous escape or "+" left (0 at the start).
// A "%" with fewer than two characters after it ends the text.
// The decoding is the same on every processor; it picks the fastest of these ways the
// processor allows.
size_t UrlDecodeBytes(const char* text, size_t count, char* out);

// The ways UrlDecodeBytes decodes: one character at a time, or sixteen at a time with SSE2
// (kept bytes moved one by one) or SSSE3 (gathered by one shuffle). Named so that the tests can
// hold every one the processor runs to the same results.
enum class UrlDecodePath { kScalar, kSse2, kSsse3 };
bool UrlDecodePathAvailable(UrlDecodePath path);
size_t UrlDecodeBytesWith(UrlDecodePath path, const char* text, size_t count, char* out);

}  // namespace prisk
