// The wide step of UTF-8 to code page 936: sixteen bytes at a time while the text is plain
// ASCII or three-byte characters (CJK).
#pragma once

#include <cstddef>
#include <cstdint>

namespace prisk::cp936 {

// Converts the UTF-8 at `s`, sixteen bytes at a time, for as long as it is ASCII other than the
// zero byte (copied) or three-byte characters whose lead bytes are E1-EC or EE-EF (encoded
// through `images`, the bytes of each unit as they are stored: lead byte first in a
// little-endian value, 0 high for one byte). Those lead bytes rule out overlong forms and
// surrogates, so each such character converts exactly as one read on its own. Stops before any
// other character and where fewer than sixteen bytes are left; returns the input bytes converted
// and adds the bytes written at `out` to `written`. Stores up to sixteen bytes at a time, never
// further than the input converted so far plus sixteen: room for as many bytes as the input has
// is enough. 0 when the processor lacks the instructions (SSSE3) or is no x86.
size_t Utf8ToCp936Blocks(const unsigned char* s, size_t length, const uint16_t* images, char* out,
                         int64_t& written);

}  // namespace prisk::cp936
