// Percent-encoding of bytes and its decoding, the core of 澄砾URL编码 and 澄砾URL解码.
#pragma once

#include <cstddef>
#include <cstdint>

namespace prisk {

// Writes the escapes of `bytes` into `out` (room for 3 * count + 1 bytes: the last store may
// reach one byte past the escapes) and returns how many bytes it wrote. ASCII letters and digits
// stay as they are unless `force` is set; every other byte becomes "%" and two upper-case
// hexadecimal digits. "+" is never written.
size_t UrlEncodeBytes(const uint8_t* bytes, size_t count, bool force, char* out);

// Decodes `count` characters into `out` (room for `count` bytes) and returns the number of
// bytes up to the first decoded zero byte, where the decoded text ends. "+" is a space; "%"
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
