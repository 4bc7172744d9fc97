// The powers of ten the real writer scales by: 10^p ~ (high * 2^64 + low) * 2^e for p from
// -295 to 341, the 128-bit significand rounded down with its top bit set. The table is held in
// two files (json_real_text_powers_*.cpp), below one and from one.
#pragma once

#include <cstdint>

namespace prisk::json {

struct PowerOfTen {
  uint64_t high;
  uint64_t low;
};

constexpr int kMinPowerOfTen = -295;
constexpr int kMaxPowerOfTen = 341;
constexpr int kPowersBelowOne = -kMinPowerOfTen;    // 10^-1, 10^-2, ...
constexpr int kPowersFromOne = kMaxPowerOfTen + 1;  // 10^0, 10^1, ...

extern const PowerOfTen kPowersOfTenBelowOne[kPowersBelowOne];
extern const PowerOfTen kPowersOfTenFromOne[kPowersFromOne];

// 10^p for kMinPowerOfTen <= p <= kMaxPowerOfTen.
inline const PowerOfTen& PowerOfTenAt(int p) {
  return p < 0 ? kPowersOfTenBelowOne[-p - 1] : kPowersOfTenFromOne[p];
}

// Its binary exponent e: floor(p * log2(10)) - 127 (the multiplier is exact over the range).
constexpr int PowerOfTenExponent(int p) { return ((p * 1741647) >> 19) - 127; }
static_assert(PowerOfTenExponent(0) == -127 && PowerOfTenExponent(-1) == -131 &&
              PowerOfTenExponent(55) == 55 && PowerOfTenExponent(-295) == -1107 &&
              PowerOfTenExponent(341) == 1005);

}  // namespace prisk::json
