// Numbers in JSON text: the real rule (written by json_real_text.h), integers, and the
// "%lf"-style scanning of real tokens.
#include "json/number/json_number.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "json/number/json_real_text.h"

namespace prisk::json {

void AppendJsonReal(std::string& out, double value) {
  char buffer[kRealTextRoom];
  out.append(buffer, WriteJsonReal(buffer, value));
}

void AppendJsonRealReference(std::string& out, double value) {
  char buffer[kRealTextRoom];
  out.append(buffer, WriteJsonRealReference(buffer, value));
}

void AppendJsonInt(std::string& out, int32_t value) {
  // The longest text, -2147483648, has 11 characters, so the conversion cannot run out of room and
  // its error code is not looked at.
  char buffer[12];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

void AppendJsonUInt(std::string& out, uint32_t value) {
  char buffer[12];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

// Reads the longest number at the start and ignores what follows: "12abc" gives 12. Without a
// digit in the mantissa it returns false and leaves out untouched.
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
    // The point counts only with a digit on either side: "5." and ".5" are taken, a lone "." is
    // not.
    if (mantissaDigits != 0) p = q;
  }
  if (mantissaDigits == 0) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    // An exponent without digits is left out of the number, so "1e+" reads as 1.
    if (q < end && isDigit(*q)) {
      while (q < end && isDigit(*q)) ++q;
      p = q;
    }
  }
  // from_chars takes no '+' sign; the sign is applied afterwards.
  double magnitude = 0;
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
    // The decimal position of the first significant digit: 3 for "123.4", -2 for "0.001". With the
    // exponent added, "1e400" gives 401 and becomes infinity, "1e-400" gives -399 and becomes
    // zero.
    scale = firstSignificant < point ? point - firstSignificant : -(firstSignificant - point - 1);
    if (mantissaEnd < p) {
      const char* e = mantissaEnd + 1;
      bool negativeExponent = *e == '-';
      if (*e == '+' || *e == '-') ++e;
      long long exponent = 0;
      // Stops adding digits once the value reaches 100000, so a very long exponent cannot
      // overflow.
      for (; e < p && exponent < 100000; ++e) exponent = exponent * 10 + (*e - '0');
      scale += negativeExponent ? -exponent : exponent;
    }
    magnitude = scale > 0 ? HUGE_VAL : 0.0;
  } else if (r.ec != std::errc()) {
    return false;
  }
  // The sign survives underflow as well: "-1e-400" gives negative zero.
  out = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace prisk::json
