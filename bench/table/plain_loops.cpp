// The plain scalar loops the codec rows set beside the commands as their floor.
#include "plain_loops.h"

#include <cstdint>
#include <cstring>
#include <vector>

#ifndef _WIN32
#include "platform/memory.h"
#include "platform/posix/codepage/cp936_codec.h"
#endif

namespace bench {
namespace {

// The position of a character is its 6-bit value: 'A' is 0, 'a' is 26, '0' is 52 and '/' is 63.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Lookup tables for Base64 and URL coding, filled once by the constructor and only read
// afterwards.
struct Tables {
  // Bytes outside the alphabet keep the value 0, the same as 'A', so the decoder can't tell them
  // apart and relies on clean input.
  uint8_t base64Value[256] = {};
  uint32_t urlImage[256] = {};  // the escape's characters in memory order, their count on top
  // The value of a hex digit in either case, or -1 for any other byte; the URL decoder branches on
  // the sign.
  int8_t hex[256] = {};
  Tables() {
    for (int i = 0; i < 64; ++i) base64Value[static_cast<uint8_t>(kAlphabet[i])] = i;
    const char* digits = "0123456789ABCDEF";
    for (unsigned b = 0; b < 256; ++b) {
      const bool keep = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
      // A space (0x20) becomes '%', '2', '0' in the three low bytes with 3 on top. On a
      // little-endian machine, a 4-byte store of that value writes "%20" followed by the count.
      urlImage[b] = keep ? (1u << 24 | b)
                         : (3u << 24 | '%' | static_cast<uint32_t>(digits[b >> 4]) << 8 |
                            static_cast<uint32_t>(digits[b & 15]) << 16);
      hex[b] = b >= '0' && b <= '9'   ? static_cast<int8_t>(b - '0')
               : b >= 'A' && b <= 'F' ? static_cast<int8_t>(b - 'A' + 10)
               : b >= 'a' && b <= 'f' ? static_cast<int8_t>(b - 'a' + 10)
                                      : -1;
    }
  }
};
// Built on the first call. The benchmark runs each loop once as a check before it times it, so the
// building stays out of the figures.
const Tables& T() {
  static const Tables tables;
  return tables;
}

// Stops the compiler from dropping a loop whose output nobody reads.
void Keep(const char* block, size_t size) {
  if (size == 0) return;
  volatile char sink = block[size / 2];
  (void)sink;
}

// The output ended by its NUL and measured by the C library's strlen, as the harness measures a
// text result (its blocks have room for the NUL).
void MeasureOutput(char* block, size_t size) {
  // The block must have room for size + 1 bytes.
  block[size] = '\0';
  // The volatile result keeps the strlen call from being optimised away.
  volatile size_t length = std::strlen(block);
  (void)length;
}

}  // namespace

// The bytes are left uninitialised, so the pages are first touched by whoever writes the block,
// inside the timed run.
std::unique_ptr<char[]> FreshBlock(size_t size) {
  std::unique_ptr<char[]> block(new char[size]);
#ifndef _WIN32
  if (size >= prisk::platform::kLargeBlockSize)
    prisk::platform::AdviseLargeBlock(block.get(), size);
#endif
  return block;
}

size_t PlainBase64Encode(const std::string& bytes) {
  const size_t n = bytes.size();
  // Rounds up to whole groups: 4 input bytes give (4 + 2) / 3 * 4 = 8 characters, padding
  // included.
  const size_t size = (n + 2) / 3 * 4;
  auto block = FreshBlock(size + 1);
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  char* o = block.get();
  size_t i = 0;
  for (; i + 3 <= n; i += 3, o += 4) {
    // Three bytes form one 24-bit group that is cut into four 6-bit indexes: "Man" is 0x4D616E,
    // giving 19, 22, 5 and 46, which spell "TWFu".
    const uint32_t g = static_cast<uint32_t>(s[i]) << 16 | s[i + 1] << 8 | s[i + 2];
    o[0] = kAlphabet[g >> 18];
    o[1] = kAlphabet[g >> 12 & 63];
    o[2] = kAlphabet[g >> 6 & 63];
    o[3] = kAlphabet[g & 63];
  }
  // One or two bytes are left. The absent ones count as zero bits and '=' fills the group, so "M"
  // gives "TQ==" and "Ma" gives "TWE=".
  if (i < n) {
    const uint32_t g = static_cast<uint32_t>(s[i]) << 16 | (i + 1 < n ? s[i + 1] << 8 : 0);
    o[0] = kAlphabet[g >> 18];
    o[1] = kAlphabet[g >> 12 & 63];
    o[2] = i + 1 < n ? kAlphabet[g >> 6 & 63] : '=';
    o[3] = '=';
  }
  Keep(block.get(), size);
  return size;
}

size_t PlainBase64Decode(const std::string& text) {
  const uint8_t* v = T().base64Value;
  size_t n = text.size();
  while (n > 0 && text[n - 1] == '=') --n;
  // Whole groups need n / 4 * 3 bytes, and the extra 3 cover the two bytes at most that a short
  // last group yields.
  auto block = FreshBlock(n / 4 * 3 + 3);
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  uint8_t* o = reinterpret_cast<uint8_t*>(block.get());
  size_t i = 0;
  for (; i + 4 <= n; i += 4, o += 3) {
    const uint32_t g = v[s[i]] << 18 | v[s[i + 1]] << 12 | v[s[i + 2]] << 6 | v[s[i + 3]];
    o[0] = static_cast<uint8_t>(g >> 16);
    o[1] = static_cast<uint8_t>(g >> 8);
    o[2] = static_cast<uint8_t>(g);
  }
  // With the padding stripped, two characters left over give one byte and three give two; a single
  // one holds too few bits and gives none.
  if (n - i >= 2) {
    const uint32_t g = v[s[i]] << 18 | v[s[i + 1]] << 12 | (n - i == 3 ? v[s[i + 2]] << 6 : 0);
    *o++ = static_cast<uint8_t>(g >> 16);
    if (n - i == 3) *o++ = static_cast<uint8_t>(g >> 8);
  }
  const size_t size = static_cast<size_t>(o - reinterpret_cast<uint8_t*>(block.get()));
  Keep(block.get(), size);
  return size;
}

size_t PlainUrlEncode(const std::string& bytes, bool thenStrlen) {
  const uint32_t* images = T().urlImage;
  // Every byte may grow to three characters, and the spare 4 take the tail of the last 4-byte
  // store and the NUL.
  auto block = FreshBlock(bytes.size() * 3 + 4);
  char* o = block.get();
  for (unsigned char b : bytes) {
    const uint32_t image = images[b];
    // Always stores four bytes but advances only by the count on top; the next store overwrites
    // the surplus. This avoids a branch on the length.
    std::memcpy(o, &image, 4);
    o += image >> 24;
  }
  const size_t size = static_cast<size_t>(o - block.get());
  Keep(block.get(), size);
  if (thenStrlen) MeasureOutput(block.get(), size);
  return size;
}

size_t PlainUrlDecode(const std::string& text, bool thenStrlen) {
  const int8_t* hex = T().hex;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  // Decoding never lengthens the text, so its own size and a NUL are enough.
  auto block = FreshBlock(n + 1);
  char* o = block.get();
  // The value of the last escape or '+', written again when an escape's first digit isn't hex.
  int held = 0;
  for (size_t i = 0; i < n;) {
    const uint8_t c = s[i];
    if (c == '%') {
      // An escape without two characters after the '%' ends the output there.
      if (i + 2 >= n) break;
      const int high = hex[s[i + 1]], low = hex[s[i + 2]];
      // "%41" gives 4 * 16 + 1 = 65, 'A'. With a bad second digit the first stands alone, so "%4G"
      // gives 4. With a bad first digit the held value stays, so "+%G1" gives two spaces.
      if (high >= 0) held = low < 0 ? high : high * 16 + low;
      *o++ = static_cast<char>(held);
      i += 3;
    } else {
      if (c == '+') held = ' ';
      *o++ = c == '+' ? ' ' : static_cast<char>(c);
      ++i;
    }
  }
  const size_t size = static_cast<size_t>(o - block.get());
  Keep(block.get(), size);
  if (thenStrlen) MeasureOutput(block.get(), size);
  return size;
}

#ifndef _WIN32
namespace {

// UTF-8 of every single byte and of every lead/trail code: the bytes in memory order, their
// number on top; and the code page bytes of every unit, lead byte first, their number on top.
struct CodePage {
  // The tables are vectors, so their 513 KB or so live on the heap and not in the static object.
  std::vector<uint32_t> utf8Single = std::vector<uint32_t>(256);
  std::vector<uint32_t> utf8Pair = std::vector<uint32_t>(65536);
  std::vector<uint32_t> gbk = std::vector<uint32_t>(65536);
  // Encodes one UTF-16 unit on its own: 0x4E2D gives E4 B8 AD, packed as 0x03ADB8E4 with the first
  // byte lowest and the count 3 on top.
  static uint32_t Pack(char16_t u) {
    if (u < 0x80) return 1u << 24 | u;
    if (u < 0x800) return 2u << 24 | (0xC0u | u >> 6) | (0x80u | (u & 0x3F)) << 8;
    return 3u << 24 | (0xE0u | u >> 12) | (0x80u | (u >> 6 & 0x3F)) << 8 |
           (0x80u | (u & 0x3F)) << 16;
  }
  CodePage() {
    for (unsigned b = 0; b < 256; ++b) utf8Single[b] = Pack(prisk::cp936::DecodeCharacter(b));
    for (unsigned c = 0; c < 65536; ++c) utf8Pair[c] = Pack(prisk::cp936::DecodeCharacter(c));
    for (unsigned u = 0; u < 65536; ++u) {
      const uint16_t code = prisk::cp936::EncodeUnit(static_cast<char16_t>(u));
      // Codes above 0xFF take two bytes and are swapped so that the lead is stored first: 0xD6D0
      // becomes 0x0200D0D6.
      gbk[u] = code > 0xFF ? (2u << 24 | code >> 8 | (code & 0xFF) << 8) : (1u << 24 | code);
    }
  }
};
// The first call makes 131,328 codec calls to fill the tables, so a run is needed before any
// timing.
const CodePage& Cp() {
  static const CodePage tables;
  return tables;
}

}  // namespace

size_t PlainGbkToUtf8(const std::string& gbk) {
  const CodePage& t = Cp();
  const auto* s = reinterpret_cast<const uint8_t*>(gbk.data());
  const uint8_t* end = s + gbk.size();
  auto block = FreshBlock(gbk.size() * 3 + 4);
  char* o = block.get();
  while (s < end) {
    const unsigned b = *s;
    uint32_t packed;
    if (b < 0x80) {
      *o++ = static_cast<char>(b);
      ++s;
      continue;
    }
    // A lead byte takes the next byte with it, whatever that is. 0x80, 0xFF and a lead byte at the
    // very end go through the single-byte table.
    if (b >= 0x81 && b <= 0xFE && end - s >= 2) {
      packed = t.utf8Pair[b << 8 | s[1]];
      s += 2;
    } else {
      packed = t.utf8Single[b];
      ++s;
    }
    std::memcpy(o, &packed, 4);
    o += packed >> 24;
  }
  const size_t size = static_cast<size_t>(o - block.get());
  Keep(block.get(), size);
  return size;
}

size_t PlainUtf8ToGbk(const std::string& utf8) {
  const CodePage& t = Cp();
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const uint8_t* end = s + utf8.size();
  // No sequence gets longer on the way to GBK; the spare bytes are for the fixed-width store
  // below.
  auto block = FreshBlock(utf8.size() + 4);
  char* o = block.get();
  while (s < end) {
    const unsigned b = *s;
    if (b < 0x80) {
      *o++ = static_cast<char>(b);
      ++s;
      continue;
    }
    // Stands for a byte that starts no complete two- or three-byte sequence. Such bytes are passed
    // one at a time, so a four-byte sequence is looked up as '?' four times.
    uint32_t unit = '?';
    if ((b & 0xE0) == 0xC0 && end - s >= 2) {
      unit = (b & 0x1F) << 6 | (s[1] & 0x3F);
      s += 2;
    } else if ((b & 0xF0) == 0xE0 && end - s >= 3) {
      // E4 B8 AD gives 4 << 12 | 0x38 << 6 | 0x2D = 0x4E2D. Continuation bytes are masked without
      // being checked, so the input has to be valid UTF-8.
      unit = (b & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F);
      s += 3;
    } else {
      ++s;
    }
    const uint32_t packed = t.gbk[unit];
    std::memcpy(o, &packed, 2);
    o += packed >> 24;
  }
  const size_t size = static_cast<size_t>(o - block.get());
  Keep(block.get(), size);
  return size;
}
#endif

}  // namespace bench
