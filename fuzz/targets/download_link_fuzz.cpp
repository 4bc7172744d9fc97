// Fuzz target: download-link conversion of any address or link into each form, and each
// link decoder on any text.
#include "encoding/download_link.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prisk_fuzz;
  const uint8_t flags = TakeByte(data, size);
  // A host text ends at its first NUL.
  const std::string text = AsText(data, size).c_str();
  const int32_t form = static_cast<int32_t>(flags % 5);
  const std::string converted = prisk::ConvertDownloadLink(text, form);
  prisk::DecodeThunderLink(text);
  prisk::DecodeFlashgetLink(text);
  prisk::DecodeQqdlLink(text);
  // Wrapping the plain address and unwrapping it again gives the plain address back (the
  // Flashget form cuts at its first marker, so an address holding one is left out).
  const std::string plain = prisk::ConvertDownloadLink(text, 0);
  for (int32_t f = 1; f <= 3; ++f) {
    if (f == 2 && plain.find("[FLASHGET]") != std::string::npos) continue;
    const std::string link = prisk::ConvertDownloadLink(plain, f);
    Check(prisk::ConvertDownloadLink(link, 0) == plain, "a wrapped address unwraps to itself");
  }
  return 0;
}
