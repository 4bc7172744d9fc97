// Fuzz target: percent-decoding of any text, encoding by the plain rule, and encode-then-decode
// giving the bytes back up to the first zero byte.
#include <algorithm>
#include <cstring>
#include <memory>

#include "encoding/url_codec.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prisk_fuzz;
  const uint8_t flags = TakeByte(data, size);
  const std::string text = AsText(data, size);

  // Exactly the room the decoder asks for (the counted length and its spare bytes, or `count`
  // bytes when they are less), on the heap so that ASan sees a write past it.
  const size_t counted = prisk::UrlDecodedLength(text.data(), size);
  const size_t room = std::min(size, counted + prisk::kUrlDecodeSpare);
  std::unique_ptr<char[]> decoded(new char[room == 0 ? 1 : room]);
  const size_t n = prisk::UrlDecodeBytes(text.data(), size, decoded.get());
  Check(n <= counted && counted <= size, "decoded length bound");
  Check(std::memchr(decoded.get(), 0, n) == nullptr, "decoded text ends at its first zero");
  Check(n == counted || (n < size && counted > n), "counted length unless a zero ends early");
  std::unique_ptr<char[]> scalar(new char[size == 0 ? 1 : size]);
  const size_t s =
      prisk::UrlDecodeBytesWith(prisk::UrlDecodePath::kScalar, text.data(), size, scalar.get());
  Check(s == n && std::memcmp(scalar.get(), decoded.get(), n) == 0, "scalar and best path agree");

  // The encoder writes exactly the counted length.
  const size_t length = prisk::UrlEncodedLength(data, size, flags & 1);
  std::unique_ptr<char[]> encoded(new char[length == 0 ? 1 : length]);
  const size_t e = prisk::UrlEncodeBytes(data, size, flags & 1, encoded.get());
  Check(e == length && e <= 3 * size, "encoded length");
  // Byte by byte by the plain rule: the vector blocks must write the same characters.
  static const char kHex[] = "0123456789ABCDEF";
  size_t at = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t c = data[i];
    const uint8_t lower = c | 0x20;
    const bool kept = !(flags & 1) && ((c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z'));
    if (kept) {
      Check(at < e && encoded[at] == static_cast<char>(c), "kept byte as it is");
      at += 1;
    } else {
      Check(at + 3 <= e && encoded[at] == '%' && encoded[at + 1] == kHex[c >> 4] &&
                encoded[at + 2] == kHex[c & 15],
            "escape by the plain rule");
      at += 3;
    }
  }
  std::unique_ptr<char[]> back(new char[e == 0 ? 1 : e]);
  const size_t b = prisk::UrlDecodeBytes(encoded.get(), e, back.get());
  const void* zero = std::memchr(data, 0, size);
  const size_t expected =
      zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
  Check(b == expected && std::memcmp(back.get(), data, b) == 0, "decode(encode(x)) == x");
  return 0;
}
