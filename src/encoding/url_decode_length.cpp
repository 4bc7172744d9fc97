// The length of a URL decode before it runs: the tokens counted from the places of the "%"
// signs, sixteen characters at a time where SSE2 is there.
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

__attribute__((target("sse2"))) size_t CountSse2(const uint8_t* t, size_t n) {
  size_t i = 0, tokens = 0;
  // Each block starts at a token; eighteen characters give every escape in it its two.
  while (i + 18 <= n) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    unsigned percent =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('%'))));
    if (percent == 0) {
      tokens += 16;
      i += 16;
      continue;
    }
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
