// Percent-encoding and decoding: table-driven, one pass, output sized by the caller.
#include "encoding/url_codec.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#include <tmmintrin.h>  // declares the SSSE3 shuffle builtin used below
#endif

#include "encoding/hex_reader.h"  // HexDigitValue: the digits StrToIntExA reads after "0x"
#include "encoding/text_length.h"
#include "encoding/url_encode_blocks.h"

namespace prisk {
namespace {

constexpr bool IsAsciiAlnum(unsigned b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// What the encoder writes for each byte, as a store image: the bytes in memory order in the low
// 24 bits and their number in the top 8. `kForced` escapes letters and digits too.
constexpr std::array<uint32_t, 256> MakeImages(bool kForced) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::array<uint32_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    if (!kForced && IsAsciiAlnum(b)) {
      t[b] = (1u << 24) | b;
    } else {
      t[b] = (3u << 24) | '%' | (static_cast<uint32_t>(kHex[b >> 4]) << 8) |
             (static_cast<uint32_t>(kHex[b & 15]) << 16);
    }
  }
  return t;
}
constexpr auto kImages = MakeImages(false);
constexpr auto kForcedImages = MakeImages(true);

// The value of every byte as a hexadecimal digit, or -1.
constexpr std::array<int8_t, 256> MakeHexValues() {
  std::array<int8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) t[b] = static_cast<int8_t>(HexDigitValue(b));
  return t;
}
constexpr auto kHexValues = MakeHexValues();

// Bytes the encoder's table loop takes after the wide path stopped, before it tries again.
constexpr size_t kTableRun = 64;

}  // namespace

size_t UrlEncodedLength(const uint8_t* bytes, size_t count, bool force) {
  if (force) return count * 3;
  size_t done = 0;
  size_t kept = CountAlnumBlocks(bytes, count, done);
  for (size_t i = done; i < count; ++i) kept += IsAsciiAlnum(bytes[i]) ? 1 : 0;
  return count * 3 - kept * 2;
}

size_t UrlEncodedTextLength(const char* text, size_t& length) {
  size_t kept = 0;
  if (KeptBeforeZero(text, length, kept)) return length * 3 - kept * 2;
  length = MeasureText(text);
  return UrlEncodedLength(reinterpret_cast<const uint8_t*>(text), length, false);
}

size_t UrlEncodeBytes(const uint8_t* bytes, size_t count, bool force, char* out) {
  const uint32_t* images = force ? kForcedImages.data() : kImages.data();
  const bool wide = EscapeBlocksAvailable();
  char* o = out;
  size_t i = 0;
  if (wide && !force) {
    // Every block of any mix in the vector registers; the table loop below takes the last 47
    // bytes or fewer, where the blocks' stores past their own characters would leave the output.
    size_t written = 0;
    i = EncodeBlocks(bytes, count, o, written);
    o += written;
  }
  // Each image is stored as a whole word: while three more bytes follow, their characters lie
  // within the output beyond the word.
  const size_t stored = count > 3 ? count - 3 : 0;
  while (i < stored) {
    if (wide) {
      const size_t escaped = EscapeBlocks(bytes + i, count - i, force, o);
      i += escaped;
      o += escaped * 3;
    }
    // Past the block that stopped the wide path (or all of it without one).
    const size_t end = wide ? std::min(stored, i + kTableRun) : stored;
    // Four bytes a round: their four places follow from the lengths alone, so the stores do
    // not wait on one another, and the output moves once a round.
    for (; i + 4 <= end; i += 4) {
      const uint32_t a = images[bytes[i]], b = images[bytes[i + 1]], c = images[bytes[i + 2]],
                     d = images[bytes[i + 3]];
      const size_t la = a >> 24, lb = b >> 24, lc = c >> 24;
      std::memcpy(o, &a, 4);
      std::memcpy(o + la, &b, 4);
      std::memcpy(o + la + lb, &c, 4);
      std::memcpy(o + la + lb + lc, &d, 4);
      o += la + lb + lc + (d >> 24);
    }
    for (; i < end; ++i) {
      uint32_t image = images[bytes[i]];
      std::memcpy(o, &image, 4);  // little-endian: the escape's characters in order
      o += image >> 24;
    }
  }
  for (; i < count; ++i) {
    uint32_t image = images[bytes[i]];
    std::memcpy(o, &image, image >> 24);
    o += image >> 24;
  }
  return static_cast<size_t>(o - out);
}

