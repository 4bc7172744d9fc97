// Fuzz target: the lenient Base64 decoder on any text, each vector path the processor runs held
// to the table rounds (its measurement of a NUL-ended text to strlen), and encode-then-decode
// giving the bytes back on every path.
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
  // Every vector path this processor runs (SSSE3, AVX2) gives the bytes of the table rounds,
  // each within the stated capacity; the text starts at the offset the flags give.
  const size_t capacity = prisk::Base64DecodeCapacity(text.size());
  const size_t offset = flags >> 3;
  std::unique_ptr<char[]> shifted(new char[offset + text.size()]);
  std::memcpy(shifted.get() + offset, text.data(), text.size());
  std::unique_ptr<uint8_t[]> table(new uint8_t[capacity]);
  const size_t t =
      prisk::DecodeBase64ToWith(prisk::Base64Path::kTable, text.data(), text.size(), table.get());
  for (auto path :
       {prisk::Base64Path::kSsse3, prisk::Base64Path::kAvx2, prisk::Base64Path::kAvx512Vbmi}) {
    if (!prisk::Base64PathAvailable(path)) continue;
    std::unique_ptr<uint8_t[]> wide(new uint8_t[capacity]);
    const size_t w =
        prisk::DecodeBase64ToWith(path, shifted.get() + offset, text.size(), wide.get());
    Check(w == t && std::memcmp(wide.get(), table.get(), w) == 0, "vector and table paths agree");
  }
  // The same buffer again: the previous bytes are released first. The text (NULs inside kept)
  // is measured as the host's text, at the shifted offset: every path finds strlen's end.
  prisk::DecodeBase64(text.c_str(), -1, appendZero, out);
  std::unique_ptr<char[]> ended(new char[offset + text.size() + 1]);
  std::memcpy(ended.get() + offset, text.c_str(), text.size() + 1);
  for (auto path :
       {prisk::Base64Path::kTable, prisk::Base64Path::kSsse3, prisk::Base64Path::kAvx2}) {
    if (!prisk::Base64PathAvailable(path)) continue;
    Check(prisk::Base64TextLength(path, ended.get() + offset) == std::strlen(text.c_str()),
          "every path measures a text as strlen does");
  }

  const std::string encoded = prisk::EncodeBase64(data, static_cast<int32_t>(size));
  // The fastest path made `encoded`; every other one the processor runs gives the same text.
  for (auto path : {prisk::Base64Path::kTable, prisk::Base64Path::kSsse3, prisk::Base64Path::kAvx2,
                    prisk::Base64Path::kAvx512Vbmi}) {
    if (!prisk::Base64PathAvailable(path)) continue;
    std::string other(encoded.size(), '\0');
    prisk::EncodeBase64ToWith(path, data, static_cast<int32_t>(size), other.data());
    Check(other == encoded, "every encoding path gives the same text");
  }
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
