// Table-driven code page 936 codec: the generated tables of cp936_tables.inc expanded once into
// direct lookup tables (128 KiB each way, the encoding twice: as codes and as stored bytes, and
// 256 KiB of UTF-8 images for the direct conversion to UTF-8).
#include "platform/posix/codepage/cp936_codec.h"

#include <cstring>

#include "platform/posix/codepage/cp936_to_utf8_blocks.h"
#include "platform/posix/codepage/utf8_read.h"
#include "platform/posix/codepage/utf8_to_cp936_blocks.h"

namespace prisk::cp936 {
namespace {

#include "platform/posix/codepage/cp936_tables.inc"

struct Tables {
  // Unit of every byte (lead bytes: 0) and of every (lead << 8) | trail code.
  char16_t single[256];
  char16_t pair[65536];
  // Bytes of every unit: below 0x100 one byte, otherwise lead << 8 | trail.
  uint16_t encode[65536];
  // The same bytes as they are stored, lead byte first (a little-endian value: the lead byte
  // low, the trail byte high, 0 high for a single byte), for the conversions that store two
  // bytes per unit and then move on by one or two.
  uint16_t encodeImage[65536];
  // UTF-8 of every byte's unit, and of every character by its two bytes as they lie in memory
  // (first byte low; see Cp936ToUtf8Blocks): the bytes in memory order in the low 24 bits, their
  // number in the top 8. One table indexed that way serves the wide step and the loops here.
  uint32_t utf8Single[256];
  uint32_t utf8Code[65536];

  static uint32_t PackUtf8(char16_t u) {
    if (u < 0x80) return (1u << 24) | u;
    if (u < 0x800) return (2u << 24) | (0xC0u | (u >> 6)) | ((0x80u | (u & 0x3F)) << 8);
    return (3u << 24) | (0xE0u | (u >> 12)) | ((0x80u | ((u >> 6) & 0x3F)) << 8) |
           ((0x80u | (u & 0x3F)) << 16);
  }

