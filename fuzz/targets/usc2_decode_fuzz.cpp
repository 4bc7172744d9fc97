// Fuzz target: the USC2 escape decoder, on the input as ANSI text and as raw UTF-16 units.
#include <cstring>

#include "encoding/usc2.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prisk_fuzz;
  const std::string text = AsText(data, size);
  std::u16string out;
  prisk::DecodeUsc2(text.c_str(), static_cast<int32_t>(text.size()), out);

  // The units with the zero unit the decoder's search needs after them, in a block of exactly
  // that size so that a read past the zero unit is caught.
  const size_t count = size / 2;
  std::u16string units(count, u'\0');
  if (count > 0) std::memcpy(units.data(), data, count * 2);
  std::unique_ptr<char16_t[]> exact(new char16_t[count + 1]);
  std::memcpy(exact.get(), units.data(), count * 2);
  exact[count] = 0;
  std::u16string decoded;
  const bool ok = prisk::DecodeUsc2Units(exact.get(), static_cast<int32_t>(count), decoded);
  Check(ok == (count > 0), "a non-empty source decodes");
  if (ok) Check(decoded.size() <= count + 1 && decoded.back() == 0, "decoded bound and terminator");
  return 0;
}
