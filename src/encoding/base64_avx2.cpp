// The AVX2 Base64 loops: the SSSE3 steps on thirty-two characters (two 128-bit lanes) at once,
// two blocks a round while the text stays clean. Built for processors without AVX2 too and only
// called where __builtin_cpu_supports finds it; no 256-bit value crosses a function boundary
// that is not inlined, so the 32-bit build's 16-byte stack alignment never meets one.
#include "encoding/base64_blocks.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>

#define PRISK_AVX2 __attribute__((target("avx2"), always_inline)) inline

namespace prisk {
namespace {

// Inputs from this size on are written with streaming stores.
constexpr size_t kStreamFrom = size_t{1} << 20;

// Both lanes hold the same sixteen-entry table.
PRISK_AVX2 __m256i Both(__m128i table) { return _mm256_broadcastsi128_si256(table); }

struct DecodeTables {
  __m256i lowClass, highClass, offsets, mask2F, order;
};

// Bit i set where character i is not in the alphabet (see the SSSE3 loop for the classes).
PRISK_AVX2 unsigned Stops(const DecodeTables& t, __m256i chars, __m256i& high) {
  high = _mm256_and_si256(_mm256_srli_epi32(chars, 4), t.mask2F);
  const __m256i low = _mm256_and_si256(chars, t.mask2F);
  const __m256i classes = _mm256_and_si256(_mm256_shuffle_epi8(t.lowClass, low),
                                           _mm256_shuffle_epi8(t.highClass, high));
  return static_cast<unsigned>(
      _mm256_movemask_epi8(_mm256_cmpgt_epi8(classes, _mm256_setzero_si256())));
}

// The 24 bytes of 32 characters, twelve in the low bytes of each lane.
PRISK_AVX2 __m256i Decoded(const DecodeTables& t, __m256i chars, __m256i high) {
  const __m256i slash = _mm256_cmpeq_epi8(chars, t.mask2F);
  const __m256i values =
      _mm256_add_epi8(chars, _mm256_shuffle_epi8(t.offsets, _mm256_add_epi8(slash, high)));
  const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
  const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
  return _mm256_shuffle_epi8(groups, t.order);
}

// The 24 bytes of 32 characters: twelve at `out` and twelve at out + 12, each lane's store
// sixteen bytes wide.
PRISK_AVX2 void StoreDecoded(const DecodeTables& t, __m256i chars, __m256i high, uint8_t* out) {
  const __m256i ordered = Decoded(t, chars, high);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(ordered));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(ordered, 1));
}

// The 48 bytes of two clean blocks as three streaming stores at a 16-byte boundary: each
// block's two twelve-byte halves moved together, then cut at 16 and 32.
PRISK_AVX2 void StreamDecoded(__m256i first, __m256i second, uint8_t* out) {
  const __m256i pack = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  const __m256i a = _mm256_permutevar8x32_epi32(first, pack);
  const __m256i b = _mm256_permutevar8x32_epi32(second, pack);
  const __m128i bLow = _mm256_castsi256_si128(b);
  auto* to = reinterpret_cast<__m128i*>(out);
  _mm_stream_si128(to, _mm256_castsi256_si128(a));
  _mm_stream_si128(to + 1, _mm_unpacklo_epi64(_mm256_extracti128_si256(a, 1), bLow));
  _mm_stream_si128(to + 2, _mm_alignr_epi8(_mm256_extracti128_si256(b, 1), bLow, 8));
}

PRISK_AVX2 __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Twelve bytes per lane: the first lane from `data`, the second from data + 12, in the order
// b1 b0 b2 b1 per group; then the characters.
PRISK_AVX2 __m256i EncodeStep(const uint8_t* data, __m256i spread, __m256i offsets) {
  const __m256i bytes = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 12)), 1);
  const __m256i in = _mm256_shuffle_epi8(bytes, spread);
  const __m256i ac = _mm256_mulhi_epu16(_mm256_and_si256(in, _mm256_set1_epi32(0x0FC0FC00)),
                                        _mm256_set1_epi32(0x04000040));
  const __m256i bd = _mm256_mullo_epi16(_mm256_and_si256(in, _mm256_set1_epi32(0x003F03F0)),
                                        _mm256_set1_epi32(0x01000010));
  const __m256i values = _mm256_or_si256(ac, bd);
  __m256i row = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
  row = _mm256_or_si256(
      row, _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(26), values), _mm256_set1_epi8(13)));
  return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, row));
}

}  // namespace