  Tables() {
    for (int b = 0; b < 0x80; ++b) single[b] = static_cast<char16_t>(b);
    for (int b = 0x80; b < 0x100; ++b) single[b] = kCp936Single[b - 0x80];
    for (int c = 0; c < 65536; ++c) pair[c] = u'?';
    for (size_t i = 0; i + 2 < sizeof kCp936PairRuns / sizeof kCp936PairRuns[0]; i += 3) {
      for (unsigned k = 0; k < kCp936PairRuns[i + 1]; ++k)
        pair[kCp936PairRuns[i] + k] = static_cast<char16_t>(kCp936PairRuns[i + 2] + k);
    }
    // The inverse of the decoding, first code wins; then Windows' own choices where they differ
    // (best-fit mappings and units that do not round-trip), as the generator recorded them.
    std::memset(encode, 0, sizeof encode);
    for (int b = 0; b < 0x100; ++b)
      if (single[b] != 0 || b == 0)
        if (encode[single[b]] == 0) encode[single[b]] = static_cast<uint16_t>(b);
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 1; trail < 0x100; ++trail) {
        int code = (lead << 8) | trail;
        if (pair[code] != u'?' && encode[pair[code]] == 0) encode[pair[code]] = code;
      }
    for (int u = 1; u < 65536; ++u)
      if (encode[u] == 0) encode[u] = '?';
    for (size_t i = 0; i + 1 < sizeof kCp936EncodeExtras / sizeof kCp936EncodeExtras[0]; i += 2)
      encode[kCp936EncodeExtras[i]] = kCp936EncodeExtras[i + 1];
    for (int b = 0; b < 0x100; ++b)
      utf8Single[b] = PackUtf8(single[b] != 0 || b == 0 ? single[b] : u'?');
    for (int c = 0; c < 65536; ++c) {
      const int first = c & 0xFF, second = c >> 8;
      utf8Code[c] = !IsLeadByte(first) ? utf8Single[first]
                    : second == 0      ? PackUtf8(u'?')
                                       : PackUtf8(pair[(first << 8) | second]);
    }
    for (int u = 0; u < 65536; ++u) {
      const uint16_t code = encode[u];
      encodeImage[u] = code > 0xFF ? static_cast<uint16_t>((code >> 8) | (code << 8)) : code;
    }
  }
};

const Tables& GetTables() {
  static const Tables* tables = new Tables();  // never freed: used until the process ends
  return *tables;
}

// The direct conversions run in one of three modes: counting only, writing with a room check
// per character, or writing unchecked when the room given covers the most the input can need
// (three bytes per byte for code page 936 to UTF-8, one byte per byte the other way).
enum class Mode { kCount, kChecked, kUnchecked };

// Copies a run of eight ASCII bytes (utf8::AsciiRun8) as it is; false when it does not fit.
template <Mode kMode>
inline bool CopyRun8(const unsigned char*& s, char* out, int64_t& written, int64_t capacity) {
  if constexpr (kMode == Mode::kChecked) {
    if (capacity - written < 8) return false;
  }
  if constexpr (kMode != Mode::kCount) std::memcpy(out + written, s, 8);
  written += 8;
  s += 8;
  return true;
}

template <Mode kMode>
int32_t Cp936ToUtf8(const unsigned char* s, const unsigned char* end, char* out, int64_t capacity) {
  const Tables& t = GetTables();
  int64_t written = 0;
  while (s < end) {
    if (end - s >= 8 && utf8::AsciiRun8(s)) {
      if (!CopyRun8<kMode>(s, out, written, capacity)) return 0;
      continue;
    }
    unsigned b = *s;
    uint32_t packed;
    if (IsLeadByte(b) && end - s >= 2 && s[1] != 0) {
      packed = t.utf8Code[b | (s[1] << 8)];
      s += 2;
    } else {
      if (b == 0) break;  // the second step reads the units up to the first zero unit
      packed = t.utf8Single[b];
      ++s;
    }
    int64_t n = packed >> 24;
    if constexpr (kMode == Mode::kChecked) {
      if (capacity - written < n) return 0;
      for (int64_t k = 0; k < n; ++k) out[written + k] = static_cast<char>(packed >> (8 * k));
    }
    written += n;
  }
  return written > INT32_MAX ? 0 : static_cast<int32_t>(written);
}

// Code page 936 to UTF-8 as the commands run it, into `capacity` bytes: sixteen bytes at a time
// (Cp936ToUtf8Blocks) while input and room allow, then a character a step, the ASCII test only
// where an ASCII byte starts, each character stored as one word of four bytes (eight for a run
// of ASCII) while that much room is left, and byte by byte after that. Returns 0 when the
// result needs more than `capacity - slack` bytes; nothing is stored past `capacity`.
int32_t Cp936ToUtf8Fast(const unsigned char* s, const unsigned char* end, char* out,
                        int64_t capacity, int64_t slack) {
  const Tables& t = GetTables();
  const uint32_t* const code = t.utf8Code;
  const uint32_t* const single = t.utf8Single;
  int64_t blockWritten = 0;
  s += Cp936ToUtf8Blocks(s, static_cast<size_t>(end - s), code, out, capacity, blockWritten);
  char* o = out + blockWritten;
  if (s < end && *s == 0) s = end;  // the second step reads the units up to the first zero unit
  if (capacity - blockWritten >= 8) {
    char* const wideEnd = out + capacity - 8;
    char* const quadEnd = out + capacity - 16;
    while (end - s >= 2 && o <= wideEnd) {
      // Four characters of two bytes each that give three bytes each (nearly all of Chinese
      // text): four independent lookups and stores at fixed places, with no step waiting on
      // the length of the one before. Eight bytes with the high bit set and a lead byte (not
      // 80 or FF) in every even place are four pairs, none with a zero trail byte.
      if (end - s >= 8 && o <= quadEnd) {
        uint64_t w;
        std::memcpy(&w, s, 8);
        constexpr uint64_t kHigh = 0x8080808080808080ull, kLane = 0x0100010001000100ull;
        const uint64_t leads = w & 0x00FF00FF00FF00FFull;
        if ((w & kHigh) == kHigh && ((leads + 0x007F007F007F007Full) & kLane) == kLane &&
            ((leads + 0x0001000100010001ull) & kLane) == 0) {
          // Each pair's two bytes as they lie in memory are its index.
          const auto at = [w](int i) { return static_cast<unsigned>((w >> (16 * i)) & 0xFFFF); };
          const uint32_t p0 = code[at(0)], p1 = code[at(1)], p2 = code[at(2)], p3 = code[at(3)];
          if (((p0 & p1 & p2 & p3) >> 24) == 3) {
            std::memcpy(o, &p0, 4);
            std::memcpy(o + 3, &p1, 4);
            std::memcpy(o + 6, &p2, 4);
            std::memcpy(o + 9, &p3, 4);
            o += 12;
            s += 8;
            continue;
          }
        }
      }
      const unsigned b = s[0];
      uint32_t packed;
      if (b >= 0x80) {
        // A lead byte and its trail, unless the trail is zero: then the lead byte alone.
        if (IsLeadByte(b) && s[1] != 0) {
          packed = code[b | (s[1] << 8)];
          s += 2;
        } else {
          packed = single[b];
          ++s;
        }
      } else {
        if (end - s >= 8 && utf8::AsciiRun8(s)) {
          std::memcpy(o, s, 8);
          o += 8;
          s += 8;
          continue;
        }
        if (b == 0) {
          s = end;  // the second step reads the units up to the first zero unit
          break;
        }
        *o++ = static_cast<char>(b);
        ++s;
        continue;
      }
      std::memcpy(o, &packed, 4);  // little-endian: the character's bytes in order
      o += packed >> 24;
    }
  }
  const int64_t room = capacity - slack;
  while (s < end) {
    const unsigned b = *s;
    uint32_t packed;
    if (IsLeadByte(b) && end - s >= 2 && s[1] != 0) {
      packed = code[b | (s[1] << 8)];
      s += 2;
    } else {
      if (b == 0) break;
      packed = single[b];
      ++s;
    }
    const int64_t n = packed >> 24;
    if (room - (o - out) < n) return 0;
    for (int64_t k = 0; k < n; ++k) o[k] = static_cast<char>(packed >> (8 * k));
    o += n;
  }
  const int64_t written = o - out;
  return written > room || written > INT32_MAX ? 0 : static_cast<int32_t>(written);
}

template <Mode kMode>
int32_t Utf8ToCp936(const unsigned char* s, const unsigned char* end, char* out, int64_t capacity) {
  const uint16_t* enc = GetTables().encode;
  const uint16_t* images = GetTables().encodeImage;
  int64_t written = 0;
  auto put = [&](uint16_t code) -> bool {
    int n = code > 0xFF ? 2 : 1;
    if constexpr (kMode == Mode::kChecked) {
      if (capacity - written < n) return false;
    }
    if constexpr (kMode != Mode::kCount) {
      if (n == 2) {
        out[written] = static_cast<char>(code >> 8);
        out[written + 1] = static_cast<char>(code);
      } else {
        out[written] = static_cast<char>(code);
      }
    }
    written += n;
    return true;
  };
  const unsigned char* wideFrom = s;  // where the wide step is tried next
  while (s < end) {
    if constexpr (kMode == Mode::kUnchecked) {
      // Sixteen bytes at a time where the text allows. It stops before a character it does not
      // take, which goes one at a time; where it takes nothing, the next sixteen bytes do.
      if (s >= wideFrom) {
        const size_t wide =
            Utf8ToCp936Blocks(s, static_cast<size_t>(end - s), images, out, written);
        s += wide;
        wideFrom = wide > 0 ? s : end - s > 16 ? s + 16 : end;
      }
      // Runs of valid three-byte characters (all of CJK), with a store of two bytes each: the
      // room covers it, as this piece of input alone has three.
      while (end - s >= 3 && s < wideFrom) {
        uint32_t b0 = s[0], b1 = s[1] ^ 0x80u, b2 = s[2] ^ 0x80u;
        if ((b0 & 0xF0) != 0xE0 || (b1 | b2) >= 0x40) break;
        uint32_t cp = ((b0 & 0x0F) << 12) | (b1 << 6) | b2;
        if (cp < 0x800 || cp - 0xD800 < 0x800) break;
        const uint16_t image = images[cp];
        std::memcpy(out + written, &image, 2);  // little-endian: lead byte first
        written += 1 + (image > 0xFF);
        s += 3;
      }
      if (s >= end) break;
    }
    unsigned b = s[0];
    // Three-byte characters (all of CJK) first, then ASCII eight bytes at a time.
    if ((b & 0xF0) == 0xE0 && end - s >= 3 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80) {
      uint32_t cp = ((b & 0x0F) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        if (!put(enc[cp])) return 0;
        s += 3;
        continue;
      }
    }
    if (b < 0x80 && end - s >= 8 && utf8::AsciiRun8(s)) {
      if (!CopyRun8<kMode>(s, out, written, capacity)) return 0;
      continue;
    }
    uint32_t cp;
    s += utf8::ReadOne(s, end, cp);
    if (cp == 0) break;  // the second step reads the units up to the first zero unit
    if (cp < 0x10000) {
      if (!put(enc[cp])) return 0;
    } else {
      cp -= 0x10000;
      if (!put(enc[0xD800 + (cp >> 10)]) || !put(enc[0xDC00 + (cp & 0x3FF)])) return 0;
    }
  }
  return static_cast<int32_t>(written);
}

}  // namespace

