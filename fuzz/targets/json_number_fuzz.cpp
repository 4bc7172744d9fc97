// Fuzz target: number tokens as the JSON reader reads them against the plain rule computed
// apart (the integer rule digit by digit, strtod for every other token), alone and as an
// array element. Input bytes outside the token alphabet are mapped into it, and the first
// character is a digit or "-", so every input is a number token.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "json/reader/json_reader.h"
#include "json/value/json_value.h"

namespace {

constexpr char kAlphabet[] = "0123456789.eE+-";

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  std::string token;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    token += std::strchr(kAlphabet, c) != nullptr && c != '\0' ? c : kAlphabet[data[i] % 15];
  }
  if (token[0] != '-' && (token[0] < '0' || token[0] > '9')) token[0] = '0' + data[0] % 10;

  // The plain rule.
  using prisk::json::JsonType;
  const size_t first = token[0] == '-' ? 1 : 0;
  JsonType type = JsonType::Real;
  int64_t integer = 0;
  double real = 0;
  bool ok = true;
  if (token.find_first_not_of("0123456789", first) == std::string::npos) {
    const uint64_t threshold = first == 1 ? 214748364u : 429496729u;
    uint64_t value = 0;
    bool fits = true;
    for (size_t i = first; i < token.size() && fits; ++i) {
      if (value >= threshold)
        fits = false;
      else
        value = value * 10 + static_cast<uint64_t>(token[i] - '0');
    }
    if (fits) {
      integer = first == 1 ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
      type = first == 1 || value <= 2147483647u ? JsonType::Int : JsonType::UInt;
    }
  }
  if (type == JsonType::Real) {
    char* end = nullptr;
    real = std::strtod(token.c_str(), &end);
    ok = end != token.c_str();
  }

  for (const std::string& text : {token, "[" + token + ",0]"}) {
    prisk::json::JsonValue value;
    std::string error;
    const bool read = prisk::json::ParseJsonText(text, false, value, error);
    if (read != ok) std::fprintf(stderr, "%s: read %d, plain rule %d\n", text.c_str(), read, ok);
    prisk_fuzz::Check(read == ok, "the reader fails exactly where the plain rule finds no number");
    if (!ok) continue;
    const prisk::json::JsonValue& number = value.IsArray() ? value.At(0) : value;
    prisk_fuzz::Check(number.Type() == type, "the reader gives the plain rule's type");
    bool same = type == JsonType::Int    ? number.IntValue() == integer
                : type == JsonType::UInt ? number.UIntValue() == integer
                                         : SameBits(number.RealValue(), real);
    if (!same)
      std::fprintf(stderr, "%s: read %.17g, plain rule %.17g\n", text.c_str(), number.RealValue(),
                   real);
    prisk_fuzz::Check(same, "the reader gives the plain rule's value");
  }
  return 0;
}
