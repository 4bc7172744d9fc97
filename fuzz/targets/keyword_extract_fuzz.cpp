// Fuzz target: keyword extraction with text, keywords, start position and options from the input
// (fields separated by byte 01: flags+position, text, start1, start2, end). Flag bit 4 passes
// no end-position slot; bit 5 takes the position from four more bytes, any 32-bit value.
#include <cstring>

#include "fuzz_input.h"
#include "util/keyword_extract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prisk_fuzz;
  const uint8_t flags = TakeByte(data, size);
  const int8_t position = static_cast<int8_t>(TakeByte(data, size));
  uint32_t wide = 0;
  if (flags & 32) {
    for (int i = 0; i < 4; ++i) wide = wide << 8 | TakeByte(data, size);
  }
  const std::vector<std::string> f = SplitFields(AsText(data, size), 4);
  // The text in an exact-size block ending at its NUL, so that a read past it is caught.
  const size_t textLength = std::strlen(f[0].c_str());
  std::unique_ptr<char[]> text(new char[textLength + 1]);
  std::memcpy(text.get(), f[0].c_str(), textLength + 1);

  prisk::ExtractOptions options;
  options.caseSensitive = flags & 1;
  options.escapes = flags & 2;
  options.trim = flags & 4;
  // Positions past the end matter most: scale some of them beyond the text.
  const int32_t start = (flags & 32)  ? static_cast<int32_t>(wide)
                        : (flags & 8) ? position * 64
                                      : position;
  int32_t endPosition = -12345;
  const std::string piece = prisk::ExtractBetweenKeywords(
      text.get(), f[1], f[2], f[3], start, (flags & 16) ? nullptr : &endPosition, options);
  if (endPosition != -12345) {
    Check(endPosition >= 0 && static_cast<size_t>(endPosition) <= textLength,
          "end position inside the text");
  }
  if (!options.trim) Check(piece.size() <= textLength, "piece no longer than the text");
  return 0;
}
