// The terminator scan in front of a start position. The vector ways go bytewise up to a 64-byte
// boundary, then 64 aligned bytes a step (their bytewise minimum is zero exactly when one of
// them is), then bytewise again: an aligned step never reaches into the next page, and the step
// holding a terminator is the last one taken. Some C libraries (msvcrt) look at one byte at a
// time in memchr, twenty times slower than this.
#include "util/keyword_extract_prefix.h"

#include <cstdint>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define PRISK_ZERO_SCAN_X86 1
#endif

namespace prisk {
namespace {

constexpr size_t kStep = 64;

bool NoZeroScalar(const char* text, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (text[i] == 0) return false;
  }
  return true;
}

bool NoZeroMemchr(const char* text, size_t count) {
  return count == 0 || std::memchr(text, 0, count) == nullptr;
}

#ifdef PRISK_ZERO_SCAN_X86

// The bytes up to the first 64-byte boundary (or the count).
size_t HeadLength(const char* text, size_t count) {
  const size_t head = (kStep - (reinterpret_cast<uintptr_t>(text) & (kStep - 1))) & (kStep - 1);
  return head < count ? head : count;
}

// An aligned step may read bytes behind a terminator inside it, which a sanitizer would take
// for a read past the text's block; the step never leaves the terminator's page.
__attribute__((target("sse2"), no_sanitize_address, no_sanitize_thread)) bool NoZeroSse2(
    const char* text, size_t count) {
  size_t i = HeadLength(text, count);
  if (!NoZeroScalar(text, i)) return false;
  const __m128i zero = _mm_setzero_si128();
  for (; count - i >= kStep; i += kStep) {
    const auto* p = reinterpret_cast<const __m128i*>(text + i);
    const __m128i least = _mm_min_epu8(_mm_min_epu8(_mm_load_si128(p), _mm_load_si128(p + 1)),
                                       _mm_min_epu8(_mm_load_si128(p + 2), _mm_load_si128(p + 3)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) != 0) return false;
  }
  return NoZeroScalar(text + i, count - i);
}

__attribute__((target("avx2"), no_sanitize_address, no_sanitize_thread)) bool NoZeroAvx2(
    const char* text, size_t count) {
  size_t i = HeadLength(text, count);
  if (!NoZeroScalar(text, i)) return false;
  const __m256i zero = _mm256_setzero_si256();
  for (; count - i >= kStep; i += kStep) {
    const auto* p = reinterpret_cast<const __m256i*>(text + i);
    const __m256i least = _mm256_min_epu8(_mm256_load_si256(p), _mm256_load_si256(p + 1));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(least, zero)) != 0) return false;
  }
  return NoZeroScalar(text + i, count - i);
}

#endif

ZeroScanPath WidestPath() {
#if defined(__GLIBC__)
  return ZeroScanPath::kMemchr;
#elif defined(PRISK_ZERO_SCAN_X86)
  if (__builtin_cpu_supports("avx2")) return ZeroScanPath::kAvx2;
  if (__builtin_cpu_supports("sse2")) return ZeroScanPath::kSse2;
  return ZeroScanPath::kScalar;
#else
  return ZeroScanPath::kMemchr;
#endif
}

}  // namespace

bool ZeroScanPathAvailable(ZeroScanPath path) {
  switch (path) {
    case ZeroScanPath::kScalar:
    case ZeroScanPath::kMemchr:
      return true;
#ifdef PRISK_ZERO_SCAN_X86
    case ZeroScanPath::kSse2:
      return __builtin_cpu_supports("sse2");
    case ZeroScanPath::kAvx2:
      return __builtin_cpu_supports("avx2");
#endif
    default:
      return false;
  }
}

bool NoZeroByteInWith(ZeroScanPath path, const char* text, size_t count) {
  switch (path) {
    case ZeroScanPath::kMemchr:
      return NoZeroMemchr(text, count);
#ifdef PRISK_ZERO_SCAN_X86
    case ZeroScanPath::kSse2:
      return NoZeroSse2(text, count);
    case ZeroScanPath::kAvx2:
      return NoZeroAvx2(text, count);
#endif
    default:
      return NoZeroScalar(text, count);
  }
}

bool NoZeroByteIn(const char* text, size_t count) {
  static const ZeroScanPath widest = WidestPath();
  return NoZeroByteInWith(widest, text, count);
}

}  // namespace prisk
