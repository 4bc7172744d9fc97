// Vector measurement of NUL-ended texts: whole aligned blocks compared with zero, four blocks a
// round folded by an unsigned minimum, and the block of the NUL searched again.
#include "encoding/text_length.h"

#include <cstdint>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#endif

namespace prisk {

#if defined(__i386__) || defined(__x86_64__)

namespace {

// The loads read bytes around the text, up to the end of the NUL's block: the address and
// thread sanitizers are kept out of them.
#define PRISK_TEXT_SCAN(isa) \
  __attribute__((target(isa), always_inline, no_sanitize_address, no_sanitize_thread)) inline

// Bit i set where byte i of the aligned 16-byte block at `block` is NUL.
PRISK_TEXT_SCAN("sse2") uint32_t NulsAt16(uintptr_t block) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(
      _mm_load_si128(reinterpret_cast<const __m128i*>(block)), _mm_setzero_si128())));
}

// Bit i set where byte i of the aligned 32-byte block at `block` is NUL.
PRISK_TEXT_SCAN("avx2") uint32_t NulsAt32(uintptr_t block) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
      _mm256_load_si256(reinterpret_cast<const __m256i*>(block)), _mm256_setzero_si256())));
}

#undef PRISK_TEXT_SCAN

}  // namespace

__attribute__((target("sse2"), no_sanitize_address, no_sanitize_thread)) size_t TextLengthSse2(
    const char* text) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(text);
  uintptr_t at = start & ~uintptr_t{15};
  const __m128i zero = _mm_setzero_si128();
  // The bytes before the text are shifted out.
  const uint32_t first = NulsAt16(at) >> (start & 15);
  if (first != 0) return static_cast<size_t>(__builtin_ctz(first));
  for (at += 16; (at & 63) != 0; at += 16) {
    if (const uint32_t found = NulsAt16(at)) return at - start + __builtin_ctz(found);
  }
  for (;; at += 64) {
    const auto* p = reinterpret_cast<const __m128i*>(at);
    const __m128i least = _mm_min_epu8(_mm_min_epu8(_mm_load_si128(p), _mm_load_si128(p + 1)),
                                       _mm_min_epu8(_mm_load_si128(p + 2), _mm_load_si128(p + 3)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) != 0) break;
  }
  for (;; at += 16) {
    if (const uint32_t found = NulsAt16(at)) return at - start + __builtin_ctz(found);
  }
}

// Four aligned blocks a round, folded by an unsigned minimum: one compare finds a NUL in 128
// bytes. Aligned blocks never cross a page, so reading the bytes of a block that lie before the
// text or past its NUL cannot fault.
__attribute__((target("avx2"), no_sanitize_address, no_sanitize_thread)) size_t TextLengthAvx2(
    const char* text) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(text);
  uintptr_t at = start & ~uintptr_t{31};
  const __m256i zero = _mm256_setzero_si256();
  const uint32_t first = NulsAt32(at) >> (start & 31);
  if (first != 0) return static_cast<size_t>(__builtin_ctz(first));
  for (at += 32; (at & 127) != 0; at += 32) {
    if (const uint32_t found = NulsAt32(at)) return at - start + __builtin_ctz(found);
  }
  for (;; at += 128) {
    const auto* p = reinterpret_cast<const __m256i*>(at);
    const __m256i least =
        _mm256_min_epu8(_mm256_min_epu8(_mm256_load_si256(p), _mm256_load_si256(p + 1)),
                        _mm256_min_epu8(_mm256_load_si256(p + 2), _mm256_load_si256(p + 3)));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(least, zero)) != 0) break;
  }
  for (;; at += 32) {
    if (const uint32_t found = NulsAt32(at)) return at - start + __builtin_ctz(found);
  }
}

size_t MeasureText(const char* text) {
  static const int best = __builtin_cpu_supports("avx2") ? 2 : __builtin_cpu_supports("sse2") ? 1 : 0;
  if (best == 2) return TextLengthAvx2(text);
  if (best == 1) return TextLengthSse2(text);
  return std::strlen(text);
}

#else

size_t MeasureText(const char* text) { return std::strlen(text); }

#endif

}  // namespace prisk
