// The wide UTF-8 to code page 936 step: the block tests, and the code points of five
// three-byte characters taken out of their bytes by two byte shuffles.
#include "platform/posix/codepage/utf8_to_cp936_blocks.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace prisk::cp936 {

#if defined(__i386__) || defined(__x86_64__)

namespace {

__attribute__((target("ssse3"))) size_t BlocksSsse3(const unsigned char* s, size_t length,
                                                    const uint16_t* images, char* out,
                                                    int64_t& written) {
  // Lead byte 1110xxxx then two continuation bytes 10xxxxxx, five times; byte 15 is not looked at.
  const __m128i shape =
      _mm_setr_epi8(-16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, 0);
  const __m128i threeByte = _mm_setr_epi8(-32, -128, -128, -32, -128, -128, -32, -128, -128, -32,
                                          -128, -128, -32, -128, -128, 0);
  const __m128i leads = _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0);
  // Per 16-bit lane k: lead byte high, first continuation low; and the second continuation.
  const __m128i leadAndFirst =
      _mm_setr_epi8(1, 0, 4, 3, 7, 6, 10, 9, 13, 12, -1, -1, -1, -1, -1, -1);
  const __m128i second = _mm_setr_epi8(2, -1, 5, -1, 8, -1, 11, -1, 14, -1, -1, -1, -1, -1, -1, -1);
  const __m128i e0 = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i ed = _mm_set1_epi8(static_cast<char>(0xED));
  int64_t w = written;
  size_t done = 0;
  while (length - done >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + done));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
    if ((high & 1) == 0) {
      // ASCII up to the first byte that is not, or is zero: all sixteen stored, those taken.
      const auto zero =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
      const auto ascii = static_cast<unsigned>(__builtin_ctz(high | zero | 0x10000u));
      if (ascii == 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), v);
      w += ascii;
      done += ascii;
      continue;
    }
    const __m128i shaped = _mm_cmpeq_epi8(_mm_and_si128(v, shape), threeByte);
    const __m128i unsure =
        _mm_and_si128(leads, _mm_or_si128(_mm_cmpeq_epi8(v, e0), _mm_cmpeq_epi8(v, ed)));
    // The bytes that break the pattern; the characters wholly before the first of them convert.
    const unsigned broken = (~static_cast<unsigned>(_mm_movemask_epi8(shaped)) |
                             static_cast<unsigned>(_mm_movemask_epi8(unsure))) &
                            0x7FFFu;
    const int characters = broken == 0 ? 5 : __builtin_ctz(broken) / 3;
    if (characters == 0) break;
    const __m128i hi = _mm_shuffle_epi8(v, leadAndFirst);
    const __m128i lo = _mm_shuffle_epi8(v, second);
    const __m128i units =
        _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(hi, _mm_set1_epi16(0x0F00)), 4),
                                  _mm_slli_epi16(_mm_and_si128(hi, _mm_set1_epi16(0x003F)), 6)),
                     _mm_and_si128(lo, _mm_set1_epi16(0x003F)));
    // Two bytes stored per character; a one-byte code ("?") moves on by one.
    auto put = [&](uint16_t image) {
      std::memcpy(out + w, &image, 2);
      w += 1 + (image > 0xFF);
    };
    if (characters == 5) {
      const uint16_t i0 = images[_mm_extract_epi16(units, 0)];
      const uint16_t i1 = images[_mm_extract_epi16(units, 1)];
      const uint16_t i2 = images[_mm_extract_epi16(units, 2)];
      const uint16_t i3 = images[_mm_extract_epi16(units, 3)];
      const uint16_t i4 = images[_mm_extract_epi16(units, 4)];
      if ((i0 > 0xFF) & (i1 > 0xFF) & (i2 > 0xFF) & (i3 > 0xFF) & (i4 > 0xFF)) {
        // Five two-byte codes (the common case): ten bytes at fixed places, no store waiting
        // for the length of the code before it.
        const uint64_t four =
            uint64_t{i0} | uint64_t{i1} << 16 | uint64_t{i2} << 32 | uint64_t{i3} << 48;
        std::memcpy(out + w, &four, 8);
        std::memcpy(out + w + 8, &i4, 2);
        w += 10;
      } else {
        put(i0);
        put(i1);
        put(i2);
        put(i3);
        put(i4);
      }
      done += 15;
      continue;
    }
    alignas(16) uint16_t lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), units);
    for (int k = 0; k < characters; ++k) put(images[lanes[k]]);
    done += static_cast<size_t>(characters) * 3;
  }
  written = w;
  return done;
}

}  // namespace

size_t Utf8ToCp936Blocks(const unsigned char* s, size_t length, const uint16_t* images, char* out,
                         int64_t& written) {
  static const bool available = __builtin_cpu_supports("ssse3");
  return available ? BlocksSsse3(s, length, images, out, written) : 0;
}

#else

size_t Utf8ToCp936Blocks(const unsigned char*, size_t, const uint16_t*, char*, int64_t&) {
  return 0;
}

#endif

}  // namespace prisk::cp936
