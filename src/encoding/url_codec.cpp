// Percent-encoding and decoding: table-driven, one pass, output sized by the caller.
#include "encoding/url_codec.h"

#include <array>
#include <cstring>

#include "encoding/hex_reader.h"  // HexDigitValue: the digits StrToIntExA reads after "0x"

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

}  // namespace

size_t UrlEncodeBytes(const uint8_t* bytes, size_t count, bool force, char* out) {
  const uint32_t* images = force ? kForcedImages.data() : kImages.data();
  char* o = out;
  for (size_t i = 0; i < count; ++i) {
    uint32_t image = images[bytes[i]];
    std::memcpy(o, &image, 4);  // little-endian: the escape's characters in order
    o += image >> 24;
  }
  return static_cast<size_t>(o - out);
}

size_t UrlDecodeBytes(const char* text, size_t n, char* out) {
  // The last decoded value: a parse that finds no digit leaves it as it was, as ReadHexAfter0x
  // and StrToIntExA do.
  int32_t last = 0;
  const auto* t = reinterpret_cast<const uint8_t*>(text);
  char* o = out;
  size_t i = 0;
  // While two more characters follow, each step selects its byte and its length without
  // branching on the data: escapes come at random places, and branches on them mispredict.
  while (i + 2 < n) {
    uint32_t c = t[i];
    int high = kHexValues[t[i + 1]];
    int low = kHexValues[t[i + 2]];
    bool percent = c == '%';
    bool plus = c == '+';
    int32_t escaped = high < 0 ? last : (low < 0 ? high : high * 16 + low);
    int32_t value = percent ? escaped : (plus ? 32 : static_cast<int32_t>(c));
    last = (percent || plus) ? value : last;
    char byte = static_cast<char>(value & 0xFF);
    if (byte == 0) return static_cast<size_t>(o - out);  // a decoded zero byte ends the text
    *o++ = byte;
    i += percent ? 3 : 1;
  }
  // The last two characters: an escape that starts here has fewer than two characters after
  // it, which ends the text.
  for (; i < n; ++i) {
    char c = text[i];
    if (c == '%' || c == 0) break;
    *o++ = c == '+' ? ' ' : c;
  }
  return static_cast<size_t>(o - out);
}

}  // namespace prisk
