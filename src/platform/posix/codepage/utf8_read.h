// Reading one UTF-8 character the way Windows does (see utf8_codec.h for the rules) and the
// eight-byte ASCII tests, shared by the UTF-8 codec and the direct code page 936 conversions.
#pragma once

#include <cstdint>
#include <cstring>

namespace prisk::utf8 {

inline constexpr uint32_t kBad = 0xFFFD;

// The ASCII fast paths of the codecs look at eight bytes at a time.
inline bool AllAscii8(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return (word & 0x8080808080808080ull) == 0;
}

// Eight ASCII bytes none of which is zero (a zero byte ends the compositions' second step).
inline bool AsciiRun8(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  bool zero = ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
  return (word & 0x8080808080808080ull) == 0 && !zero;
}

inline bool IsCont(const unsigned char* p, const unsigned char* end) {
  return p < end && (*p & 0xC0) == 0x80;
}

// Reads one character or malformed piece at s (s < end): stores its code point (kBad for a
// piece) and returns the number of bytes it takes.
inline int ReadOne(const unsigned char* s, const unsigned char* end, uint32_t& cp) {
  uint32_t b = s[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  cp = kBad;
  if (b < 0xC2 || b > 0xF4) return 1;
  if (!IsCont(s + 1, end)) return 1;
  uint32_t c1 = s[1] & 0x3F;
  if (b < 0xE0) {
    cp = ((b & 0x1F) << 6) | c1;
    return 2;
  }
  if (b < 0xF0) {
    uint32_t high = ((b & 0x0F) << 6) | c1;                         // the code point's top ten bits
    if (high < 0x20 || (high >= 0x360 && high <= 0x37F)) return 2;  // overlong, surrogate
    if (!IsCont(s + 2, end)) return 2;
    cp = (high << 6) | (s[2] & 0x3F);
    return 3;
  }
  uint32_t high = ((b & 0x07) << 6) | c1;
  if (high < 0x10) return 2;  // overlong
  if (!IsCont(s + 2, end)) return 2;
  high = (high << 6) | (s[2] & 0x3F);
  if (high >= 0x4400) return 2;  // beyond U+10FFFF
  if (!IsCont(s + 3, end)) return 3;
  cp = (high << 6) | (s[3] & 0x3F);
  return 4;
}

}  // namespace prisk::utf8
