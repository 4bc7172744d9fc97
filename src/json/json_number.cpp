// Numbers in JSON text: the real rule (with an exact integer fast path for the common range),
// integers, and the "%lf"-style scanning of real tokens.
#include "json/json_number.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace prisk::json {

namespace {

// The 16 significant digits of a finite non-zero |value| and its decimal exponent X
// (value ~ d.ddd... x 10^X), correctly rounded, ties to even (as printf in the C locale).
struct Digits16 {
  char digits[16];
  int exponent;
};

void DigitsByLibrary(double magnitude, Digits16& d) {
  char buffer[40];
  auto r =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 15);
  // d.ddddddddddddddde[+-]XX[X]
  d.digits[0] = buffer[0];
  std::memcpy(d.digits + 1, buffer + 2, 15);
  const char* e = buffer + 17;  // at 'e'
  int exponent = 0;
  for (const char* p = e + 2; p < r.ptr; ++p) exponent = exponent * 10 + (*p - '0');
  d.exponent = e[1] == '-' ? -exponent : exponent;
}

#if defined(__SIZEOF_INT128__)
using U128 = unsigned __int128;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr uint64_t kTen15 = 1000000000000000ull;
constexpr uint64_t kTen16 = 10000000000000000ull;

void Write16(char* out, uint64_t n) {
  for (int i = 14; i >= 0; i -= 2) {
    uint32_t pair = static_cast<uint32_t>(n % 100);
    n /= 100;
    std::memcpy(out + i, kDigitPairs + 2 * pair, 2);
  }
}

// round(m * 2^q * 10^p) when it can be computed exactly in 128 bits; false otherwise.
bool ScaledRounded(uint64_t m, int q, int p, uint64_t& out) {
  U128 quotient, remainder, half;
  if (p >= 0) {
    if (p > 30) return false;
    U128 product = m;
    for (int i = 0; i < p; ++i) product *= 5;  // 5^30 < 2^70, m < 2^53: fits
    int shift = q + p;
    if (shift >= 0) {
      if (shift >= 64 || (product >> (64 - shift)) != 0) return false;
      out = static_cast<uint64_t>(product << shift);
      return true;
    }
    int right = -shift;
    if (right >= 127) return false;
    quotient = product >> right;
    remainder = product - (quotient << right);
    half = U128{1} << (right - 1);
  } else {
    if (q < 0 || q > 74 || -p > 22) return false;
    U128 numerator = U128{m} << q;
    U128 divisor = 1;
    for (int i = 0; i < -p; ++i) divisor *= 10;
    quotient = numerator / divisor;
    remainder = numerator % divisor;
    // Compare 2 * remainder with the divisor (both below 2^77).
    remainder *= 2;
    half = divisor;
  }
  if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
  if (quotient >> 64) return false;
  out = static_cast<uint64_t>(quotient);
  return true;
}

// The exact integer path for values whose 16 digits come from one 128-bit product or quotient.
bool DigitsFast(double magnitude, Digits16& d) {
  uint64_t bits;
  std::memcpy(&bits, &magnitude, 8);
  int biased = static_cast<int>(bits >> 52) & 0x7FF;
  if (biased == 0) return false;  // subnormal: far outside the fast range
  uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  int q = biased - 1075;
  int x = static_cast<int>(std::floor((biased - 1023) * 0.30102999566398119521));
  if (x < -15 || x > 37) return false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    uint64_t n;
    if (!ScaledRounded(m, q, 15 - x, n)) return false;
    if (n >= kTen16) {
      ++x;
    } else if (n < kTen15) {
      --x;
    } else {
      Write16(d.digits, n);
      d.exponent = x;
      return true;
    }
  }
  return false;
}
#else
bool DigitsFast(double, Digits16&) { return false; }
#endif

