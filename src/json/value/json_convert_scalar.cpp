// Scalar conversions of the typed getters, independent of the C library's locale and printf.
#include "json/value/json_convert_scalar.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace prisk::json {

namespace {

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipSpace(std::string_view text, size_t at) {
  while (at < text.size() && IsCSpace(text[at])) ++at;
  return at;
}

}  // namespace

int32_t LeadingInt32(std::string_view text) {
  size_t at = SkipSpace(text, 0);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t magnitude = 0;
  constexpr int64_t kLimit = int64_t{1} << 31;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    magnitude = magnitude * 10 + (text[at] - '0');
    if (magnitude > kLimit) magnitude = kLimit + 1;  // saturate; only the side of the limit counts
  }
  if (negative) return magnitude >= kLimit ? INT32_MIN : static_cast<int32_t>(-magnitude);
  return magnitude >= kLimit ? INT32_MAX : static_cast<int32_t>(magnitude);
}

double LeadingDouble(std::string_view text) {
  size_t at = SkipSpace(text, 0);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // Measure the longest decimal number here, so that from_chars (which knows no sign and no
  // hexadecimal or "inf" forms of strtod here) reads exactly that.
  const size_t begin = at;
  size_t digits = 0;
  while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
  }
  if (digits == 0) return 0.0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && IsDigit(text[exponent])) {
      at = exponent;
      while (at < text.size() && IsDigit(text[at])) ++at;
    }
  }
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(text.data() + begin, text.data() + at, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Too large or too small for a double: strtod gives HUGE_VAL or 0 there. Which one is told
    // by the exponent's sign once the significant digits are accounted for; the mantissa is
    // non-zero, or from_chars would have succeeded.
    const std::string_view number = text.substr(begin, at - begin);
    const size_t e = number.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  (void)end;
  return negative ? -value : value;
}

int32_t RealLow32(double value) {
  if (!(std::fabs(value) < 9223372036854775808.0)) return 0;
  return static_cast<int32_t>(
      static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value))));
}

std::string FormatFixed6(double value) {
  // Infinities and NaNs as the Windows C library prints them with "%lf".
  if (std::isinf(value)) return value < 0 ? "-1.#INF00" : "1.#INF00";
  if (std::isnan(value)) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    if (bits == 0xFFF8000000000000u) return "-1.#IND00";  // the x86 "indefinite" NaN
    return std::signbit(value) ? "-1.#QNAN0" : "1.#QNAN0";
  }
  char text[400];
  const auto [end, error] =
      std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 6);
  if (error != std::errc()) return {};
  return std::string(text, end);
}

}  // namespace prisk::json
