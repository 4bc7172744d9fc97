// The Base64 codec: a table-driven encoder and the lenient decoder with its padding rules.
#include "encoding/base64.h"

#include <array>
#include <bit>
#include <climits>
#include <cstring>

namespace prisk {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the codec stores its table words in little-endian order");

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters for every 12-bit value, first character in the low byte, so one
// lookup and one 2-byte store write half a group.
constexpr std::array<uint16_t, 4096> MakePairTable() {
  std::array<uint16_t, 4096> table{};
  for (int i = 0; i < 4096; ++i) {
    table[i] = static_cast<uint16_t>(static_cast<uint8_t>(kAlphabet[i >> 6]) |
                                     static_cast<uint8_t>(kAlphabet[i & 63]) << 8);
  }
  return table;
}
constexpr std::array<uint16_t, 4096> kPairs = MakePairTable();

// Value of every byte: its place in the alphabet, 0 for everything else.
constexpr std::array<uint8_t, 256> MakeValueTable() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  return table;
}
constexpr std::array<uint8_t, 256> kValue = MakeValueTable();

// For each place of a group, the character's bits already moved to where they land in the
// three output bytes, so a whole group is four lookups ORed together. The fourth byte of a
// word carries a flag for the characters that need the careful path in that place: CR and LF
// where a group starts, "=" in the third and fourth places.
constexpr uint32_t kSpecial = 0x01000000u;
enum Place { kFirst, kSecond, kThird, kFourth };
constexpr std::array<uint32_t, 256> MakePlaceTable(Place place) {
  std::array<uint32_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    uint32_t v = kValue[c];
    uint32_t word = 0;
    switch (place) {
      case kFirst:
        word = v << 2;
        if (c == '\r' || c == '\n') word |= kSpecial;
        break;
      case kSecond:
        word = (v >> 4) | (v & 0x0F) << 12;
        break;
      case kThird:
        word = (v >> 2) << 8 | (v & 0x03) << 22;
        if (c == '=') word |= kSpecial;
        break;
      case kFourth:
        word = v << 16;
        if (c == '=') word |= kSpecial;
        break;
    }
    table[c] = word;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kPlace0 = MakePlaceTable(kFirst);
constexpr std::array<uint32_t, 256> kPlace1 = MakePlaceTable(kSecond);
constexpr std::array<uint32_t, 256> kPlace2 = MakePlaceTable(kThird);
constexpr std::array<uint32_t, 256> kPlace3 = MakePlaceTable(kFourth);

// Characters the decoder keeps behind the wide path's blocks (see its loop).
constexpr size_t kWideReserve = 4;

inline void EncodeGroup(uint32_t bits, char* out) {
  std::memcpy(out, &kPairs[bits >> 12], 2);
  std::memcpy(out + 2, &kPairs[bits & 0xFFF], 2);
}

}  // namespace

void EncodeBase64To(const uint8_t* data, int32_t length, char* out) {
  EncodeBase64ToWith(Base64FastestPath(), data, length, out);
}

void EncodeBase64ToWith(Base64Path path, const uint8_t* data, int32_t length, char* out) {
  if (length < 1) return;
  size_t n = static_cast<size_t>(length);
  // The vector path, then the table rounds for the rest.
  size_t i = EncodeBase64Blocks(path, data, n, out);
  out += i / 3 * 4;
  // Four groups per round: one 12-byte stretch read as three big-endian words.
  for (; i + 12 <= n; i += 12, out += 16) {
    uint32_t a, b, c;
    std::memcpy(&a, data + i, 4);
    std::memcpy(&b, data + i + 4, 4);
    std::memcpy(&c, data + i + 8, 4);
    a = __builtin_bswap32(a);
    b = __builtin_bswap32(b);
    c = __builtin_bswap32(c);
    EncodeGroup(a >> 8, out);
    EncodeGroup((a << 16 | b >> 16) & 0xFFFFFF, out + 4);
    EncodeGroup((b << 8 | c >> 24) & 0xFFFFFF, out + 8);
    EncodeGroup(c & 0xFFFFFF, out + 12);
  }
  for (; i + 3 <= n; i += 3, out += 4) {
    EncodeGroup(static_cast<uint32_t>(data[i]) << 16 | data[i + 1] << 8 | data[i + 2], out);
  }
  size_t rest = n - i;
  if (rest == 0) return;
  uint32_t b0 = data[i];
  uint32_t b1 = rest == 2 ? data[i + 1] : 0;
  out[0] = kAlphabet[b0 >> 2];
  out[1] = kAlphabet[(b0 & 0x03) << 4 | b1 >> 4];
  out[2] = rest == 2 ? kAlphabet[(b1 & 0x0F) << 2] : '=';
  out[3] = '=';
}

std::string EncodeBase64(const void* data, int32_t length) {
  std::string text;
  if (data == nullptr || length < 1) return text;
  text.resize(static_cast<size_t>(Base64EncodedLength(length)));
  EncodeBase64To(static_cast<const uint8_t*>(data), length, text.data());
  return text;
}