int32_t ToUtf8(const char* bytes, int32_t count, char* out, int32_t capacity) {
  if (bytes == nullptr || count <= 0 || capacity < 0) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  if (capacity == 0) return Cp936ToUtf8<Mode::kCount>(s, s + count, nullptr, 0);
  if (capacity >= static_cast<int64_t>(count) * 3)
    return Cp936ToUtf8Fast(s, s + count, out, capacity, 0);
  return Cp936ToUtf8<Mode::kChecked>(s, s + count, out, capacity);
}

int32_t ToUtf8WithSlack(const char* bytes, int32_t count, char* out, int32_t capacity) {
  if (bytes == nullptr || count <= 0 || capacity <= 0) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  return Cp936ToUtf8Fast(s, s + count, out, capacity, 2);
}

int32_t FromUtf8(const char* bytes, int32_t count, char* out, int32_t capacity) {
  if (bytes == nullptr || count <= 0 || capacity < 0) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  if (capacity == 0) return Utf8ToCp936<Mode::kCount>(s, s + count, nullptr, 0);
  // Every piece of UTF-8 gives no more ANSI bytes than it has: a character of n bytes gives at
  // most two ("??" for a supplementary one), a malformed piece one "?".
  if (capacity >= count && GetTables().encode[0xFFFD] <= 0xFF)
    return Utf8ToCp936<Mode::kUnchecked>(s, s + count, out, capacity);
  return Utf8ToCp936<Mode::kChecked>(s, s + count, out, capacity);
}