namespace {

// Decodes tokens one at a time from `i` while fewer than `stop` characters are consumed and two
// more characters follow each token start. Returns false when a decoded zero byte ended the
// text. Each step selects its byte and its length without branching on the data: escapes come
// at random places, and branches on them mispredict.
inline bool DecodeTokens(const uint8_t* t, size_t n, size_t stop, size_t& i, char*& o,
                         int32_t& last) {
  size_t at = i;
  char* w = o;
  int32_t held = last;
  bool going = true;
  while (at < stop && at + 2 < n) {
    uint32_t c = t[at];
    int high = kHexValues[t[at + 1]];
    int low = kHexValues[t[at + 2]];
    bool percent = c == '%';
    bool plus = c == '+';
    int32_t escaped = high < 0 ? held : (low < 0 ? high : high * 16 + low);
    int32_t value = percent ? escaped : (plus ? 32 : static_cast<int32_t>(c));
    held = (percent || plus) ? value : held;
    char byte = static_cast<char>(value & 0xFF);
    if (byte == 0) {
      going = false;
      break;
    }
    *w++ = byte;
    at += percent ? 3 : 1;
  }
  i = at;
  o = w;
  last = held;
  return going;
}

#if defined(__i386__) || defined(__x86_64__)
#define PRISK_URL_DECODE_SSE2 1

typedef char ByteVector __attribute__((vector_size(16)));

// For each set of kept positions among eight, the positions in order (the rest repeat 0): the
// bytes a block of escapes and plain characters leaves once the two digits of every escape are
// dropped.
// `count` is how many bytes each mask keeps: a table, as the builtin popcount becomes a library
// call on targets without the POPCNT instruction.
struct KeepOrder {
  uint8_t index[256][8];
  uint8_t count[256];
};
constexpr KeepOrder MakeKeepOrder() {
  KeepOrder k{};
  for (unsigned m = 0; m < 256; ++m) {
    unsigned n = 0;
    for (unsigned p = 0; p < 8; ++p)
      if (m & (1u << p)) k.index[m][n++] = static_cast<uint8_t>(p);
    k.count[m] = static_cast<uint8_t>(n);
  }
  return k;
}
constexpr KeepOrder kKeepOrder = MakeKeepOrder();

// Blocks decoded after a failed try for a run of sixteen escapes before the next try.
constexpr unsigned kRunRetryBlocks = 256;

// Hexadecimal digit values of sixteen bytes, and the mask of those that are digits. Bytes above
// 0x7F are negative as signed bytes and fall outside both ranges.
__attribute__((target("sse2"))) inline __m128i HexDigits(__m128i x, __m128i& valid) {
  const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('0' - 1)),
                                      _mm_cmplt_epi8(x, _mm_set1_epi8('9' + 1)));
  const __m128i lower = _mm_or_si128(x, _mm_set1_epi8(0x20));
  const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                       _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
  valid = _mm_or_si128(digit, letter);
  return _mm_or_si128(_mm_and_si128(digit, _mm_sub_epi8(x, _mm_set1_epi8('0'))),
                      _mm_and_si128(letter, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
}

// Sixteen escapes at a time while the next 48 characters are "%" and two hexadecimal digits
// sixteen times over and none decodes to 0: the "%" signs checked at their places in three
// loads, the digit values gathered into sixteen high and sixteen low nibbles by shuffles (the
// builtin, as in DecodeBlocks: only the SSSE3 instance reaches this). Escapes of GBK or UTF-8
// text come this way.
__attribute__((target("sse2"), always_inline)) inline void DecodeEscapeRuns(const uint8_t* t,
                                                                            size_t n, size_t& at,
                                                                            char*& out,
                                                                            int32_t& last) {
  // Places of the "%" signs in each sixteen characters of a run; every other place is a digit.
  constexpr unsigned kPercent[3] = {0x9249, 0x4924, 0x2492};
  // Where escape k's high and low digits sit in the three loads (-1: in another load).
  const __m128i orders[6] = {
      _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
      _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1),
      _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14),
      _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
      _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1),
      _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15)};
  // A macro, not a helper: a function returning a vector outside an SSE build (i686) changes
  // the calling convention, and this body is only ever inlined.
