// Fuzz target: percent-decoding of any text, and encode-then-decode giving the bytes back up to
// the first zero byte.
#include <cstring>
#include <memory>

#include "encoding/url_codec.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prisk_fuzz;
  const uint8_t flags = TakeByte(data, size);
  const std::string text = AsText(data, size);

  // Exactly `count` bytes of room, on the heap so that ASan sees a write past it.
  std::unique_ptr<char[]> decoded(new char[size == 0 ? 1 : size]);
  const size_t n = prisk::UrlDecodeBytes(text.data(), size, decoded.get());
  Check(n <= size, "decoded length bound");
  Check(std::memchr(decoded.get(), 0, n) == nullptr, "decoded text ends at its first zero");

  std::unique_ptr<char[]> encoded(new char[3 * size + 1]);
  const size_t e = prisk::UrlEncodeBytes(data, size, flags & 1, encoded.get());
  Check(e <= 3 * size, "encoded length bound");
  std::unique_ptr<char[]> back(new char[e == 0 ? 1 : e]);
  const size_t b = prisk::UrlDecodeBytes(encoded.get(), e, back.get());
  const void* zero = std::memchr(data, 0, size);
  const size_t expected =
      zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
  Check(b == expected && std::memcmp(back.get(), data, b) == 0, "decode(encode(x)) == x");
  return 0;
}
