// Fuzz target: HTML entity decoding and lookup on any text, and encoding of any text.
#include "encoding/html_entities.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prisk_fuzz;
  const std::string text = AsText(data, size);
  const std::string decoded = prisk::DecodeHtmlEntities(text);
  // A reference of at least three characters becomes at most two ANSI bytes.
  Check(decoded.size() <= text.size(), "decoding never lengthens");
  prisk::LookupEntity(text);
  const std::string encoded = prisk::EncodeHtmlEntities(text);
  Check(!text.empty() || encoded.empty(), "an empty text encodes to nothing");
  prisk::DecodeHtmlEntities(encoded);
  return 0;
}
