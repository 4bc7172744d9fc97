// The wide code page 936 to UTF-8 step: the character boundaries of sixteen bytes from two byte
// compares, then one table lookup and one four-byte store per character.
#include "platform/posix/codepage/cp936_to_utf8_blocks.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace prisk::cp936 {

#if defined(__SSE2__)

namespace {

inline uint32_t Lookup(const uint32_t* utf8Code, const unsigned char* p) {
  uint16_t code;
  std::memcpy(&code, p, 2);  // little-endian: the first byte low
  return utf8Code[code];
}

}  // namespace

size_t Cp936ToUtf8Blocks(const unsigned char* s, size_t length, const uint32_t* utf8Code, char* out,
                         int64_t room, int64_t& written) {
  const unsigned char* const start = s;
  const unsigned char* const end = s + length;
  char* o = out + written;
  char* const oEnd = out + room;
  const __m128i k81 = _mm_set1_epi8(static_cast<char>(0x81));
  const __m128i k7D = _mm_set1_epi8(0x7D);
  while (end - s >= 32 && oEnd - o >= kCp936ToUtf8BlockRoom) {
    // The text is read far ahead of the step: the hardware's own prefetch alone leaves the
    // first loads of a block waiting (a prefetch never faults, past the text or not).
    _mm_prefetch(reinterpret_cast<const char*>(s) + 1024, _MM_HINT_T0);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    // Bytes 81-FE (lead bytes), and zero bytes.
    const __m128i fromLead = _mm_sub_epi8(v, k81);
    const auto lead = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(fromLead, k7D), fromLead)));
    const auto zero =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
    // Pair k of the block is a character when every byte before it is a pair too: its lead
    // byte in place 2k, a byte other than zero after it.
    const unsigned pairs = lead & ~(zero >> 1) & 0x5555u;
    if (pairs == 0x5555u) {
      // Eight characters. Nearly always each gives three bytes (all of Chinese): then they are
      // stored at fixed places, no store waiting on the length of the one before.
      // Each is stored as soon as it is fetched (nothing held for the rare block that needs
      // the stores by lengths, which fetches again and stores over them).
      uint32_t all = ~0u;
      for (int i = 0; i < 8; ++i) {
        const uint32_t c = Lookup(utf8Code, s + 2 * i);
        std::memcpy(o + 3 * i, &c, 4);
        all &= c;
      }
      if ((all >> 24) == 3) {
        o += 24;
      } else {
        for (int i = 0; i < 8; ++i) {
          const uint32_t c = Lookup(utf8Code, s + 2 * i);
          std::memcpy(o, &c, 4);
          o += c >> 24;
        }
      }
      s += 16;
      continue;
    }
    // The pairs up to the first byte that starts no pair, then the ASCII bytes (not zero) from
    // there: all seven lookups and a sixteen-byte copy are made whatever the counts, and only
    // the counts move the input and the output on, so where the ASCII falls costs no branch.
    const auto k = static_cast<unsigned>(__builtin_ctz(~pairs & 0x5555u)) / 2;  // 0-7
    const unsigned notAscii = (static_cast<unsigned>(_mm_movemask_epi8(v)) | zero | 0x10000u);
    const auto ascii = static_cast<unsigned>(__builtin_ctz(notAscii >> (2 * k)));
    if ((k | ascii) == 0) {
      // 80, FF or a lead byte before a zero byte (one character each, from its entry), or a
      // zero byte, which ends the text.
      if (*s == 0) break;
      const uint32_t c = Lookup(utf8Code, s);
      std::memcpy(o, &c, 4);
      o += c >> 24;
      ++s;
      continue;
    }
    // The lengths of the pairs past the first k are masked off by arithmetic: a compare of i
    // with k becomes a branch on k, mispredicted as often as the block is taken.
    const uint32_t taken = (1u << k) - 1;
    for (unsigned i = 0; i < 7; ++i) {
      const uint32_t c = Lookup(utf8Code, s + 2 * i);
      std::memcpy(o, &c, 4);
      o += (c >> 24) & (0u - ((taken >> i) & 1u));
    }
    const __m128i rest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), rest);
    o += ascii;
    s += 2 * k + ascii;
  }
  written = o - out;
  return static_cast<size_t>(s - start);
}

#else

size_t Cp936ToUtf8Blocks(const unsigned char*, size_t, const uint32_t*, char*, int64_t, int64_t&) {
  return 0;
}

#endif

}  // namespace prisk::cp936
