// The SSSE3 Base64 loops and the choice of path. Decoding: nibble lookups check and translate
// sixteen characters at once, two multiply-adds pack their six-bit values, and one shuffle orders
// the twelve bytes. Encoding: one shuffle spreads twelve bytes over four 32-bit lanes, multiplies
// move each six-bit value into a byte of its own, and a lookup by value range adds the offset to
// its character.
#include "encoding/base64_blocks.h"

#include <cstdint>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace prisk {

#if defined(__i386__) || defined(__x86_64__)

// Characters are classified by their two nibbles: a character is in the alphabet when the
// low-nibble class and the high-nibble class share no bit. The high nibble then selects the
// offset from the character to its value ("/" shares its nibble with "+" and is moved one
// row down).
__attribute__((target("ssse3"))) Base64BlocksDecoded DecodeBase64Ssse3(const uint8_t* text,
                                                                       size_t limit, uint8_t* out) {
  const __m128i lowClass = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                         0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m128i highClass = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10,
                                          0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  const __m128i offsets = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i mask2F = _mm_set1_epi8(0x2F);
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  uint8_t* const start = out;
  size_t done = 0;
  while (done + 16 <= limit) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + done));
    // The shift carries bits of the neighbouring byte into bit 5, which the shuffles ignore.
    const __m128i high = _mm_and_si128(_mm_srli_epi32(chars, 4), mask2F);
    const __m128i low = _mm_and_si128(chars, mask2F);
    const __m128i classes =
        _mm_and_si128(_mm_shuffle_epi8(lowClass, low), _mm_shuffle_epi8(highClass, high));
    const unsigned stops =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(classes, _mm_setzero_si128())));
    const __m128i slash = _mm_cmpeq_epi8(chars, mask2F);
    const __m128i values =
        _mm_add_epi8(chars, _mm_shuffle_epi8(offsets, _mm_add_epi8(slash, high)));
    // 00aaaaaa 00bbbbbb -> aaaaaabbbbbb in each 16-bit lane, then two lanes into 24 bits.
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(groups, order));
    // A stopped block is stored all the same: the bytes of its whole groups are right, and
    // the rest lies in the room behind them that the next step overwrites.
    if (stops != 0) {
      if (!PassBlockStop(text, limit, static_cast<unsigned>(__builtin_ctz(stops)), done, out))
        break;
      continue;
    }
    out += 12;
    done += 16;
  }
  return {done, static_cast<size_t>(out - start)};
}

__attribute__((target("ssse3"))) size_t EncodeBase64Ssse3(const uint8_t* data, size_t length,
                                                          char* out) {
  // Each lane gets the bytes of one group in the order b1 b0 b2 b1.
  const __m128i spread = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  // Offsets from a value to its character, picked by range: 0..25 (row 13), 26..51 (row 0),
  // 52..61 (rows 1..10), 62 (row 11) and 63 (row 12).
  const __m128i offsets =
      _mm_setr_epi8(71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 65, 0, 0);
  size_t done = 0;
  while (done + 16 <= length) {
    const __m128i in =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + done)), spread);
    // The first and third values of each group to the low bits of their bytes by a high
    // multiply, the second and fourth by a low one.
    const __m128i ac =
        _mm_mulhi_epu16(_mm_and_si128(in, _mm_set1_epi32(0x0FC0FC00)), _mm_set1_epi32(0x04000040));
    const __m128i bd =
        _mm_mullo_epi16(_mm_and_si128(in, _mm_set1_epi32(0x003F03F0)), _mm_set1_epi32(0x01000010));
    const __m128i values = _mm_or_si128(ac, bd);
    __m128i row = _mm_subs_epu8(values, _mm_set1_epi8(51));
    row = _mm_or_si128(row,
                       _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), values), _mm_set1_epi8(13)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_add_epi8(values, _mm_shuffle_epi8(offsets, row)));
    out += 16;
    done += 12;
  }
  return done;
}

Base64Path Base64FastestPath() {
  static const Base64Path fastest =
      __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw")
          ? Base64Path::kAvx512Vbmi
      : __builtin_cpu_supports("avx2")  ? Base64Path::kAvx2
      : __builtin_cpu_supports("ssse3") ? Base64Path::kSsse3
                                        : Base64Path::kTable;
  return fastest;
}

size_t EncodeBase64Blocks(Base64Path path, const uint8_t* data, size_t length, char* out) {
  switch (path) {
    case Base64Path::kAvx512Vbmi:
      return EncodeBase64Avx512(data, length, out);
    case Base64Path::kAvx2:
      return EncodeBase64Avx2(data, length, out);
    case Base64Path::kSsse3:
      return EncodeBase64Ssse3(data, length, out);
    default:
      return 0;
  }
}

Base64BlocksDecoded DecodeBase64Blocks(Base64Path path, const uint8_t* text, size_t limit,
                                       uint8_t* out) {
  switch (path) {
    case Base64Path::kAvx512Vbmi:
    case Base64Path::kAvx2:
      return DecodeBase64Avx2(text, limit, out);
    case Base64Path::kSsse3:
      return DecodeBase64Ssse3(text, limit, out);
    default:
      return {0, 0};
  }
}

size_t Base64TextLength(Base64Path path, const char* text) {
  switch (path) {
    case Base64Path::kAvx512Vbmi:
    case Base64Path::kAvx2:
      return TextLengthAvx2(text);
    case Base64Path::kSsse3:
      return TextLengthSse2(text);
    default:
      return std::strlen(text);
  }
}

#else

Base64Path Base64FastestPath() { return Base64Path::kTable; }
size_t EncodeBase64Blocks(Base64Path, const uint8_t*, size_t, char*) { return 0; }
Base64BlocksDecoded DecodeBase64Blocks(Base64Path, const uint8_t*, size_t, uint8_t*) {
  return {0, 0};
}
size_t Base64TextLength(Base64Path, const char* text) { return std::strlen(text); }

#endif

bool Base64PathAvailable(Base64Path path) {
  return static_cast<int>(path) <= static_cast<int>(Base64FastestPath());
}

}  // namespace prisk
