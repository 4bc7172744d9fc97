// The 128-bit product path for decimal reals against the C++ library's correctly rounded
// reader: whatever it accepts must be the same double, bit for bit. Mantissas of every length
// to 19 digits, exponents across the table and past its ends (declined), exact ties between two
// doubles, and the share it accepts.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include "json/reader/json_reader_real.h"

namespace {

using prisk::json::detail::kMaxPowerOfFive;
using prisk::json::detail::kMinPowerOfFive;
using prisk::json::detail::ProductDecimalToDouble;

uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct Tally {
  uint64_t accepted = 0;
  uint64_t tried = 0;
};

// Checks one mantissa and exponent both signs; counts what the path accepted.
void ExpectSameAsLibrary(uint64_t mantissa, int exponent, Tally& tally) {
  char text[48];
  int length = std::snprintf(text, sizeof text, "%llue%d",
                             static_cast<unsigned long long>(mantissa), exponent);
  double expected = 0;
  auto result = std::from_chars(text, text + length, expected);
  for (bool negative : {false, true}) {
    double got = 0;
    ++tally.tried;
    if (!ProductDecimalToDouble(mantissa, exponent, negative, got)) continue;
    ++tally.accepted;
    ASSERT_EQ(result.ec, std::errc()) << text;
    ASSERT_EQ(Bits(got), Bits(negative ? -expected : expected)) << (negative ? "-" : "") << text;
  }
}

uint64_t Power10(int n) {
  uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

TEST(ReaderRealProduct, RandomMantissasOfEveryLengthAcrossTheTable) {
  std::mt19937_64 random(12);
  Tally tally;
  for (int digits = 1; digits <= 19; ++digits) {
    uint64_t low = Power10(digits - 1), span = Power10(digits) - low;
    for (int i = 0; i < 60000; ++i) {
      uint64_t mantissa = low + random() % span;
      int exponent =
          kMinPowerOfFive + static_cast<int>(random() % (kMaxPowerOfFive - kMinPowerOfFive + 1));
      ExpectSameAsLibrary(mantissa, exponent, tally);
      // Small exponents, where JSON reals mostly are.
      ExpectSameAsLibrary(mantissa, static_cast<int>(random() % 61) - 30, tally);
    }
  }
  // Most are taken: the undecided products, and exact ones of short mantissas (their bits below
  // the rounding bit are all zeros), are left to the long way.
  EXPECT_GT(tally.accepted, tally.tried * 85 / 100);
}

TEST(ReaderRealProduct, ShapesOfTheNumberHeavyDocument) {
  // "%.17g" reals below one, as their digits and the count after the point.
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> unit(0, 1);
  Tally tally;
  for (int i = 0; i < 400000; ++i) {
    char text[48];
    double source = unit(random) * (i % 2 ? 1e-3 : 1e3);
    std::snprintf(text, sizeof text, "%.17e", source);
    uint64_t mantissa = 0;
    const char* p = text;
    for (; *p != 'e'; ++p) {
      if (*p != '.') mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    }
    int exponent = std::atoi(p + 1) - 17;
    if (mantissa == 0) continue;
    ExpectSameAsLibrary(mantissa / 10, exponent + 1, tally);  // 17 digits
    ExpectSameAsLibrary(mantissa, exponent, tally);           // 18 digits
    ExpectSameAsLibrary(mantissa * 10 + 7, exponent - 1, tally);
  }
  EXPECT_GT(tally.accepted, tally.tried * 90 / 100);
}

TEST(ReaderRealProduct, BoundariesAndTies) {
  Tally tally;
  const uint64_t edges[] = {1,
                            9,
                            10,
                            (uint64_t{1} << 53) - 1,
                            uint64_t{1} << 53,
                            (uint64_t{1} << 53) + 1,
                            (uint64_t{1} << 54) + 2,
                            (uint64_t{1} << 63) - 1,
                            uint64_t{1} << 63,
                            9999999999999999999ull,
                            1000000000000000000ull,
                            4503599627370497ull,
                            17976931348623157ull,
                            22250738585072014ull,
                            49406564584124654ull};
  for (uint64_t mantissa : edges) {
    for (int exponent = kMinPowerOfFive - 3; exponent <= kMaxPowerOfFive + 3; ++exponent) {
      ExpectSameAsLibrary(mantissa, exponent, tally);
    }
  }
  // Outside the table and at zero: declined.
  double out = 0;
  EXPECT_FALSE(ProductDecimalToDouble(1, kMinPowerOfFive - 1, false, out));
  EXPECT_FALSE(ProductDecimalToDouble(1, kMaxPowerOfFive + 1, false, out));
  EXPECT_FALSE(ProductDecimalToDouble(0, 5, true, out));
  std::mt19937_64 random(8);
  // Exact ties: an odd 54-bit integer times a power of two is halfway between two doubles.
  for (int i = 0; i < 200000; ++i) {
    uint64_t tie = (random() >> 10) | (uint64_t{1} << 53) | 1;
    for (int q = 0; q <= 22; ++q) {
      uint64_t five = 1;
      for (int k = 0; k < q; ++k) five *= 5;
      uint64_t k = tie / five | 1;  // an odd multiple of 5^q near the tie: still a tie
      if ((k * five) >> 53 != 1) continue;
      ExpectSameAsLibrary(k, q, tally);  // k * 5^q * 2^q
      if (q <= 4) ExpectSameAsLibrary(k * five * five, -q, tally);
    }
    ExpectSameAsLibrary(tie, 0, tally);
    ExpectSameAsLibrary(tie - 1, 0, tally);
    ExpectSameAsLibrary(tie + 1, 0, tally);
  }
}

}  // namespace
