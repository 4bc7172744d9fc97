// Numbers in JSON text: the real rule (written by json_real_text.h), integers, and the
// "%lf"-style scanning of real tokens.
#include "json/json_number.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "json/json_real_text.h"

namespace prisk::json {

// The append functions format a number into a stack buffer and add only the part written to the
// caller's string, so what it already holds stays. Reading goes the other way through two
// independent scanners that share no state. QuickJsonReal does one exact-operand multiplication or
// division and returns false for tokens it does not take, so its caller needs a fallback.
// ScanJsonReal accepts the longest numeric prefix and turns overflow and underflow into values.
void AppendJsonReal(std::string& out, double value) {
  char buffer[kRealTextRoom];
  out.append(buffer, WriteJsonReal(buffer, value));
}

void AppendJsonRealReference(std::string& out, double value) {
  char buffer[kRealTextRoom];
  out.append(buffer, WriteJsonRealReference(buffer, value));
}

void AppendJsonInt(std::string& out, int32_t value) {
  // The longest value, "-2147483648", takes 11 characters, so to_chars cannot run out of room and
  // its error code needs no test. It writes no terminator; r.ptr marks the end.
  char buffer[12];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

void AppendJsonUInt(std::string& out, uint32_t value) {
  char buffer[12];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

// False can mean a malformed token or merely one outside the quick range, and out is then
// untouched. For "12.50" the mantissa is 1250 and the scale -2, giving 1250 / 100 = 12.5.
bool QuickJsonReal(const char* begin, const char* end, double& out) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
  // 1e22 is the largest power of ten a double holds exactly, so the table ends there.
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = begin;
  bool negative = p != end && *p == '-';
  if (negative) ++p;
  // Mantissa digits accumulate (wrapping past 19 significant digits, which is refused below);
  // leading zeros are not significant, wherever the decimal point stands.
  uint64_t mantissa = 0;
  int significant = 0;
  int scale = 0;
  auto digit = [&](char c) { return static_cast<unsigned>(c - '0') <= 9; };
  const char* integer = p;
  for (; p != end && digit(*p); ++p) {
    mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    significant += mantissa != 0;
  }
  if (p == integer) return false;
  if (p != end && *p == '.') {
    const char* fraction = ++p;
    for (; p != end && digit(*p); ++p) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
      significant += mantissa != 0;
    }
    if (p == fraction) return false;
    scale = -static_cast<int>(p - fraction);
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negativeExponent = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-')) ++p;
    const char* exponentStart = p;
    int exponent = 0;
    // Stopping at 1000 keeps the int from overflowing. Digits left over, as in "1e10000", leave p
    // short of end, which refuses the token below.
    for (; p != end && digit(*p) && exponent < 1000; ++p) exponent = exponent * 10 + (*p - '0');
    if (p == exponentStart) return false;
    scale += negativeExponent ? -exponent : exponent;
  }
  if (p != end || significant > 19 || mantissa > (uint64_t{1} << 53) || scale < -22 || scale > 22) {
    return false;
  }
  double value = static_cast<double>(mantissa);
  // Negative scales divide because 0.01 and its like have no exact double; with both operands
  // exact, the result is rounded once.
  value = scale < 0 ? value / kPowers[-scale] : value * kPowers[scale];
  out = negative ? -value : value;
  return true;
#else
  // With extended-precision arithmetic the single operation could round twice.
  (void)begin;
  (void)end;
  (void)out;
  return false;
#endif
}

// Text after the number is ignored: "1.5.2" gives 1.5 and "1e+" gives 1. It fails when no digit
// precedes the exponent.
bool ScanJsonReal(const char* begin, const char* end, double& out) {
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const char* p = begin;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const char* mantissa = p;
  while (p < end && isDigit(*p)) ++p;
  size_t mantissaDigits = p - mantissa;
  if (p < end && *p == '.') {
    const char* q = p + 1;
    while (q < end && isDigit(*q)) ++q;
    mantissaDigits += q - (p + 1);
    // A digit on either side of the point is enough, so "5." and ".5" pass.
    if (mantissaDigits != 0) p = q;
  }
  if (mantissaDigits == 0) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (q < end && isDigit(*q)) {
      while (q < end && isDigit(*q)) ++q;
      p = q;
    }
  }
  // from_chars takes no '+' sign; the sign is applied afterwards.
  double magnitude = 0;
  // On a range error from_chars leaves magnitude unchanged, hence the separate decision below.
  auto r = std::from_chars(mantissa, p, magnitude, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow or underflow: tell them apart by the decimal magnitude of the token.
    long long scale = 0;
    const char* q = mantissa;
    while (q < p && (*q == '0' || *q == '.')) ++q;  // leading zeros
    const char* firstSignificant = q;
    const char* point = static_cast<const char*>(std::memchr(mantissa, '.', p - mantissa));
    const char* mantissaEnd = mantissa;
    while (mantissaEnd < p && (isDigit(*mantissaEnd) || *mantissaEnd == '.')) ++mantissaEnd;
    if (point == nullptr) point = mantissaEnd;
    // Counts the leading digit's place relative to the point: 3 for "123.4", -2 for "0.001". With
    // the exponent, "1e400" reaches 401 and "1e-400" reaches -399.
    scale = firstSignificant < point ? point - firstSignificant : -(firstSignificant - point - 1);
    if (mantissaEnd < p) {
      const char* e = mantissaEnd + 1;
      bool negativeExponent = *e == '-';
      if (*e == '+' || *e == '-') ++e;
      long long exponent = 0;
      // The cap holds the exponent to at most 999999, however many digits follow.
      for (; e < p && exponent < 100000; ++e) exponent = exponent * 10 + (*e - '0');
      scale += negativeExponent ? -exponent : exponent;
    }
    magnitude = scale > 0 ? HUGE_VAL : 0.0;
  } else if (r.ec != std::errc()) {
    return false;
  }
  // Negating last keeps the sign of zero: "-1e-400" yields -0.0.
  out = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace prisk::json
