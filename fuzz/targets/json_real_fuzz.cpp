// Fuzz target: the fast writer of reals against its reference formatter, on raw doubles from
// the input and on the numbers the C library reads from it.
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "json/number/json_number.h"

namespace {

void Compare(double value) {
  std::string fast, reference;
  prisk::json::AppendJsonReal(fast, value);
  prisk::json::AppendJsonRealReference(reference, value);
  if (fast != reference)
    std::fprintf(stderr, "%a: fast %s, reference %s\n", value, fast.c_str(), reference.c_str());
  prisk_fuzz::Check(fast == reference, "the fast real writer equals the reference");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 8 <= size; i += 8) {
    double value;
    std::memcpy(&value, data + i, 8);
    Compare(value);
  }
  const std::string text = prisk_fuzz::AsText(data, size);
  Compare(std::strtod(text.c_str(), nullptr));
  return 0;
}
