// Small helpers the fuzz targets share: a NUL-terminated copy of the input, flag bytes taken
// from its front, and splitting it into fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace prisk_fuzz {

// The input as a text: a std::string keeps a NUL after its bytes, which the decoders that
// read "up to the terminator" need; ASan still catches reads past that NUL.
inline std::string AsText(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Takes one byte off the front of the input (0 when it is empty).
inline uint8_t TakeByte(const uint8_t*& data, size_t& size) {
  if (size == 0) return 0;
  uint8_t b = *data;
  ++data;
  --size;
  return b;
}

// Splits the input at each byte 0x01 into at most `fields` pieces (the last takes the rest),
// so that a seed file can be written by hand with \x01 between its fields.
inline std::vector<std::string> SplitFields(std::string_view input, size_t fields) {
  std::vector<std::string> out;
  while (out.size() + 1 < fields) {
    size_t cut = input.find('\x01');
    if (cut == std::string_view::npos) break;
    out.emplace_back(input.substr(0, cut));
    input.remove_prefix(cut + 1);
  }
  out.emplace_back(input);
  out.resize(fields);
  return out;
}

// A property that must hold for every input: abort (the fuzzer records the input) when not.
inline void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
  }
}

}  // namespace prisk_fuzz
