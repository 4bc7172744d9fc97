// The AVX2 URL encoding loops: the kept-byte count and the mixed-block encoder on thirty-two bytes
// at once, the expansion of each eight bytes as in the SSSE3 loop (three-operand forms). Built
// for processors without AVX2 too and only called where __builtin_cpu_supports finds it; no
// 256-bit value crosses a function boundary that is not inlined, so the 32-bit build's 16-byte
// stack alignment never meets one.
#include "encoding/url_encode_expand.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

#define PRISK_AVX2 __attribute__((target("avx2"), always_inline)) inline

namespace prisk {
namespace {

// 0xFF for every byte in [first, last]: the range moved to the bottom of the signed bytes.
PRISK_AVX2 __m256i InRange(__m256i x, char first, char last) {
  const __m256i moved = _mm256_add_epi8(x, _mm256_set1_epi8(static_cast<char>(-128 - first)));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + (last - first + 1))), moved);
}

PRISK_AVX2 __m256i Alnum(__m256i x) {
  return _mm256_or_si256(InRange(x, '0', '9'),
                         InRange(_mm256_or_si256(x, _mm256_set1_epi8(0x20)), 'a', 'z'));
}

PRISK_AVX2 __m256i Both(__m128i table) { return _mm256_broadcastsi128_si256(table); }

// Sixteen characters of escapes in each lane: the digits two shuffle orders pick, and "%" signs.
PRISK_AVX2 __m256i Part(__m256i high, __m256i low, __m128i highOrder, __m128i lowOrder,
                        __m128i percent) {
  return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(high, Both(highOrder)),
                                         _mm256_shuffle_epi8(low, Both(lowOrder))),
                         Both(percent));
}

}  // namespace

__attribute__((target("avx2"))) size_t CountAlnumAvx2(const uint8_t* bytes, size_t count,
                                                      size_t& done) {
  size_t total = 0;
  size_t i = 0;
  while (i + 32 <= count) {
    // Byte counters (each 0xFF subtracts one) summed before 255 blocks can overflow them.
    __m256i counters = _mm256_setzero_si256();
    for (int round = 0; round < 255 && i + 32 <= count; ++round, i += 32) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
      counters = _mm256_sub_epi8(counters, Alnum(x));
    }
    const __m256i sums = _mm256_sad_epu8(counters, _mm256_setzero_si256());
    const __m128i both =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    total += static_cast<size_t>(_mm_cvtsi128_si32(both)) +
             static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(both, 8)));
  }
  done = i;
  return total;
}

// Aligned loads, as strlen's: a block never reaches into the page after the one holding the
// zero byte, though it reads bytes around the text (so the address and thread
// sanitizers are kept out).
__attribute__((target("avx2,popcnt"), no_sanitize_address, no_sanitize_thread)) size_t
KeptBeforeZeroAvx2(const char* text, size_t& length) {
  const uintptr_t skew = reinterpret_cast<uintptr_t>(text) & 31;
  const char* p = text - skew;
  unsigned valid = ~0u << skew;
  size_t kept = 0;
  for (;; p += 32, valid = ~0u) {
    const __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
    const unsigned zero =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_setzero_si256()))) &
        valid;
    const unsigned alnum = static_cast<unsigned>(_mm256_movemask_epi8(Alnum(x))) & valid;
    if (zero != 0) {
      const unsigned end = static_cast<unsigned>(__builtin_ctz(zero));
      kept += static_cast<size_t>(__builtin_popcount(alnum & ((1u << end) - 1)));
      length = static_cast<size_t>(p + end - text);
      return kept;
    }
    kept += static_cast<size_t>(__builtin_popcount(alnum));
  }
}

__attribute__((target("avx2"))) size_t EncodeAvx2(const uint8_t* bytes, size_t count, char* out,
                                                  size_t& written) {
  const __m256i hex = _mm256_broadcastsi128_si256(_mm_setr_epi8(
      '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  char* o = out;
  size_t i = 0;
  // 48 bytes left leave at least 24 characters of room where the block's last eight bytes
  // start, all the expansion of eight bytes stores.
  // Blocks of kept bytes only take the same steps (their orders copy the bytes): in text with
  // an escape every few dozen bytes, a branch for them mispredicts more than it saves. Blocks
  // of escapes only come in runs (GBK and UTF-8 text), where their branch is foreseen.
  for (; i + 48 <= count; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
    const __m256i kept = Alnum(x);
    const unsigned escaped = ~static_cast<unsigned>(_mm256_movemask_epi8(kept));
    const __m256i high =
        _mm256_shuffle_epi8(hex, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
    const __m256i low = _mm256_shuffle_epi8(hex, _mm256_and_si256(x, nibble));
    if (escaped == ~0u) {
      // All escaped (GBK or UTF-8 text): the 48 characters of each lane are "%", high digit,
      // low digit sixteen times over, picked in three parts by fixed orders.
      const __m256i part0 =
          Part(high, low, _mm_setr_epi8(-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1),
               _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1),
               _mm_setr_epi8('%', 0, 0, '%', 0, 0, '%', 0, 0, '%', 0, 0, '%', 0, 0, '%'));
      const __m256i part1 =
          Part(high, low, _mm_setr_epi8(5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10),
               _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1),
               _mm_setr_epi8(0, 0, '%', 0, 0, '%', 0, 0, '%', 0, 0, '%', 0, 0, '%', 0));
      const __m256i part2 = Part(
          high, low, _mm_setr_epi8(-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1),
          _mm_setr_epi8(10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15),
          _mm_setr_epi8(0, '%', 0, 0, '%', 0, 0, '%', 0, 0, '%', 0, 0, '%', 0, 0));
      // Lane 0's 48 characters, then lane 1's.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                          _mm256_permute2x128_si256(part0, part1, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32),
                          _mm256_permute2x128_si256(part2, part0, 0x30));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 64),
                          _mm256_permute2x128_si256(part1, part2, 0x31));
      o += 96;
      continue;
    }
    // Each place's first source: the byte itself where it stays, its high digit where escaped.
    const __m256i first = _mm256_blendv_epi8(high, x, kept);
    // Per lane: bytes 0..7 of the lane with their low digits, and bytes 8..15 with theirs.
    const __m256i front = _mm256_unpacklo_epi64(first, low);
    const __m256i back = _mm256_unpackhi_epi64(first, low);
    o = ExpandHalf(_mm256_castsi256_si128(front), escaped & 0xFF, o);
    o = ExpandHalf(_mm256_castsi256_si128(back), (escaped >> 8) & 0xFF, o);
    o = ExpandHalf(_mm256_extracti128_si256(front, 1), (escaped >> 16) & 0xFF, o);
    o = ExpandHalf(_mm256_extracti128_si256(back, 1), escaped >> 24, o);
  }
  written += static_cast<size_t>(o - out);
  return i;
}

}  // namespace prisk

#endif
