// Fuzz target: the lenient Base64 decoder on any text, and encode-then-decode giving the bytes
// back.
#include <cstring>
#include <memory>

#include "encoding/base64.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prisk_fuzz;
  const uint8_t flags = TakeByte(data, size);
  const std::string text = AsText(data, size);
  const bool appendZero = flags & 1;

  prisk::Base64Buffer out;
  prisk::DecodeBase64(text.data(), static_cast<int32_t>(text.size()), appendZero, out);
  // Every group of up to four characters gives at most three bytes.
  Check(out.length() <= static_cast<int32_t>((text.size() + 3) / 4 * 3 + (appendZero ? 1 : 0)),
        "decoded length bound");
  // The wide path and the table path give the same bytes, each within the stated capacity.
  const size_t capacity = prisk::Base64DecodeCapacity(text.size());
  std::unique_ptr<uint8_t[]> wide(new uint8_t[capacity]), table(new uint8_t[capacity]);
  const size_t w = prisk::DecodeBase64ToWith(true, text.data(), text.size(), wide.get());
  const size_t t = prisk::DecodeBase64ToWith(false, text.data(), text.size(), table.get());
  Check(w == t && std::memcmp(wide.get(), table.get(), w) == 0, "wide and table paths agree");
  // The same buffer again: the previous bytes are released first.
  prisk::DecodeBase64(text.c_str(), -1, appendZero, out);

  const std::string encoded = prisk::EncodeBase64(data, static_cast<int32_t>(size));
  Check(static_cast<int64_t>(encoded.size()) ==
            prisk::Base64EncodedLength(static_cast<int64_t>(size)),
        "encoded length");
  prisk::Base64Buffer back;
  prisk::DecodeBase64(encoded.data(), static_cast<int32_t>(encoded.size()), false, back);
  Check(static_cast<size_t>(back.length()) == size &&
            (size == 0 || std::memcmp(back.data(), data, size) == 0),
        "decode(encode(x)) == x");
  return 0;
}
