// Decimal reals with up to 19 significant digits to the correctly rounded double, for the
// mantissas and exponents one IEEE operation cannot take exactly: the mantissa times a 128-bit
// power of five (Eisel and Lemire's method). Only results that the product settles beyond
// doubt are taken; near a rounding boundary, in the subnormal range and past the largest double
// the caller reads the token the long way.
#pragma once

#include <cstdint>
#include <cstring>

#include "json/number/json_product128.h"
#include "json/reader/json_reader_real_powers.h"

namespace prisk::json::detail {

// mantissa * 10^exponent (mantissa exact, non-zero) as a double in `out`; false when the
// product leaves the result in any doubt or it is subnormal, infinite or outside the table.
inline bool ProductDecimalToDouble(uint64_t mantissa, int exponent, bool negative,
                                   double& out) noexcept {
  if (mantissa == 0 || exponent < kMinPowerOfFive || exponent > kMaxPowerOfFive) return false;
  int leadingZeros = __builtin_clzll(mantissa);
  uint64_t normalized = mantissa << leadingZeros;
  // The first 128 bits of the power's significand give the product to within one unit of its
  // high word (the rest of the power adds below the low word and can carry once).
  Product128 product = Multiply64(normalized, kPowersOfFive128[exponent - kMinPowerOfFive][0]);
  int upperBit = static_cast<int>(product.high >> 63);
  int shift = upperBit + 9;  // 54 bits stay: the double's 53 and the rounding bit
  // The bits below the rounding bit: all ones or all zeros, and a carry or the powers' error
  // could move the rounding bit, or the value could be a tie.
  uint64_t below = product.high & ((uint64_t{1} << (shift - 1)) - 1);
  if (below == 0 || below == (uint64_t{1} << (shift - 1)) - 1) return false;
  uint64_t bits = product.high >> shift;
  // The binary exponent: floor(exponent * log2(10)) for the power, and the normalisations.
  int power2 = (((152170 + 65536) * exponent) >> 16) + 63 + upperBit - leadingZeros + 1023;
  if (power2 <= 0) return false;
  bits = (bits + (bits & 1)) >> 1;
  if (bits >= (uint64_t{2} << 52)) {
    bits >>= 1;
    ++power2;
  }
  if (power2 >= 0x7FF) return false;
  bits &= ~(uint64_t{1} << 52);
  bits |= static_cast<uint64_t>(power2) << 52;
  if (negative) bits |= uint64_t{1} << 63;
  std::memcpy(&out, &bits, sizeof out);
  return true;
}

}  // namespace prisk::json::detail