char16_t DecodeCharacter(uint16_t code) {
  const Tables& t = GetTables();
  if (code < 0x100) return t.single[code] != 0 || code == 0 ? t.single[code] : u'?';
  return t.pair[code];
}

uint16_t EncodeUnit(char16_t unit) { return GetTables().encode[unit]; }

int32_t ToWide(const char* bytes, int32_t count, char16_t* out, int32_t capacity) {
  if (bytes == nullptr || count <= 0 || capacity < 0) return 0;
  const Tables& t = GetTables();
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* end = s + count;
  if (capacity == 0) {
    int32_t units = 0;
    while (s < end) {
      if (end - s >= 8 && utf8::AllAscii8(s)) {
        s += 8;
        units += 8;
        continue;
      }
      unsigned b = *s;
      s += (IsLeadByte(b) && end - s >= 2 && s[1] != 0) ? 2 : 1;
      ++units;
    }
    return units;
  }
  char16_t* o = out;
  char16_t* const oEnd = out + capacity;
  while (s < end) {
    if (end - s >= 8 && oEnd - o >= 8 && utf8::AllAscii8(s)) {
      for (int k = 0; k < 8; ++k) o[k] = s[k];
      s += 8;
      o += 8;
      continue;
    }
    if (o == oEnd) return 0;
    unsigned b = *s;
    if (b < 0x80) {
      *o++ = static_cast<char16_t>(b);
      ++s;
    } else if (IsLeadByte(b)) {
      if (end - s >= 2 && s[1] != 0) {
        *o++ = t.pair[(b << 8) | s[1]];
        s += 2;
      } else {
        *o++ = u'?';
        ++s;
      }
    } else {
      *o++ = t.single[b];
      ++s;
    }
  }
  return static_cast<int32_t>(o - out);
}

int32_t FromWide(const char16_t* units, int32_t count, char* out, int32_t capacity) {
  if (units == nullptr || count <= 0 || capacity < 0) return 0;
  const uint16_t* enc = GetTables().encode;
  const char16_t* end = units + count;
  if (capacity == 0) {
    int32_t bytes = 0;
    for (const char16_t* u = units; u < end; ++u) bytes += enc[*u] > 0xFF ? 2 : 1;
    return bytes;
  }
  char* o = out;
  char* const oEnd = out + capacity;
  for (const char16_t* u = units; u < end; ++u) {
    uint16_t code = enc[*u];
    if (code > 0xFF) {
      if (oEnd - o < 2) return 0;
      o[0] = static_cast<char>(code >> 8);
      o[1] = static_cast<char>(code);
      o += 2;
    } else {
      if (o == oEnd) return 0;
      *o++ = static_cast<char>(code);
    }
  }
  return static_cast<int32_t>(o - out);
}

}  // namespace prisk::cp936