__attribute__((target("avx2"))) Base64BlocksDecoded DecodeBase64Avx2(const uint8_t* text,
                                                                     size_t limit, uint8_t* out) {
  const DecodeTables t = {
      Both(_mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                         0x1B, 0x1B, 0x1B, 0x1A)),
      Both(_mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                         0x10, 0x10, 0x10, 0x10)),
      Both(_mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0)),
      _mm256_set1_epi8(0x2F),
      Both(_mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1)),
  };
  uint8_t* const start = out;
  size_t done = 0;
  // A large output goes past the caches anyway: clean rounds are written with streaming
  // stores, which need a 16-byte boundary. The first blocks store as usual and count only the
  // groups that bring the output there (three bytes a group: 11 groups move it by one place).
  if (limit >= kStreamFrom) {
    while ((reinterpret_cast<uintptr_t>(out) & 15) != 0 && done + 32 <= limit) {
      const unsigned place = static_cast<unsigned>(reinterpret_cast<uintptr_t>(out) & 15);
      const unsigned groups = std::min((11u * (16u - place)) & 15u, 8u);
      const __m256i chars = Load(text + done);
      __m256i high;
      const uint64_t stops = Stops(t, chars, high);
      if ((stops & ((uint64_t{1} << (4 * groups)) - 1)) != 0) break;
      StoreDecoded(t, chars, high, out);
      done += 4 * groups;
      out += 3 * groups;
    }
    if ((reinterpret_cast<uintptr_t>(out) & 15) == 0) {
      while (done + 64 <= limit) {
        const __m256i a = Load(text + done), b = Load(text + done + 32);
        __m256i highA, highB;
        if ((Stops(t, a, highA) | Stops(t, b, highB)) != 0) break;
        StreamDecoded(Decoded(t, a, highA), Decoded(t, b, highB), out);
        out += 48;
        done += 64;
      }
      _mm_sfence();
    }
  }
  // Two blocks a round. Where the first stop is a run of line breaks between groups, the
  // round squeezes it out: the characters after the run are loaded again from past it and
  // take the places from the stop on, so text in lines decodes at nearly the pace of clean
  // text. A round that stops otherwise is stored all the same: the bytes of its whole groups
  // are right, and the rest lies in the room behind them that the next round overwrites.
  const __m256i places =
      _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                       22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  while (done + 64 <= limit) {
    __m256i a = Load(text + done), b = Load(text + done + 32);
    __m256i highA, highB;
    const uint64_t stops = Stops(t, a, highA) | uint64_t{Stops(t, b, highB)} << 32;
    if (stops == 0) {
      StoreDecoded(t, a, highA, out);
      StoreDecoded(t, b, highB, out + 24);
      out += 48;
      done += 64;
      continue;
    }
    const unsigned stop = static_cast<unsigned>(__builtin_ctzll(stops));
    size_t breaks = 0;
    if ((stop & 3) == 0) {
      while (done + stop + breaks < limit &&
             (text[done + stop + breaks] == '\r' || text[done + stop + breaks] == '\n'))
        ++breaks;
    }
    if (breaks != 0 && done + 64 + breaks <= limit) {
      const __m256i fromA = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(stop)), places);
      const __m256i fromB = _mm256_cmpgt_epi8(
          _mm256_set1_epi8(static_cast<char>(static_cast<int>(stop) - 32)), places);
      const __m256i squeezedA = _mm256_blendv_epi8(Load(text + done + breaks), a, fromA);
      const __m256i squeezedB = _mm256_blendv_epi8(Load(text + done + 32 + breaks), b, fromB);
      __m256i highSA, highSB;
      if ((Stops(t, squeezedA, highSA) | Stops(t, squeezedB, highSB)) == 0) {
        StoreDecoded(t, squeezedA, highSA, out);
        StoreDecoded(t, squeezedB, highSB, out + 24);
        out += 48;
        done += 64 + breaks;
        continue;
      }
    }
    StoreDecoded(t, a, highA, out);
    StoreDecoded(t, b, highB, out + 24);
    if (!PassBlockStop(text, limit, stop, done, out))
      return {done, static_cast<size_t>(out - start)};
  }
  while (done + 32 <= limit) {
    const __m256i chars = Load(text + done);
    __m256i high;
    const unsigned stops = Stops(t, chars, high);
    StoreDecoded(t, chars, high, out);
    if (stops != 0) {
      if (!PassBlockStop(text, limit, static_cast<unsigned>(__builtin_ctz(stops)), done, out))
        break;
      continue;
    }
    out += 24;
    done += 32;
  }
  return {done, static_cast<size_t>(out - start)};
}

__attribute__((target("avx2"))) size_t EncodeBase64Avx2(const uint8_t* data, size_t length,
                                                        char* out) {
  const __m256i spread = Both(_mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
  const __m256i offsets =
      Both(_mm_setr_epi8(71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 65, 0, 0));
  size_t done = 0;
  // A large output goes past the caches anyway: streaming stores, which need the output on a
  // 32-byte boundary, save reading each line of it before writing it. The first steps store as
  // usual, then only as many characters as bring the output to the boundary are counted.
  if (length >= kStreamFrom) {
    while ((reinterpret_cast<uintptr_t>(out) & 31) != 0 && done + 28 <= length) {
      const size_t groups = ((32 - (reinterpret_cast<uintptr_t>(out) & 31)) & 31) / 4;
      if (groups == 0) break;  // an output not on a 4-byte boundary keeps the ordinary stores
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                          EncodeStep(data + done, spread, offsets));
      done += groups * 3;
      out += groups * 4;
    }
    if ((reinterpret_cast<uintptr_t>(out) & 31) == 0) {
      for (; done + 52 <= length; done += 48, out += 64) {
        const __m256i first = EncodeStep(data + done, spread, offsets);
        const __m256i second = EncodeStep(data + done + 24, spread, offsets);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out), first);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out + 32), second);
      }
      _mm_sfence();
    }
  }
  // Each step reads 28 bytes from its start (the second lane's sixteen from 12 bytes on).
  for (; done + 52 <= length; done += 48, out += 64) {
    const __m256i first = EncodeStep(data + done, spread, offsets);
    const __m256i second = EncodeStep(data + done + 24, spread, offsets);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), second);
  }
  for (; done + 28 <= length; done += 24, out += 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), EncodeStep(data + done, spread, offsets));
  }
  return done;
}

}  // namespace prisk

#endif