#define PRISK_PICK(values, order) \
  reinterpret_cast<__m128i>(__builtin_ia32_pshufb128(reinterpret_cast<ByteVector>(values), \
                                                     reinterpret_cast<ByteVector>(order)))
  size_t i = at;
  char* o = out;
  while (i + 48 <= n) {
    __m128i values[3];
    unsigned mismatch = 0;
    for (int k = 0; k < 3; ++k) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 16 * k));
      __m128i valid;
      values[k] = HexDigits(x, valid);
      const unsigned percent =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('%'))));
      // "%" is no digit, so the two masks cover the load exactly when the run is whole.
      mismatch |= (percent ^ kPercent[k]) |
                  (static_cast<unsigned>(_mm_movemask_epi8(valid)) ^ (~kPercent[k] & 0xFFFF));
    }
    if (mismatch != 0) break;
    const __m128i high = _mm_or_si128(
        _mm_or_si128(PRISK_PICK(values[0], orders[0]), PRISK_PICK(values[1], orders[1])),
        PRISK_PICK(values[2], orders[2]));
    const __m128i low = _mm_or_si128(
        _mm_or_si128(PRISK_PICK(values[0], orders[3]), PRISK_PICK(values[1], orders[4])),
        PRISK_PICK(values[2], orders[5]));
    const __m128i bytes = _mm_or_si128(_mm_slli_epi16(high, 4), low);  // digits are below 16
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), bytes);
    last = static_cast<uint8_t>(o[15]);
    o += 16;
    i += 48;
  }
  at = i;
  out = o;
}
#undef PRISK_PICK

// Sixteen characters at a time while eighteen remain (every escape in the block then has its
// two characters). A block whose escapes all start with a digit, never sit within two
// characters of each other and decode to no zero byte is decoded in the vector registers;
// any other block goes through DecodeTokens, which knows the held value and where the text ends.
// With kShuffle the kept bytes are gathered by one byte shuffle (SSSE3); without it, by byte
// moves. Both store eight bytes per half block and count the kept ones.
template <bool kShuffle>
__attribute__((target("sse2"), always_inline)) inline size_t DecodeBlocks(const uint8_t* t,
                                                                          size_t n, char* out) {
  int32_t last = 0;
  char* o = out;
  size_t i = 0;
  alignas(16) uint8_t values[16];
  // Whether the last block was mostly escapes: then text that is all escapes may follow. Where
  // a try finds no whole run (escapes mixed with plain text), the next blocks skip the tries.
  bool dense = false;
  unsigned skip = 0;
  while (i + 18 <= n) {
    if constexpr (kShuffle) {
      if (skip > 0) {
        --skip;
      } else if (dense && t[i] == '%') {
        const size_t start = i;
        DecodeEscapeRuns(t, n, i, o, last);
        if (i == start) skip = kRunRetryBlocks;
        if (i + 18 > n) break;
      }
    }
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    const unsigned percent =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8('%'))));
    const __m128i plus_bytes = _mm_cmpeq_epi8(a, _mm_set1_epi8('+'));
    const unsigned plus = static_cast<unsigned>(_mm_movemask_epi8(plus_bytes));
    const __m128i plain = _mm_or_si128(_mm_andnot_si128(plus_bytes, a),
                                       _mm_and_si128(plus_bytes, _mm_set1_epi8(' ')));
    if (percent == 0) {
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())) != 0) {
        if (!DecodeTokens(t, n, i + 16, i, o, last)) return static_cast<size_t>(o - out);
        continue;
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), plain);
      o += 16;
      i += 16;
      if (plus != 0) last = ' ';
      continue;
    }
    __m128i high_valid, low_valid;
    const __m128i high =
        HexDigits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 1)), high_valid);
    const __m128i low =
        HexDigits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 2)), low_valid);
    const __m128i pair = _mm_or_si128(_mm_slli_epi16(high, 4), low);  // digits are below 16
    const __m128i escaped =
        _mm_or_si128(_mm_and_si128(low_valid, pair), _mm_andnot_si128(low_valid, high));
    const __m128i percent_bytes = _mm_cmpeq_epi8(a, _mm_set1_epi8('%'));
    const __m128i v =
        _mm_or_si128(_mm_and_si128(percent_bytes, escaped), _mm_andnot_si128(percent_bytes, plain));
    const unsigned covered = (percent << 1) | (percent << 2);
    const unsigned starts = ~covered & 0xFFFFu;
    const unsigned no_digit = percent & ~static_cast<unsigned>(_mm_movemask_epi8(high_valid));
    const unsigned zero =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) & starts;
    if ((percent & covered) != 0 || no_digit != 0 || zero != 0) {
      if (!DecodeTokens(t, n, i + 16, i, o, last)) return static_cast<size_t>(o - out);
      continue;
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(values), v);
    const unsigned special = (percent | plus) & starts;
    if (special != 0) last = values[31 - __builtin_clz(special)];
    // The output never runs ahead of the input, so the bytes stored past the kept ones stay
    // inside the caller's `count` bytes.
    const uint8_t* lo = kKeepOrder.index[starts & 0xFF];
    const uint8_t* hi = kKeepOrder.index[starts >> 8];
    const int lo_kept = kKeepOrder.count[starts & 0xFF];
    if constexpr (kShuffle) {
      const __m128i order =
          _mm_add_epi8(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lo)),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(hi))),
                       _mm_set_epi8(8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0));
      // The builtin rather than its intrinsic: this body is compiled for SSE2 and only its
      // SSSE3 instance, inlined into an SSSE3 function, reaches the shuffle.
      const __m128i kept = reinterpret_cast<__m128i>(__builtin_ia32_pshufb128(
          reinterpret_cast<ByteVector>(v), reinterpret_cast<ByteVector>(order)));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o), kept);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o + lo_kept), _mm_srli_si128(kept, 8));
    } else {
      for (int k = 0; k < 8; ++k) o[k] = static_cast<char>(values[lo[k]]);
      for (int k = 0; k < 8; ++k) o[lo_kept + k] = static_cast<char>(values[8 + hi[k]]);
    }
    const int kept = lo_kept + kKeepOrder.count[starts >> 8];
    dense = kept <= 7;
    o += kept;
    // An escape in the last two places takes characters of the next block.
    i += 16 + ((percent >> 14) & 1) + ((percent >> 15) & 1) * 2;
  }
  if (!DecodeTokens(t, n, n, i, o, last)) return static_cast<size_t>(o - out);
  for (; i < n; ++i) {
    char c = static_cast<char>(t[i]);
    if (c == '%' || c == 0) break;
    *o++ = c == '+' ? ' ' : c;
  }
  return static_cast<size_t>(o - out);
}

