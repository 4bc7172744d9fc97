// The expansion of eight bytes into their URL-encoded characters by one shuffle order per set of
// escaped places, shared by the SSSE3 and AVX2 encoding loops (inlined into each).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <tmmintrin.h>

namespace prisk {

// For each set of escaped places among eight bytes, the order that expands them: output k takes
// byte `order[k]` of the half's sources (its kept bytes or high digits in 0..7, its low digits in
// 8..15), or is a "%" where the order holds kPercentPlace. A shuffle gives zero for that place
// (its top bit is set), and the saturating subtraction of 0x80 turns the place itself into "%".
inline constexpr uint8_t kPercentPlace = 0x80 | '%';
struct ExpandOrder {
  alignas(16) uint8_t order[256][32];
  uint8_t length[256];
};
constexpr ExpandOrder MakeExpandOrder() {
  ExpandOrder e{};
  for (unsigned m = 0; m < 256; ++m) {
    unsigned k = 0;
    for (unsigned j = 0; j < 8; ++j) {
      if (m & (1u << j)) {
        e.order[m][k++] = kPercentPlace;
        e.order[m][k++] = static_cast<uint8_t>(j);
        e.order[m][k++] = static_cast<uint8_t>(8 + j);
      } else {
        e.order[m][k++] = static_cast<uint8_t>(j);
      }
    }
    e.length[m] = static_cast<uint8_t>(k);
    for (; k < 32; ++k) e.order[m][k] = 0x80;
  }
  return e;
}
inline constexpr ExpandOrder kExpandOrder = MakeExpandOrder();

// Eight bytes' characters from their sources and escaped places: at most 24, stored as 16 and 8.
__attribute__((target("ssse3"), always_inline)) inline char* ExpandHalf(__m128i sources,
                                                                        unsigned escaped,
                                                                        char* out) {
  const __m128i* order = reinterpret_cast<const __m128i*>(kExpandOrder.order[escaped]);
  const __m128i percent = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i first = _mm_load_si128(order);
  const __m128i second = _mm_load_si128(order + 1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_or_si128(_mm_shuffle_epi8(sources, first), _mm_subs_epu8(first, percent)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16),
                   _mm_or_si128(_mm_shuffle_epi8(sources, second), _mm_subs_epu8(second, percent)));
  return out + kExpandOrder.length[escaped];
}

// The AVX2 loops (url_encode_avx2.cpp), called only where the processor has AVX2: the count of
// kept bytes and the encoding of mixed blocks, as CountAlnumBlocks and EncodeBlocks describe.
size_t CountAlnumAvx2(const uint8_t* bytes, size_t count, size_t& done);
size_t EncodeAvx2(const uint8_t* bytes, size_t count, char* out, size_t& written);
// The length of a text up to its zero byte and the ASCII letters and digits before it.
size_t KeptBeforeZeroAvx2(const char* text, size_t& length);

}  // namespace prisk

#endif
