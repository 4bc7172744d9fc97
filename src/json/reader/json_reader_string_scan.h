// The extent of string tokens: eight bytes at a time to the closing quote. Inline: the
// structure's loop scans strings that follow a separator itself (json_reader.cpp).
#pragma once

#include <cstdint>
#include <cstring>

namespace prisk::json::detail {

// High bit set in each byte of `word` equal to `byte`, exact up to the first such byte (the
// classic SWAR zero-byte test: a borrow can only mark bytes above a true match).
inline uint64_t ByteMatches(uint64_t word, uint8_t byte) {
  uint64_t x = word ^ (0x0101010101010101ull * byte);
  return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
}

// The offset of the first quote or backslash among the 8 bytes at `p`, 8 when there is none.
inline unsigned FirstQuoteOrBackslash(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t found = ByteMatches(word, '"') | ByteMatches(word, '\\');
  return found == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(found)) / 8;
#else
  for (unsigned i = 0; i < 8; ++i) {
    if (p[i] == '"' || p[i] == '\\') return i;
  }
  return 8;
#endif
}

// From just after a string's opening quote, moves `cur` past its closing quote; a backslash
// makes the next byte part of the string whatever it is (and the token escaped). False, with
// `cur` at the end, when the text ends first.
inline bool ScanString(const char*& cur, const char* end, bool& escaped) {
  const char* p = cur;
  for (;;) {
    // Eight bytes at a time to the next quote or backslash, then byte by byte near the end.
    while (end - p >= 8) {
      unsigned at = FirstQuoteOrBackslash(p);
      p += at;
      if (at != 8) break;
    }
    if (p == end) break;
    char c = *p++;
    if (c == '"') {
      cur = p;
      return true;
    }
    if (c == '\\') {
      escaped = true;
      if (p == end) break;
      ++p;
    }
  }
  cur = end;
  return false;
}

}  // namespace prisk::json::detail
