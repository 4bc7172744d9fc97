// The AVX-512 VBMI Base64 encoder: 48 bytes into 64 characters by two byte permutes and one
// multishift, three instructions where the AVX2 step takes a dozen. Built for every processor
// and only called where __builtin_cpu_supports finds AVX-512 VBMI and BW; no 512-bit value
// crosses a function boundary, so the 32-bit build's 16-byte stack alignment never meets one.
#include "encoding/base64_blocks.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

namespace prisk {
namespace {

// Inputs from this size on are written with streaming stores, as the AVX2 loop does.
constexpr size_t kStreamFrom = size_t{1} << 20;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each 32-bit lane gets the bytes of one group in the order b1 b0 b2 b1, the order the SSSE3 and
// AVX2 steps use: the four six-bit values then start at bits 10, 4, 22 and 16 of the lane.
constexpr uint8_t MakeSpread(int i) {
  const int group = i / 4, place = i % 4;
  return static_cast<uint8_t>(3 * group + (place == 0 || place == 3 ? 1 : place == 1 ? 0 : 2));
}
alignas(64) constexpr uint8_t kSpread[64] = {
#define PRISK_SPREAD4(g) \
  MakeSpread(4 * (g)), MakeSpread(4 * (g) + 1), MakeSpread(4 * (g) + 2), MakeSpread(4 * (g) + 3)
    PRISK_SPREAD4(0),  PRISK_SPREAD4(1),  PRISK_SPREAD4(2),  PRISK_SPREAD4(3),
    PRISK_SPREAD4(4),  PRISK_SPREAD4(5),  PRISK_SPREAD4(6),  PRISK_SPREAD4(7),
    PRISK_SPREAD4(8),  PRISK_SPREAD4(9),  PRISK_SPREAD4(10), PRISK_SPREAD4(11),
    PRISK_SPREAD4(12), PRISK_SPREAD4(13), PRISK_SPREAD4(14), PRISK_SPREAD4(15),
#undef PRISK_SPREAD4
};

#define PRISK_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline

// 64 characters of the 48 bytes at `data` (64 bytes read). The multishift moves each value's six
// bits to the bottom of a byte of its own; the permute that looks up the alphabet reads only
// those six bits of each index.
// (The zero-masked forms with every lane kept are the same instructions; GCC 12's plain forms
// start from an undefined value that its uninitialized-use warning reports.)
PRISK_AVX512 __m512i EncodeStep(const uint8_t* data, __m512i spread, __m512i alphabet) {
  constexpr __mmask64 kAll = ~__mmask64{0};
  const __m512i groups = _mm512_maskz_permutexvar_epi8(kAll, spread, _mm512_loadu_si512(data));
  const __m512i values =
      _mm512_maskz_multishift_epi64_epi8(kAll, _mm512_set1_epi64(0x3036242a1016040aLL), groups);
  return _mm512_maskz_permutexvar_epi8(kAll, values, alphabet);
}

}  // namespace

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t EncodeBase64Avx512(
    const uint8_t* data, size_t length, char* out) {
  const __m512i spread = _mm512_load_si512(kSpread);
  const __m512i alphabet = _mm512_loadu_si512(kAlphabet);
  size_t done = 0;
  // A large output goes past the caches anyway: streaming stores, which need the output on a
  // 64-byte boundary. The first steps store as usual and count only the groups that bring the
  // output there.
  if (length >= kStreamFrom) {
    while ((reinterpret_cast<uintptr_t>(out) & 63) != 0 && done + 64 <= length) {
      const size_t groups = ((64 - (reinterpret_cast<uintptr_t>(out) & 63)) & 63) / 4;
      if (groups == 0) break;  // an output not on a 4-byte boundary keeps the ordinary stores
      _mm512_storeu_si512(out, EncodeStep(data + done, spread, alphabet));
      done += groups * 3;
      out += groups * 4;
    }
    if ((reinterpret_cast<uintptr_t>(out) & 63) == 0) {
      for (; done + 64 <= length; done += 48, out += 64) {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out),
                            EncodeStep(data + done, spread, alphabet));
      }
      _mm_sfence();
    }
  }
  for (; done + 64 <= length; done += 48, out += 64) {
    _mm512_storeu_si512(out, EncodeStep(data + done, spread, alphabet));
  }
  // The last steps' reads would pass the end: the AVX2 steps read less.
  return done + EncodeBase64Avx2(data + done, length - done, out);
}

}  // namespace prisk

#endif