void AppendSpecial(std::string& out, double value) {
  bool negative = std::signbit(value);
  if (std::isinf(value)) {
    out += negative ? "-1.#INF00000000000" : "1.#INF00000000000";
  } else {
    out += negative ? "-1.#IND00000000000" : "1.#QNAN0000000000";
  }
}

// "%#.16g" from the digits, then the trailing-zero cut.
void AppendFormatted(std::string& out, bool negative, const Digits16& d) {
  char buffer[40];
  int n = 0;
  if (negative) buffer[n++] = '-';
  int x = d.exponent;
  if (x < -4 || x >= 16) {
    buffer[n++] = d.digits[0];
    buffer[n++] = '.';
    std::memcpy(buffer + n, d.digits + 1, 15);
    n += 15;
    buffer[n++] = 'e';
    buffer[n++] = x < 0 ? '-' : '+';
    int a = x < 0 ? -x : x;
    buffer[n++] = static_cast<char>('0' + a / 100);
    buffer[n++] = static_cast<char>('0' + a / 10 % 10);
    buffer[n++] = static_cast<char>('0' + a % 10);
  } else if (x >= 0) {
    std::memcpy(buffer + n, d.digits, x + 1);
    n += x + 1;
    buffer[n++] = '.';
    std::memcpy(buffer + n, d.digits + x + 1, 15 - x);
    n += 15 - x;
  } else {
    buffer[n++] = '0';
    buffer[n++] = '.';
    for (int i = 0; i < -x - 1; ++i) buffer[n++] = '0';
    std::memcpy(buffer + n, d.digits, 16);
    n += 16;
  }
  if (buffer[n - 1] == '0') {
    int last = n - 1;
    while (last > 0 && buffer[last] == '0') --last;
    int p = last;
    while (p >= 0 && buffer[p] >= '0' && buffer[p] <= '9') --p;
    if (p >= 0 && buffer[p] == '.') n = last + 2;  // keep one zero after the last non-zero digit
  }
  out.append(buffer, n);
}

void AppendReal(std::string& out, double value, bool allowFast) {
  if (!std::isfinite(value)) {
    AppendSpecial(out, value);
    return;
  }
  bool negative = std::signbit(value);
  double magnitude = std::fabs(value);
  Digits16 d;
  if (magnitude == 0.0) {
    std::memset(d.digits, '0', 16);
    d.exponent = 0;
  } else if (!allowFast || !DigitsFast(magnitude, d)) {
    DigitsByLibrary(magnitude, d);
  }
  AppendFormatted(out, negative, d);
}

}  // namespace

void AppendJsonReal(std::string& out, double value) { AppendReal(out, value, true); }

void AppendJsonRealReference(std::string& out, double value) { AppendReal(out, value, false); }

void AppendJsonInt(std::string& out, int32_t value) {
  char buffer[12];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

void AppendJsonUInt(std::string& out, uint32_t value) {
  char buffer[12];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

bool QuickJsonReal(const char* begin, const char* end, double& out) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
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
    for (; p != end && digit(*p) && exponent < 1000; ++p) exponent = exponent * 10 + (*p - '0');
    if (p == exponentStart) return false;
    scale += negativeExponent ? -exponent : exponent;
  }
  if (p != end || significant > 19 || mantissa > (uint64_t{1} << 53) || scale < -22 || scale > 22) {
    return false;
  }
  double value = static_cast<double>(mantissa);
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
    scale = firstSignificant < point ? point - firstSignificant : -(firstSignificant - point - 1);
    if (mantissaEnd < p) {
      const char* e = mantissaEnd + 1;
      bool negativeExponent = *e == '-';
      if (*e == '+' || *e == '-') ++e;
      long long exponent = 0;
      for (; e < p && exponent < 100000; ++e) exponent = exponent * 10 + (*e - '0');
      scale += negativeExponent ? -exponent : exponent;
    }
    magnitude = scale > 0 ? HUGE_VAL : 0.0;
  } else if (r.ec != std::errc()) {
    return false;
  }
  out = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace prisk::json
