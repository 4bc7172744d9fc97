// The wide parts of the URL encoder: byte classes by range comparisons, escapes built from two
// nibble lookups and three shuffles per sixteen bytes, and mixed blocks expanded eight bytes at
// a time by one shuffle order per set of escaped places.
#include "encoding/url_encode_blocks.h"

#include "encoding/url_encode_expand.h"

#if defined(__i386__) || defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace prisk {

#if defined(__i386__) || defined(__x86_64__)

namespace {

// 0xFF for every byte in [first, last]: the range moved to the bottom of the signed bytes.
__attribute__((target("sse2"))) inline __m128i InRange(__m128i x, char first, char last) {
  const __m128i moved = _mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(-128 - first)));
  return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + (last - first + 1))));
}

__attribute__((target("sse2"))) inline __m128i Alnum(__m128i x) {
  return _mm_or_si128(InRange(x, '0', '9'),
                      InRange(_mm_or_si128(x, _mm_set1_epi8(0x20)), 'a', 'z'));
}

__attribute__((target("sse2"))) size_t CountSse2(const uint8_t* bytes, size_t count, size_t& done) {
  size_t total = 0;
  size_t i = 0;
  while (i + 16 <= count) {
    // Byte counters (each 0xFF subtracts one) summed before 255 blocks can overflow them.
    __m128i counters = _mm_setzero_si128();
    for (int round = 0; round < 255 && i + 16 <= count; ++round, i += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      counters = _mm_sub_epi8(counters, Alnum(x));
    }
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    total += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
  done = i;
  return total;
}

// Sixteen characters of escapes: the digits the two shuffle orders pick, and the "%" signs.
__attribute__((target("ssse3"))) inline __m128i EscapePart(__m128i high, __m128i low,
                                                           __m128i highOrder, __m128i lowOrder,
                                                           __m128i percent) {
  return _mm_or_si128(
      _mm_or_si128(_mm_shuffle_epi8(high, highOrder), _mm_shuffle_epi8(low, lowOrder)), percent);
}

__attribute__((target("ssse3"))) size_t EscapeSsse3(const uint8_t* bytes, size_t count, bool force,
                                                    char* out) {
  const __m128i hex =
      _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  const __m128i nibble = _mm_set1_epi8(0x0F);
  // Output k of a block is "%", the high digit or the low digit of byte k / 3: the shuffles pick
  // the digits (-1 leaves a zero) and the "%" image fills the rest.
  const __m128i high0 = _mm_setr_epi8(-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1);
  const __m128i low0 = _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
  const __m128i high1 = _mm_setr_epi8(5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10);
  const __m128i low1 = _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1);
  const __m128i high2 =
      _mm_setr_epi8(-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1);
  const __m128i low2 =
      _mm_setr_epi8(10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15);
  const __m128i percent0 =
      _mm_setr_epi8('%', 0, 0, '%', 0, 0, '%', 0, 0, '%', 0, 0, '%', 0, 0, '%');
  const __m128i percent1 = _mm_setr_epi8(0, 0, '%', 0, 0, '%', 0, 0, '%', 0, 0, '%', 0, 0, '%', 0);
  const __m128i percent2 = _mm_setr_epi8(0, '%', 0, 0, '%', 0, 0, '%', 0, 0, '%', 0, 0, '%', 0, 0);
  size_t i = 0;
  for (; i + 16 <= count; i += 16, out += 48) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    if (!force && _mm_movemask_epi8(Alnum(x)) != 0) break;
    const __m128i high = _mm_shuffle_epi8(hex, _mm_and_si128(_mm_srli_epi16(x, 4), nibble));
    const __m128i low = _mm_shuffle_epi8(hex, _mm_and_si128(x, nibble));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), EscapePart(high, low, high0, low0, percent0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                     EscapePart(high, low, high1, low1, percent1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
                     EscapePart(high, low, high2, low2, percent2));
  }
  return i;
}

__attribute__((target("ssse3"))) size_t EncodeSsse3(const uint8_t* bytes, size_t count, char* out,
                                                    size_t& written) {
  const __m128i hex =
      _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  const __m128i nibble = _mm_set1_epi8(0x0F);
  char* o = out;
  size_t i = 0;
  // 48 bytes left leave at least 40 characters of room past a block's start, more than the 24 its
  // second half may store beyond the first half's eight or more.
  for (; i + 48 <= count; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i kept = Alnum(x);
    const unsigned escaped = static_cast<unsigned>(_mm_movemask_epi8(kept)) ^ 0xFFFF;
    if (escaped == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), x);
      o += 16;
      continue;
    }
    const __m128i high = _mm_shuffle_epi8(hex, _mm_and_si128(_mm_srli_epi16(x, 4), nibble));
    const __m128i low = _mm_shuffle_epi8(hex, _mm_and_si128(x, nibble));
    // Each place's first source: the byte itself where it stays, its high digit where escaped.
    const __m128i first = _mm_or_si128(_mm_and_si128(kept, x), _mm_andnot_si128(kept, high));
    o = ExpandHalf(_mm_unpacklo_epi64(first, low), escaped & 0xFF, o);
    o = ExpandHalf(_mm_unpackhi_epi64(first, low), escaped >> 8, o);
  }
  written += static_cast<size_t>(o - out);
  return i;
}

}  // namespace

bool EscapeBlocksAvailable() {
  static const bool available = __builtin_cpu_supports("ssse3");
  return available;
}

namespace {
bool Avx2() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}
}  // namespace

size_t CountAlnumBlocks(const uint8_t* bytes, size_t count, size_t& done) {
  static const bool sse2 = __builtin_cpu_supports("sse2");
  done = 0;
  if (Avx2()) return CountAlnumAvx2(bytes, count, done);
  return sse2 ? CountSse2(bytes, count, done) : 0;
}

size_t EscapeBlocks(const uint8_t* bytes, size_t count, bool force, char* out) {
  return EscapeBlocksAvailable() ? EscapeSsse3(bytes, count, force, out) : 0;
}

bool KeptBeforeZero(const char* text, size_t& length, size_t& kept) {
  static const bool popcnt = __builtin_cpu_supports("popcnt");
  if (!Avx2() || !popcnt) return false;
  kept = KeptBeforeZeroAvx2(text, length);
  return true;
}

size_t EncodeBlocksOn(bool avx2, const uint8_t* bytes, size_t count, char* out, size_t& written) {
  if (avx2) return Avx2() ? EncodeAvx2(bytes, count, out, written) : 0;
  return EscapeBlocksAvailable() ? EncodeSsse3(bytes, count, out, written) : 0;
}

size_t EncodeBlocks(const uint8_t* bytes, size_t count, char* out, size_t& written) {
  if (Avx2()) return EncodeAvx2(bytes, count, out, written);
  return EscapeBlocksAvailable() ? EncodeSsse3(bytes, count, out, written) : 0;
}

#else

bool EscapeBlocksAvailable() { return false; }
size_t CountAlnumBlocks(const uint8_t*, size_t, size_t& done) {
  done = 0;
  return 0;
}
size_t EscapeBlocks(const uint8_t*, size_t, bool, char*) { return 0; }
size_t EncodeBlocks(const uint8_t*, size_t, char*, size_t&) { return 0; }
size_t EncodeBlocksOn(bool, const uint8_t*, size_t, char*, size_t&) { return 0; }
bool KeptBeforeZero(const char*, size_t&, size_t&) { return false; }

#endif

}  // namespace prisk
