// UTF-8 codec with Windows' substitution rules; one pass per call, ASCII eight bytes at a time.
#include "platform/posix/codepage/utf8_codec.h"
#include "platform/posix/codepage/utf8_read.h"

#include <cstring>

namespace prisk::utf8 {
namespace {}  // namespace

// Zero bytes are ordinary characters here: both AllAscii8 and ReadOne accept them, so conversion
// runs through the whole count. A return of 0 covers rejected arguments as well as lack of room,
// and in the latter case the units already stored stay in `out`.
int32_t ToWide(const char* bytes, int32_t count, char16_t* out, int32_t capacity) {
  if (bytes == nullptr || count <= 0 || capacity < 0) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* end = s + count;
  if (capacity == 0) {
    int32_t units = 0;
    while (s < end) {
      if (end - s >= 8 && AllAscii8(s)) {
        s += 8;
        units += 8;
        continue;
      }
      uint32_t cp;
      s += ReadOne(s, end, cp);
      // The total never exceeds `count`, since two units come only from a four-byte character.
      units += cp >= 0x10000 ? 2 : 1;
    }
    return units;
  }
  char16_t* o = out;
  char16_t* const oEnd = out + capacity;
  while (s < end) {
    // Near the end of either buffer the loop drops to single characters, so a text that fits
    // exactly still converts.
    if (end - s >= 8 && oEnd - o >= 8 && AllAscii8(s)) {
      for (int k = 0; k < 8; ++k) o[k] = s[k];
      s += 8;
      o += 8;
      continue;
    }
    uint32_t cp;
    s += ReadOne(s, end, cp);
    if (cp < 0x10000) {
      if (o == oEnd) return 0;
      *o++ = static_cast<char16_t>(cp);
    } else {
      if (oEnd - o < 2) return 0;
      // U+1F600 leaves 0xF600: the top ten bits 0x3D give D83D, the low ten 0x200 give DE00.
      cp -= 0x10000;
      o[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
      o[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
      o += 2;
    }
  }
  return static_cast<int32_t>(o - out);
}

int32_t FromWide(const char16_t* units, int32_t count, char* out, int32_t capacity) {
  if (units == nullptr || count <= 0 || capacity < 0) return 0;
  const char16_t* u = units;
  const char16_t* end = units + count;
  if (capacity == 0) {
    int32_t bytes = 0;
    // These branches must match the writing loop below, or the size reported would not be the size
    // needed.
    while (u < end) {
      uint32_t c = *u++;
      if (c < 0x80) {
        bytes += 1;
      } else if (c < 0x800) {
        bytes += 2;
      } else if (c >= 0xD800 && c <= 0xDBFF && u < end && *u >= 0xDC00 && *u <= 0xDFFF) {
        // Consumes the low half too, which would otherwise be counted again as a lone surrogate.
        ++u;
        bytes += 4;
      } else {
        bytes += 3;  // a lone surrogate is U+FFFD, three bytes too
      }
    }
    return bytes;
  }
  auto* o = reinterpret_cast<unsigned char*>(out);
  unsigned char* const oEnd = o + capacity;
  while (u < end) {
    uint32_t c = *u++;
    if (c < 0x80) {
      if (o == oEnd) return 0;
      *o++ = static_cast<unsigned char>(c);
      continue;
    }
    if (c < 0x800) {
      if (oEnd - o < 2) return 0;
      o[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
      o[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      o += 2;
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      // `u` is already past `c`, so `*u` is the following unit; a high surrogate at the very end
      // counts as lone.
      if (c <= 0xDBFF && u < end && *u >= 0xDC00 && *u <= 0xDFFF) {
        if (oEnd - o < 4) return 0;
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, stored as F0 9F 98 80.
        uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (*u++ - 0xDC00);
        o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
        o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        o += 4;
        continue;
      }
      // Falls through to the three-byte store, giving EF BF BD.
      c = 0xFFFD;
    }
    if (oEnd - o < 3) return 0;
    o[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
    o[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    o[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    o += 3;
  }
  return static_cast<int32_t>(o - reinterpret_cast<unsigned char*>(out));
}

}  // namespace prisk::utf8