__attribute__((target("sse2"))) size_t DecodeSse2(const uint8_t* t, size_t n, char* out) {
  return DecodeBlocks<false>(t, n, out);
}

__attribute__((target("ssse3"))) size_t DecodeSsse3(const uint8_t* t, size_t n, char* out) {
  return DecodeBlocks<true>(t, n, out);
}
#endif

size_t DecodeScalar(const uint8_t* t, size_t n, char* out) {
  // The last decoded value: a parse that finds no digit leaves it as it was, as ReadHexAfter0x
  // and StrToIntExA do.
  int32_t last = 0;
  char* o = out;
  size_t i = 0;
  if (!DecodeTokens(t, n, n, i, o, last)) return static_cast<size_t>(o - out);
  // The last two characters: an escape that starts here has fewer than two characters after
  // it, which ends the text.
  for (; i < n; ++i) {
    char c = static_cast<char>(t[i]);
    if (c == '%' || c == 0) break;
    *o++ = c == '+' ? ' ' : c;
  }
  return static_cast<size_t>(o - out);
}

UrlDecodePath BestPath() {
#ifdef PRISK_URL_DECODE_SSE2
  if (__builtin_cpu_supports("ssse3")) return UrlDecodePath::kSsse3;
  if (__builtin_cpu_supports("sse2")) return UrlDecodePath::kSse2;
#endif
  return UrlDecodePath::kScalar;
}

}  // namespace

bool UrlDecodePathAvailable(UrlDecodePath path) {
  switch (path) {
    case UrlDecodePath::kScalar:
      return true;
#ifdef PRISK_URL_DECODE_SSE2
    case UrlDecodePath::kSse2:
      return __builtin_cpu_supports("sse2");
    case UrlDecodePath::kSsse3:
      return __builtin_cpu_supports("ssse3");
#endif
    default:
      return false;
  }
}

size_t UrlDecodeBytesWith(UrlDecodePath path, const char* text, size_t n, char* out) {
  const auto* t = reinterpret_cast<const uint8_t*>(text);
  switch (path) {
#ifdef PRISK_URL_DECODE_SSE2
    case UrlDecodePath::kSse2:
      return DecodeSse2(t, n, out);
    case UrlDecodePath::kSsse3:
      return DecodeSsse3(t, n, out);
#endif
    default:
      return DecodeScalar(t, n, out);
  }
}

size_t UrlDecodeBytes(const char* text, size_t n, char* out) {
  static const UrlDecodePath best = BestPath();
  return UrlDecodeBytesWith(best, text, n, out);
}

}  // namespace prisk
