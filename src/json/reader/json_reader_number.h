// Number tokens to values: the token scan reads the common forms as it finds the token's
// extent, and DecodeNumber reads the rest. Both inline: every number goes through them.
#pragma once

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "json/number/json_number.h"
#include "json/reader/json_reader_internal.h"
#include "json/reader/json_reader_real.h"

namespace prisk::json::detail {

// Powers of ten that are exact doubles.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline constexpr uint64_t kPowersOfTenBelow8[] = {1,     10,     100,     1000,
                                                  10000, 100000, 1000000, 10000000};

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The high bit of each byte of `w` that is not an ASCII digit, exact up to the first such byte:
// the carries and borrows that could mark a digit wrongly only move upwards from a non-digit.
inline uint64_t NonDigitBytes(uint64_t w) noexcept {
  return ((w + 0x4646464646464646ull) | (w - 0x3030303030303030ull)) & 0x8080808080808080ull;
}

// The number of the eight digit values in the bytes of `d`, the first byte the most significant
// (the multiplications of fast_float).
inline uint64_t EightDigitValues(uint64_t d) noexcept {
  d = d * 10 + (d >> 8);
  d = (((d & 0x000000FF000000FFull) * 0x000F424000000064ull) +
       (((d >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
      32;
  return d & 0xFFFFFFFFu;
}
#endif

// Accumulates a run of digits into `mantissa` (wrapping past 19 significant digits, which the
// caller refuses) and counts the significant ones: leading zeros are not, wherever the decimal
// point stands. The count is taken from the run's extent, every digit from the first non-zero
// one on; it is never read off the mantissa, which past 19 digits may wrap to any value, zero
// included (18446744073709551616 is 2^64). Returns the end of the run.
//
// Where eight bytes can be read, a run is taken by words: eight digits at a time, and the last
// one to seven as one word whose bytes after the run are shifted out (leading zero digits take
// their places), which gives the same wrapped sum as digit by digit.
[[gnu::always_inline]] inline const char* AccumulateDigits(const char* p, const char* end,
                                                           uint64_t& mantissa, int& significant) {
  const char* const start = p;
  bool ended = false;  // the run's end was found by words
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  while (end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    const uint64_t nonDigits = NonDigitBytes(w);
    const uint64_t digits = w - 0x3030303030303030ull;
    if (nonDigits == 0) {
      mantissa = mantissa * 100000000u + EightDigitValues(digits);
      p += 8;
      continue;
    }
    const unsigned run = static_cast<unsigned>(__builtin_ctzll(nonDigits)) / 8;
    if (run != 0) {
      mantissa = mantissa * kPowersOfTenBelow8[run] + EightDigitValues(digits << (64 - 8 * run));
      p += run;
    }
    ended = true;
    break;
  }
#endif
  for (; !ended && p != end && static_cast<unsigned>(*p - '0') <= 9; ++p) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  }
  const char* first = start;
  if (significant == 0) {
    while (first != p && *first == '0') ++first;
  }
  significant += static_cast<int>(p - first);
  return p;
}

// Reads a number token from its first character (a digit or "-") in one pass: its extent (every
// following digit, ".", "e", "E", "+" or "-"), whether it is a real token (any of those but a
// digit after the first character), and, for the common forms, its value: an integer token by
// the integer rule, a real token of the quick form (at least one digit before and after any
// decimal point, at least one exponent digit, at most 19 significant digits) as its correctly
// rounded double: one exact IEEE operation when the mantissa is below 2^53 and the power of
// ten up to 10^22, else the 128-bit product when that settles it. Other tokens are left
// unread for DecodeNumber, which reads them as before.
[[gnu::always_inline]] inline const char* ScanNumberToken(const char* p, const char* end,
                                                          Token& t) {
  auto digit = [](char c) { return static_cast<unsigned>(c - '0') <= 9; };
  auto numberOther = [](char c) {
    return c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
  };
  bool negative = *p == '-';
  if (negative) ++p;
  uint64_t mantissa = 0;
  int significant = 0;
  p = AccumulateDigits(p, end, mantissa, significant);
  t.number = NumberForm::Unread;
  if (p == end || !numberOther(*p)) {
    // An integer token: a value whose digits before the last stay below a tenth of the range
    // is an integer; a longer one is read as a real.
    t.escaped = false;
    uint64_t limit = negative ? 2147483639u : 4294967289u;
    if (significant <= 19 && mantissa <= limit) {
      if (negative) {
        t.number = NumberForm::Int;
        t.numberBits = static_cast<uint32_t>(-static_cast<int64_t>(mantissa));
      } else {
        t.number = mantissa <= 2147483647u ? NumberForm::Int : NumberForm::UInt;
        t.numberBits = mantissa;
      }
    }
    return p;
  }
  t.escaped = true;
  const char* integerEnd = p;
  bool quick = integerEnd != t.start + (negative ? 1 : 0);  // at least one integer digit
  int scale = 0;
  if (*p == '.') {
    const char* fraction = ++p;
    p = AccumulateDigits(p, end, mantissa, significant);
    if (p == fraction) quick = false;
    scale = -static_cast<int>(p - fraction);
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negativeExponent = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-')) ++p;
    const char* exponentStart = p;
    int exponent = 0;
    for (; p != end && digit(*p) && exponent < 1000; ++p) exponent = exponent * 10 + (*p - '0');
    if (p == exponentStart) quick = false;
    scale += negativeExponent ? -exponent : exponent;
  }
  // The rest of the token, if any, is outside the quick form.
  if (p != end && (digit(*p) || numberOther(*p))) {
    quick = false;
    while (p != end && (digit(*p) || numberOther(*p))) ++p;
  }
  if (!quick || significant > 19) return p;
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
  if (mantissa <= (uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
    double value = static_cast<double>(mantissa);
    value = scale < 0 ? value / kExactPowersOfTen[-scale] : value * kExactPowersOfTen[scale];
    if (negative) value = -value;
    t.number = NumberForm::Real;
    std::memcpy(&t.numberBits, &value, 8);
    return p;
  }
#endif
  double value;
  if (ProductDecimalToDouble(mantissa, scale, negative, value)) {
    t.number = NumberForm::Real;
    std::memcpy(&t.numberBits, &value, 8);
  }
  return p;
}

// An integer token (digits after an optional leading "-") is accumulated digit by digit; once
// the value reaches a tenth of the type's range before a digit it is read as a real instead.
[[gnu::always_inline]] inline bool Reader::DecodeNumber(const Token& token, JsonValue& slot) {
  switch (token.number) {
    case NumberForm::Int:
      Raw::PutScalar(slot, JsonType::Int, static_cast<int32_t>(token.numberBits));
      return true;
    case NumberForm::UInt:
      Raw::PutScalar(slot, JsonType::UInt, static_cast<uint32_t>(token.numberBits));
      return true;
    case NumberForm::Real: {
      double real;
      std::memcpy(&real, &token.numberBits, sizeof real);
      Raw::PutScalar(slot, JsonType::Real, real);
      return true;
    }
    case NumberForm::Unread:
      break;
  }
  // The token scan flags any ".", "e", "E", "+" or "-" after the first character.
  bool isReal = token.escaped;
  if (!isReal) {
    const char* p = token.start;
    bool negative = *p == '-';
    if (negative) ++p;
    uint32_t threshold = negative ? 214748364u : 429496729u;
    uint32_t value = 0;
    for (; p != token.end; ++p) {
      if (value >= threshold) {
        isReal = true;
        break;
      }
      value = value * 10 + static_cast<uint32_t>(*p - '0');
    }
    if (!isReal) {
      if (negative) {
        Raw::PutScalar(slot, JsonType::Int, static_cast<int32_t>(-static_cast<int64_t>(value)));
      } else if (value <= 2147483647u) {
        Raw::PutScalar(slot, JsonType::Int, static_cast<int32_t>(value));
      } else {
        Raw::PutScalar(slot, JsonType::UInt, value);
      }
      return true;
    }
  }
  double real;
  // The scan took the tokens of the exact quick form already. A token that is one whole number in
  // itself needs no search for its longest number part.
  auto whole = std::from_chars(token.start, token.end, real, std::chars_format::general);
  if (whole.ec == std::errc() && whole.ptr == token.end) {
    Raw::PutScalar(slot, JsonType::Real, real);
    return true;
  }
  if (!ScanJsonReal(token.start, token.end, real)) {
    std::string message(1, '\'');
    message.append(token.start, token.end);
    message += "' is not a number.";
    return Fail(std::move(message), token.start);
  }
  Raw::PutScalar(slot, JsonType::Real, real);
  return true;
}

}  // namespace prisk::json::detail
