// The length of a URL decode before it runs: the tokens counted from the places of the "%"
// signs, sixteen characters at a time where SSE2 is there.
#include <algorithm>
#include <array>
#include <cstring>

#include "encoding/url_codec.h"

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace prisk {
namespace {

// Tokens from `i` one at a time: a "%" with two characters after it takes three characters,
// one with fewer ends the text, anything else takes one.
size_t CountTokens(const uint8_t* t, size_t n, size_t i, size_t tokens) {
  while (i < n) {
    if (t[i] == '%') {
      if (n - i < 3) break;
      i += 3;
    } else {
      ++i;
    }
    ++tokens;
  }
  return tokens;
}

#if defined(__i386__) || defined(__x86_64__)

// Bits set in each byte value: a table, as the builtin popcount is a library call on targets
// without the POPCNT instruction.
constexpr std::array<uint8_t, 256> MakeBitCounts() {
  std::array<uint8_t, 256> t{};
  for (unsigned v = 0; v < 256; ++v) t[v] = static_cast<uint8_t>((v & 1) + t[v >> 1]);
  return t;
}
constexpr auto kBitCounts = MakeBitCounts();

// One block of sixteen characters from the token start `i`, escapes that reach into the next
// block included.
__attribute__((target("sse2"))) inline void CountBlock(const uint8_t* t, size_t& i,
                                                       size_t& tokens) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
  const unsigned percent =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('%'))));
  // A "%" among the two digits of an escape is one of its digits, not an escape.
  unsigned starts = percent;
  if ((percent & (percent << 1 | percent << 2)) != 0) {
    starts = 0;
    for (unsigned rest = percent; rest != 0;) {
      const unsigned bit = rest & (0u - rest);
      starts |= bit;
      rest &= ~(bit * 7);
    }
  }
  const size_t escapes = kBitCounts[starts & 0xFF] + kBitCounts[starts >> 8];
  const size_t spill = ((starts >> 14) & 1) + ((starts >> 15) & 1) * 2;
  tokens += 16 + spill - 2 * escapes;
  i += 16 + spill;
}

__attribute__((target("sse2"))) size_t CountSse2(const uint8_t* t, size_t n) {
  size_t i = 0, tokens = 0;
  // Stretches of up to 255 blocks from a token start, while eighteen characters give every
  // escape in a block its two. Where no "%" has another "%" among the two characters after it,
  // every "%" starts an escape and the stretch is counted by byte counters alone; any other
  // stretch goes block by block.
  while (i + 18 <= n) {
    const size_t blocks = std::min<size_t>(255, (n - 2 - i) / 16);
    const size_t end = i + blocks * 16;
    __m128i counters = _mm_setzero_si128();
    __m128i close = _mm_setzero_si128();
    const __m128i sign = _mm_set1_epi8('%');
    for (size_t j = i; j < end; j += 16) {
      const __m128i a =
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + j)), sign);
      const __m128i b =
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + j + 1)), sign);
      const __m128i c =
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + j + 2)), sign);
      close = _mm_or_si128(close, _mm_and_si128(a, _mm_or_si128(b, c)));
      counters = _mm_sub_epi8(counters, a);
    }
    if (_mm_movemask_epi8(close) == 0) {
      const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
      const size_t escapes = static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                             static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
      // An escape in the last two places takes characters behind the stretch.
      const size_t spill = t[end - 1] == '%' ? 2 : (t[end - 2] == '%' ? 1 : 0);
      tokens += blocks * 16 + spill - 2 * escapes;
      i = end + spill;
      continue;
    }
    while (i < end && i + 18 <= n) CountBlock(t, i, tokens);
  }
  return CountTokens(t, n, i, tokens);
}

#endif

}  // namespace

size_t UrlDecodedLength(const char* text, size_t count) {
  const auto* t = reinterpret_cast<const uint8_t*>(text);
#if defined(__i386__) || defined(__x86_64__)
  static const bool sse2 = __builtin_cpu_supports("sse2");
  if (sse2) return CountSse2(t, count);
#endif
  return CountTokens(t, count, 0, 0);
}

}  // namespace prisk