size_t DecodeBase64ToWith(Base64Path path, const char* text, size_t n, uint8_t* out) {
  if (text == nullptr || n == 0) return 0;
  const auto* s = reinterpret_cast<const uint8_t*>(text);
  uint8_t* o = out;
  const bool wide = path != Base64Path::kTable;
  // Without the wide path the table rounds run until a character needs care; with it they
  // only carry the decoding past the block that stopped it.
  const int tableRounds = wide ? 2 : INT_MAX;

  // p is the read position; the consumed count is p + lag.
  size_t p = 0;
  size_t lag = 0;
  // Decoding ends after a padded group that only more "=" and line breaks follow (the line
  // break behind the padding at the end of a line, as base64 tools and mail write it): read as
  // groups, they would only add zero bytes. `other` is the place of the next character after p
  // that is neither; it only moves forward, so each character is looked at once.
  size_t other = 0;
  auto onlyPaddingRemains = [&] {
    if (other < p) {
      other = p;
      while (other < n && (s[other] == '=' || s[other] == '\r' || s[other] == '\n')) ++other;
    }
    return other >= n;
  };
  while (p + lag < n) {
    const size_t stop = n - lag;
    // Wide path: runs of clean characters and the line breaks between them. Every group
    // written so far took four consumed characters for at most three bytes, so keeping four
    // characters back keeps its stores, four bytes past its groups, inside the capacity.
    if (wide && p + kWideReserve < stop) {
      const Base64BlocksDecoded done = DecodeBase64Blocks(path, s + p, stop - p - kWideReserve, o);
      p += done.used;
      o += done.written;
    }
    // Quick path: whole groups inside the text with no character that needs care.
    int rounds = 0;
    while (p + 16 <= stop && rounds < tableRounds) {
      const uint8_t* g = s + p;
      uint32_t w0 = kPlace0[g[0]] | kPlace1[g[1]] | kPlace2[g[2]] | kPlace3[g[3]];
      uint32_t w1 = kPlace0[g[4]] | kPlace1[g[5]] | kPlace2[g[6]] | kPlace3[g[7]];
      uint32_t w2 = kPlace0[g[8]] | kPlace1[g[9]] | kPlace2[g[10]] | kPlace3[g[11]];
      uint32_t w3 = kPlace0[g[12]] | kPlace1[g[13]] | kPlace2[g[14]] | kPlace3[g[15]];
      if ((w0 | w1 | w2 | w3) & kSpecial) break;
      std::memcpy(o, &w0, 4);
      std::memcpy(o + 3, &w1, 4);
      std::memcpy(o + 6, &w2, 4);
      std::memcpy(o + 9, &w3, 4);
      o += 12;
      p += 16;
      ++rounds;
    }
    if (rounds == tableRounds) continue;
    while (p + 4 <= stop) {
      uint32_t word = kPlace0[s[p]] | kPlace1[s[p + 1]] | kPlace2[s[p + 2]] | kPlace3[s[p + 3]];
      if (word & kSpecial) break;
      std::memcpy(o, &word, 4);
      o += 3;
      p += 4;
    }
    if (p + lag >= n) break;

    // Careful path for one step. p itself is inside the text (it never passes the consumed
    // count); places beyond the end read as value 0 and never as "=".
    const uint8_t c0 = s[p];
    if (c0 == '\r' || c0 == '\n') {
      ++p;
      continue;
    }
    const bool has2 = p + 2 < n, has3 = p + 3 < n;
    const uint32_t v0 = kValue[c0];
    const uint32_t v1 = p + 1 < n ? kValue[s[p + 1]] : 0;
    const uint32_t v2 = has2 ? kValue[s[p + 2]] : 0;
    const uint32_t v3 = has3 ? kValue[s[p + 3]] : 0;
    *o++ = static_cast<uint8_t>(v0 << 2 | v1 >> 4);
    if (has2 && s[p + 2] == '=') {
      p += 2;
      lag += 2;
      if (onlyPaddingRemains()) break;
      continue;
    }
    *o++ = static_cast<uint8_t>((v1 & 0x0F) << 4 | v2 >> 2);
    if (has3 && s[p + 3] == '=') {
      p += 3;
      lag += 1;
      if (onlyPaddingRemains()) break;
      continue;
    }
    *o++ = static_cast<uint8_t>((v2 & 0x03) << 6 | v3);
    p += 4;
  }
  return static_cast<size_t>(o - out);
}

size_t DecodeBase64To(const char* text, size_t length, uint8_t* out) {
  return DecodeBase64ToWith(Base64FastestPath(), text, length, out);
}

size_t Base64TextLength(const char* text) { return Base64TextLength(Base64FastestPath(), text); }

void DecodeBase64(const char* text, int32_t length, bool appendZero, Base64Buffer& out) {
  out.Release();
  if (text == nullptr || length == 0 || length < -1) return;
  const size_t n = length == -1 ? Base64TextLength(text) : static_cast<size_t>(length);
  if (n == 0) return;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[Base64DecodeCapacity(n) + (appendZero ? 1 : 0)]);
  size_t written = DecodeBase64To(text, n, bytes.get());
  if (appendZero) bytes[written++] = 0;
  out.bytes_ = std::move(bytes);
  out.length_ = static_cast<int32_t>(written);
}

}  // namespace prisk
