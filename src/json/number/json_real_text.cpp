// The real rule into a buffer: "%#.16g" digits by a 128-bit scaled product (the C++ library's
// formatter where the product leaves the rounding open), the layout and the trailing-zero cut.
#include "json/number/json_real_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "json/number/json_product128.h"
#include "json/number/json_real_text_powers.h"

namespace prisk::json {

namespace {

// The 16 significant digits of a finite non-zero |value| and its decimal exponent X
// (value ~ d.ddd... x 10^X), correctly rounded, ties to even (as printf in the C locale).
struct Digits16 {
  char digits[32];  // 16 digits, then zeros so that a copy of 16 may start anywhere in them
  int exponent;
  int trailingZeros;  // of the 16 digits
};

int TrailingZeroDigits(const char* digits);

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
  d.trailingZeros = TrailingZeroDigits(d.digits);
}

constexpr uint64_t kTen8 = 100000000ull;
constexpr uint64_t kTen15 = 1000000000000000ull;
constexpr uint64_t kTen16 = 10000000000000000ull;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Eight decimal digits of n < 10^8. The quotients are products and shifts, exact over the range
// (n / 10^4 for n < 10^8, m / 100 for m < 10^4).
inline void Write8(char* out, uint32_t n) {
  const uint32_t high = static_cast<uint32_t>((uint64_t{n} * 3518437209u) >> 45);
  const uint32_t low = n - high * 10000;
  const uint32_t highPair = (high * 5243) >> 19;
  const uint32_t lowPair = (low * 5243) >> 19;
  std::memcpy(out, kDigitPairs + 2 * highPair, 2);
  std::memcpy(out + 2, kDigitPairs + 2 * (high - highPair * 100), 2);
  std::memcpy(out + 4, kDigitPairs + 2 * lowPair, 2);
  std::memcpy(out + 6, kDigitPairs + 2 * (low - lowPair * 100), 2);
}

// The trailing zero digits of 0 < n < 10^8 (counted on the number: reading back the digits
// just stored in pieces would wait for the stores).
inline int TrailingZeros8(uint32_t n) {
  int zeros = 0;
  if (n % 10000 == 0) {
    n /= 10000;
    zeros += 4;
  }
  if (n % 100 == 0) {
    n /= 100;
    zeros += 2;
  }
  return n % 10 == 0 ? zeros + 1 : zeros;
}

// The digits of m * 2^q (m < 2^53, not zero) as n = round(m * 2^q * 10^(15 - X)) with
// 10^15 <= n < 10^16. The power of ten is rounded down to 128 bits, so the 64 fraction bits
// of the product fall short of the exact fraction by less than two units: the rounding is
// decided unless they lie within that distance of one half (exact ties included), where this
// gives up and the library decides.
bool DigitsByProduct(uint64_t m, int q, Digits16& d) {
  const int shiftUp = std::countl_zero(m);
  const uint64_t mantissa = m << shiftUp;  // top bit set
  const int binaryExponent = q - shiftUp + 63;
  // floor(binaryExponent * log10(2)) or one less; the loop below corrects it.
  int x = (binaryExponent * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int p = 15 - x;
    if (p < kMinPowerOfTen || p > kMaxPowerOfTen) return false;
    const PowerOfTen& power = PowerOfTenAt(p);
    // The 192-bit product mantissa * power, as words w2 w1 (w0 is below the fraction bits).
    const detail::Product128 low = detail::Multiply64(mantissa, power.low);
    const detail::Product128 high = detail::Multiply64(mantissa, power.high);
    const uint64_t w1 = high.low + low.high;
    const uint64_t w2 = high.high + (w1 < high.low ? 1 : 0);
    // The product's binary point stands `shift` bits up: shift - 128 bits into w2.
    const int shift = -(q - shiftUp + PowerOfTenExponent(p));
    const int intoHigh = shift - 128;
    if (intoHigh <= 0 || intoHigh >= 64) return false;
    uint64_t n = w2 >> intoHigh;
    const uint64_t fraction = (w2 << (64 - intoHigh)) | (w1 >> intoHigh);
    if (n >= kTen16) {
      ++x;
      continue;
    }
    if (n < kTen15) {
      --x;
      continue;
    }
    constexpr uint64_t kHalf = uint64_t{1} << 63;
    if (fraction > kHalf) {
      ++n;
    } else if (fraction >= kHalf - 2) {
      return false;  // within the error of one half
    }
    if (n == kTen16) {  // rounded up to the next power of ten
      n = kTen15;
      ++x;
    }
    const uint32_t high8 = static_cast<uint32_t>(n / kTen8);
    const uint32_t low8 = static_cast<uint32_t>(n - high8 * kTen8);
    Write8(d.digits, high8);
    Write8(d.digits + 8, low8);
    d.exponent = x;
    d.trailingZeros = low8 != 0 ? TrailingZeros8(low8) : 8 + TrailingZeros8(high8);
    return true;
  }
  return false;
}

char* WriteSpecial(char* out, double value) {
  const bool negative = std::signbit(value);
  const char* text;
  if (std::isinf(value)) {
    text = negative ? "-1.#INF00000000000" : "1.#INF00000000000";
  } else {
    text = negative ? "-1.#IND00000000000" : "1.#QNAN0000000000";
  }
  const size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

// The count of '0' characters that end the 16 digits.
int TrailingZeroDigits(const char* digits) {
  constexpr uint64_t kZeros = 0x3030303030303030ull;
  uint64_t low, high;
  std::memcpy(&low, digits, 8);
  std::memcpy(&high, digits + 8, 8);
  low ^= kZeros;
  high ^= kZeros;
  if constexpr (std::endian::native == std::endian::little) {
    if (high != 0) return std::countl_zero(high) / 8;
    return 8 + (low != 0 ? std::countl_zero(low) / 8 : 8);
  } else {
    if (high != 0) return std::countr_zero(high) / 8;
    return 8 + (low != 0 ? std::countr_zero(low) / 8 : 8);
  }
}

// "%#.16g" from the digits, then the trailing-zero cut: in the fixed form, zeros at the end are
// dropped until one zero stays after the last non-zero digit (or after the point), and a text
// that would end in its point gets a "0" after it. The
// exponent form ends with its exponent, which the cut leaves alone. Copies are of fixed
// length and may write past the text's end, within the caller's kRealTextRoom bytes.
char* WriteFormatted(char* out, bool negative, Digits16& d) {
  if (negative) *out++ = '-';
  std::memset(d.digits + 16, '0', 16);
  const int x = d.exponent;
  if (x < -4 || x >= 16) {
    out[0] = d.digits[0];
    out[1] = '.';
    std::memcpy(out + 2, d.digits + 1, 16);
    out[17] = 'e';
    out[18] = x < 0 ? '-' : '+';
    const int a = x < 0 ? -x : x;
    out[19] = static_cast<char>('0' + a / 100);
    std::memcpy(out + 20, kDigitPairs + 2 * (a % 100), 2);
    return out + 22;
  }
  const int zeros = d.trailingZeros;
  int length, trailing;
  if (x >= 0) {
    std::memcpy(out, d.digits, 16);
    out[x + 1] = '.';
    std::memcpy(out + x + 2, d.digits + x + 1, 16);
    // Sixteen integer digits leave none after the point; a "0" follows it (the copy above
    // put one there), since a number that ends in its point is no JSON number.
    length = x == 15 ? 18 : 17;
    trailing = zeros < 15 - x ? zeros : 15 - x;  // the zeros stop at the point
  } else {
    std::memcpy(out, "0.000", 6);
    std::memcpy(out + 1 - x, d.digits, 16);
    length = 17 - x;
    trailing = zeros;
  }
  if (trailing > 1) length -= trailing - 1;
  return out + length;
}

char* WriteReal(char* out, double value, bool allowProduct) {
  if (!std::isfinite(value)) return WriteSpecial(out, value);
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  Digits16 d;
  if (magnitude == 0.0) {
    std::memset(d.digits, '0', 16);
    d.exponent = 0;
    d.trailingZeros = 16;
  } else {
    uint64_t bits;
    std::memcpy(&bits, &magnitude, 8);
    const int biased = static_cast<int>(bits >> 52);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    const uint64_t m = biased == 0 ? fraction : fraction | (uint64_t{1} << 52);
    const int q = (biased == 0 ? 1 : biased) - 1075;
    if (!allowProduct || !DigitsByProduct(m, q, d)) DigitsByLibrary(magnitude, d);
  }
  return WriteFormatted(out, negative, d);
}

}  // namespace

char* WriteJsonReal(char* out, double value) { return WriteReal(out, value, true); }

char* WriteJsonRealReference(char* out, double value) { return WriteReal(out, value, false); }

}  // namespace prisk::json
