// The real rule of the text forms and the "%lf" scanning of real tokens, checked directly.
#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "json/number/json_number.h"

namespace {

using prisk::json::AppendJsonReal;
using prisk::json::AppendJsonRealReference;
using prisk::json::ScanJsonReal;

std::string Real(double value) {
  std::string out;
  AppendJsonReal(out, value);
  return out;
}

TEST(RealRule, WritesTheDocumentedForms) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.0, "2.0"},
      {100.0, "100.0"},
      {3.0, "3.0"},
      {1.5, "1.50"},
      {0.1, "0.10"},
      {123.456, "123.4560"},
      {12345678901.0, "12345678901.0"},
      {4294967295.0, "4294967295.0"},
      {1e20, "1.000000000000000e+020"},
      {1e-5, "1.000000000000000e-005"},
      {1e15, "1000000000000000.0"},  // the rule's text ends in the point: a 0 follows it
      {-1e15, "-1000000000000000.0"},
      {1798243261000000.0, "1798243261000000.0"},  // a microsecond timestamp
      {9999999999999998.0, "9999999999999998.0"},
      {1000000000000000.2, "1000000000000000.0"},
      {999999999999999.9, "999999999999999.9"},
      {1.0 / 3, "0.3333333333333333"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-2.5, "-2.50"},
      {1e-4, "0.00010"},                 // the smallest fixed-notation exponent
      {1e16, "1.000000000000000e+016"},  // the first exponent-form one
      {0.1 + 0.2, "0.30"},               // 0.30000000000000004 has 17 digits: rounded to 16
      {0.99999999999999994, "0.9999999999999999"},  // 16 digits, rounded down
      {123456789012345678.0, "1.234567890123457e+017"},
      {1e300, "1.000000000000000e+300"},
      {-1.5e-300, "-1.500000000000000e-300"},
      {5e-324, "4.940656458412465e-324"},
      {DBL_MAX, "1.797693134862316e+308"},
      {2.5e-5, "2.500000000000000e-005"},
      {1234.5e10, "12345000000000.0"},
      {1234567890123456.0, "1234567890123456.0"},  // 16 digits before the point: a 0 after
      {999999999999999.88, "999999999999999.9"},
      {99999999999999984.0, "9.999999999999998e+016"},
      {0.00012345678901234567, "0.0001234567890123457"},
      {0.000999999999999999999, "0.0010"},  // rounded up to the next power of ten
      {1e-100, "1.000000000000000e-100"},
      {1.5000000000000201e-310, "1.500000000000020e-310"},  // subnormal
      {9.9999999999999992e+22, "9.999999999999999e+022"},
      {2.2250738585072014e-308, "2.225073858507201e-308"},
  };
  for (const auto& c : cases) EXPECT_EQ(Real(c.value), c.text) << c.value;
}

TEST(RealRule, InfinitiesAndNaNsAsTheWindowsLibraryPrintsThem) {
  EXPECT_EQ(Real(HUGE_VAL), "1.#INF00000000000");
  EXPECT_EQ(Real(-HUGE_VAL), "-1.#INF00000000000");
  EXPECT_EQ(Real(std::numeric_limits<double>::quiet_NaN()), "1.#QNAN0000000000");
  EXPECT_EQ(Real(-std::numeric_limits<double>::quiet_NaN()), "-1.#IND00000000000");
}

// The fast digits must give the bytes of the library formatter on every double: random bit
// patterns over the whole range, plus values near powers of ten and ties at the 17th digit.
TEST(RealRule, FastPathEqualsTheCorrectlyRoundedFormatter) {
  std::mt19937_64 random(20240611);
  auto check = [](double v) {
    std::string fast, reference;
    AppendJsonReal(fast, v);
    AppendJsonRealReference(reference, v);
    ASSERT_EQ(fast, reference) << std::hexfloat << v;
  };
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, 8);
    if (std::isfinite(v)) check(v);
  }
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  for (int e = -20; e <= 40; ++e) {
    double scale = std::pow(10.0, e);
    check(scale);
    check(std::nextafter(scale, 0.0));
    check(std::nextafter(scale, HUGE_VAL));
    for (int i = 0; i < 500; ++i) check(unit(random) * scale);
    for (int i = 0; i < 200; ++i) check(std::round(unit(random) * 1e6) / 1e6 * scale);
  }
  for (int64_t n = 1; n < 5000; ++n) check(static_cast<double>(n) + 0.5);  // exact halves
}

// The digits come from a product with a power of ten rounded down to 128 bits (on the 32-bit
// build from 32-bit pieces): every power of ten and of two with its neighbours, the subnormal
// range, values whose 17th digit is an exact 5 (ties the product cannot decide), integers about
// 2^53 and 10^16, and a few million random bit patterns.
TEST(RealRule, ProductDigitsEqualTheLibraryAtTheEdges) {
  auto check = [](double v) {
    std::string fast, reference;
    AppendJsonReal(fast, v);
    AppendJsonRealReference(reference, v);
    ASSERT_EQ(fast, reference) << std::hexfloat << v;
  };
  auto around = [&](double v) {
    check(v);
    check(std::nextafter(v, 0.0));
    check(std::nextafter(v, HUGE_VAL));
  };
  for (int e = -324; e <= 308; ++e) around(std::pow(10.0, e));
  for (int e = -1074; e <= 1023; ++e) around(std::ldexp(1.0, e));
  around(DBL_MAX);
  around(DBL_MIN);
  for (uint64_t bits = 1; bits < 100000; ++bits) {  // the smallest subnormals
    double v;
    std::memcpy(&v, &bits, 8);
    check(v);
  }
  std::mt19937_64 random(20261223);
  for (int i = 0; i < 100000; ++i) {
    uint64_t bits = random() >> 12;  // random subnormals
    double v;
    std::memcpy(&v, &bits, 8);
    check(v);
    char tie[48];
    std::snprintf(tie, sizeof tie, "%llu5e%d",
                  static_cast<unsigned long long>(random() % 10000000000000000ull),
                  static_cast<int>(random() % 80) - 50);
    check(std::strtod(tie, nullptr));
  }
  for (int64_t k = -20000; k <= 20000; ++k) {
    check(9007199254740992.0 + 2.0 * k);
    check(1e16 + 2.0 * k);
    check(1e17 + 16.0 * k);
    check(static_cast<double>(k) * 0.001);
  }
  for (int i = 0; i < 3000000; ++i) {
    uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, 8);
    if (std::isfinite(v)) check(v);
  }
}

// The C library's printf ("%#.16g", exactly rounded in glibc and in MinGW's own printf) with
// the rule applied to its text: the exponent widened to three digits, the cut of trailing
// zeros, a 0 after a final point. An independent reference, with a third of the values in
// the sixteen-integer-digit range where the final point arises.
TEST(RealRule, AgreesWithExactPrintf) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(-30, 30);
  std::uniform_real_distribution<double> sixteenDigits(15, 16);
  for (int i = 0; i < 60000; ++i) {
    double v = std::pow(10.0, i % 3 == 0 ? sixteenDigits(random) : exponent(random));
    if (i % 3 == 1) v = std::round(v);
    if (random() % 2) v = -v;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%#.16g", v);
    std::string expected = buffer;
    size_t e = expected.find('e');
    if (e != std::string::npos && expected.size() - e == 4) expected.insert(e + 2, "0");
    if (expected.back() == '0') {
      size_t last = expected.find_last_not_of('0');
      size_t p = last;
      while (p != std::string::npos && p > 0 &&
             std::isdigit(static_cast<unsigned char>(expected[p])))
        --p;
      if (expected[p] == '.') expected.resize(last + 2);
    }
    if (expected.back() == '.') expected += '0';
    ASSERT_EQ(Real(v), expected) << buffer;
  }
}

TEST(RealScan, TakesTheLongestLeadingNumber) {
  const struct {
    const char* token;
    double value;
  } cases[] = {
      {"1-2", 1.0},
      {"1.2.3", 1.2},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"1.e5", 1e5},
      {"-.5", -0.5},
      {"2.5e-3", 0.0025},
      {"1E2", 100.0},
      {"0.1", 0.1},
      {"-0.0", -0.0},
      {"12e1-3", 120.0},
      {"1.7976931348623157e308", DBL_MAX},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"0.30000000000000004", 0.30000000000000004},
  };
  for (const auto& c : cases) {
    double value = -7;
    ASSERT_TRUE(ScanJsonReal(c.token, c.token + std::strlen(c.token), value)) << c.token;
    EXPECT_EQ(value, c.value) << c.token;
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.token;
  }
}

TEST(RealScan, OutOfRangeGivesInfinityOrZeroAndNoNumberFails) {
  auto scan = [](const char* token, double& value) {
    return ScanJsonReal(token, token + std::strlen(token), value);
  };
  double v = 0;
  ASSERT_TRUE(scan("1e400", v));
  EXPECT_EQ(v, HUGE_VAL);
  ASSERT_TRUE(scan("-123.4e999", v));
  EXPECT_EQ(v, -HUGE_VAL);
  ASSERT_TRUE(scan("1e-400", v));
  EXPECT_EQ(v, 0.0);
  ASSERT_TRUE(scan("-0.0001e-330", v));
  EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(std::signbit(v));
  ASSERT_TRUE(scan("4e-320", v));  // subnormal, not out of range
  EXPECT_GT(v, 0.0);
  for (const char* bad : {"-", "--1", ".", "-.", "-e5", "+-1", "e1"})
    EXPECT_FALSE(scan(bad, v)) << bad;
}

}  // namespace
