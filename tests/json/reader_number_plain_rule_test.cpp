// Number tokens as the reader reads them against the plain rule, computed without any of the
// reader's code: the integer rule digit by digit, and the C library's strtod (the longest
// leading decimal number, correctly rounded) for every other token. The tokens are generated
// around each place where the reader's quick paths compute differently: mantissas at and
// around every multiple of 2^64 up to 21 digits (the 64-bit accumulator wraps there), 2^53,
// 2^63, 10^19, the integer type limits, the exact powers of ten and the product table's
// exponents, the subnormal and overflow edges; digit runs of every length up to 400, with the
// decimal point at every place, leading and trailing zeros and exponents.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "class_test_fixture.h"
#include "json/reader/json_reader.h"
#include "json/value/json_value.h"

namespace {

using prisk::json::JsonType;
using prisk::json::JsonValue;
using prisk::json::ParseJsonText;

struct PlainReading {
  bool ok;
  JsonType type;
  int64_t integer;  // Int and UInt
  double real;      // Real
};

// Integer tokens (an optional "-" and digits only) by the integer rule: a tenth of the range
// reached before a digit makes the token a real. Every other token by strtod.
PlainReading ReadPlainly(const std::string& token) {
  const size_t first = token[0] == '-' ? 1 : 0;
  if (token.find_first_not_of("0123456789", first) == std::string::npos) {
    const bool negative = first == 1;
    const uint64_t threshold = negative ? 214748364u : 429496729u;
    uint64_t value = 0;
    bool fits = true;
    for (size_t i = first; i < token.size(); ++i) {
      if (value >= threshold) {
        fits = false;
        break;
      }
      value = value * 10 + static_cast<uint64_t>(token[i] - '0');
    }
    if (fits) {
      if (negative) return {true, JsonType::Int, -static_cast<int64_t>(value), 0};
      return {true, value <= 2147483647u ? JsonType::Int : JsonType::UInt,
              static_cast<int64_t>(value), 0};
    }
  }
  char* end = nullptr;
  const double real = std::strtod(token.c_str(), &end);
  if (end == token.c_str()) return {false, JsonType::Null, 0, 0};
  return {true, JsonType::Real, 0, real};
}

uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The token read alone, as an array element, and followed by eight more bytes (its digit runs
// then read by words to their last digit, alone near the end of the text by bytes); a
// mismatch names the text.
void ExpectPlainReading(const std::string& token) {
  const PlainReading expected = ReadPlainly(token);
  for (const std::string& text : {token, "[" + token + ",1]", "[" + token + "        ]"}) {
    JsonValue value;
    std::string error;
    const bool ok = ParseJsonText(text, false, value, error);
    ASSERT_EQ(ok, expected.ok) << text << "\n" << error;
    if (!ok) continue;
    const JsonValue& number = value.IsArray() ? value.At(0) : value;
    ASSERT_EQ(number.Type(), expected.type) << text;
    if (expected.type == JsonType::Int) {
      ASSERT_EQ(number.IntValue(), expected.integer) << text;
    } else if (expected.type == JsonType::UInt) {
      ASSERT_EQ(number.UIntValue(), expected.integer) << text;
    } else {
      ASSERT_EQ(Bits(number.RealValue()), Bits(expected.real))
          << text << " read as " << number.RealValue() << ", strtod " << expected.real;
    }
  }
}

// Decimal digits of unsigned big numbers, for the multiples of 2^64 on builds without a
// 128-bit integer type.
std::string TimesSmall(const std::string& digits, unsigned factor) {
  std::string out(digits.size(), '0');
  unsigned carry = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    unsigned d = static_cast<unsigned>(digits[i] - '0') * factor + carry;
    out[i] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  while (carry != 0) {
    out.insert(out.begin(), static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
  return out;
}

std::string PlusSigned(std::string digits, int delta) {
  if (delta >= 0) {
    for (size_t i = digits.size(); delta != 0; --i) {
      if (i == 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + delta % 10));
        delta /= 10;
        ++i;
        continue;
      }
      int d = (digits[i - 1] - '0') + delta;
      digits[i - 1] = static_cast<char>('0' + d % 10);
      delta = d / 10;
    }
    return digits;
  }
  int borrow = -delta;
  for (size_t i = digits.size(); borrow != 0 && i-- > 0;) {
    int d = (digits[i] - '0') - borrow % 10;
    borrow /= 10;
    if (d < 0) {
      d += 10;
      ++borrow;
    }
    digits[i] = static_cast<char>('0' + d);
  }
  const size_t nonZero = digits.find_first_not_of('0');
  return nonZero == std::string::npos ? "0" : digits.substr(nonZero);
}

constexpr const char* kTwoTo64 = "18446744073709551616";

// The forms one digit string takes as tokens: whole, negative, behind leading zeros, followed
// by zeros, the decimal point at every place, and exponents.
void ExpectEveryFormOf(const std::string& digits, const std::vector<std::string>& exponents) {
  for (int trailing : {0, 1, 2, 3, 5, 8, 13}) {
    const std::string run = digits + std::string(static_cast<size_t>(trailing), '0');
    for (const std::string& sign : {std::string(), std::string("-")}) {
      ExpectPlainReading(sign + run);
      ExpectPlainReading(sign + "000" + run);
      for (size_t point = 1; point <= run.size(); ++point) {
        const std::string real =
            run.substr(0, point) + "." + run.substr(point) + (point == run.size() ? "0" : "");
        ExpectPlainReading(sign + real);
        for (const std::string& e : exponents) ExpectPlainReading(sign + real + e);
      }
      for (int zeros : {0, 1, 7, 8, 9, 15, 16, 17}) {
        ExpectPlainReading(sign + "0." + std::string(static_cast<size_t>(zeros), '0') + run);
      }
      for (const std::string& e : exponents) ExpectPlainReading(sign + run + e);
    }
  }
}

// The reader's accumulator wraps modulo 2^64: k * 2^64 (k = 1..5 are the 20-digit ones) and its
// neighbours, where a wrapped mantissa of zero once stopped the digit count.
TEST(ReaderNumberPlainRule, MultiplesOfTwoTo64AndTheirNeighbours) {
  const std::vector<std::string> exponents = {"e0", "e-1", "e+2", "E-19", "e-40", "e300"};
  for (unsigned k = 1; k <= 6; ++k) {
    const std::string multiple = TimesSmall(kTwoTo64, k);
    for (int delta : {0, -1, 1, -10, 10}) ExpectEveryFormOf(PlusSigned(multiple, delta), exponents);
  }
  // Every multiple up to 21 digits (k up to 54), and some far beyond, in fewer forms.
  for (unsigned k = 7; k <= 600; k += k < 60 ? 1 : 37) {
    const std::string multiple = TimesSmall(kTwoTo64, k);
    for (const std::string& token :
         {multiple, multiple + "000", "-" + multiple,
          multiple.substr(0, 19) + "." + multiple.substr(19), "0.00" + multiple, multiple + "e-20",
          multiple.substr(0, 1) + "." + multiple.substr(1)}) {
      ExpectPlainReading(token);
    }
  }
}

// The other places the quick paths change: 2^53 (one exact IEEE operation), 2^63 (the
// product's normalisation), 10^19 (19 significant digits), the integer limits.
TEST(ReaderNumberPlainRule, OtherWrapPointsOfTheQuickPaths) {
  const std::vector<std::string> exponents = {"e0", "e-22", "e22", "e-23", "e23", "e-100", "e100"};
  for (const char* edge : {"9007199254740992", "9223372036854775808", "10000000000000000000",
                           "9999999999999999999", "18446744073709551615"}) {
    for (int delta : {0, -1, 1, -2, 2}) ExpectEveryFormOf(PlusSigned(edge, delta), exponents);
  }
  for (const char* edge : {"214748364", "2147483647", "2147483648", "2147483639", "2147483640",
                           "2147483649", "429496729", "4294967289", "4294967290", "4294967295",
                           "4294967296", "4294967299", "42949672890", "21474836390"}) {
    for (int delta : {-1, 0, 1}) {
      const std::string digits = PlusSigned(edge, delta);
      for (const std::string& token : {digits, "-" + digits, "0000" + digits, "-00" + digits,
                                       digits + ".0", digits + "e0", digits + "0"}) {
        ExpectPlainReading(token);
      }
    }
  }
}

// Exponents across the exact powers of ten (22), the product's table (-100..100), the
// subnormal range and overflow, for mantissas of 1 to 19 digits, as exponents and as zeros
// before the digits or after them.
TEST(ReaderNumberPlainRule, ExponentsAcrossEveryTableEdge) {
  std::mt19937_64 random(2464);
  std::vector<std::string> mantissas = {"1",
                                        "5",
                                        "9",
                                        "17",
                                        "4503599627370497",
                                        "9007199254740993",
                                        "1844674407370955161",
                                        "9999999999999999999",
                                        "2470328229206232",
                                        "2225073858507201",
                                        "1797693134862315"};
  for (int length = 1; length <= 19; ++length) {
    std::string digits;
    for (int d = 0; d < length; ++d) digits += static_cast<char>('0' + random() % 10);
    digits[0] = static_cast<char>('1' + random() % 9);
    mantissas.push_back(digits);
  }
  for (const std::string& m : mantissas) {
    for (int e = -360; e <= 330; ++e) {
      if (std::abs(e) > 30 && std::abs(e) < 95 && e % 7 != 0) continue;
      if (std::abs(e) > 105 && std::abs(e) < 280 && e % 11 != 0) continue;
      const std::string exponent = std::to_string(e);
      ExpectPlainReading(m + "e" + exponent);
      ExpectPlainReading("-" + m.substr(0, 1) + "." + m.substr(1) + "E" + exponent);
    }
    for (int zeros : {20, 21, 22, 23, 99, 100, 101, 300, 310, 320, 330}) {
      ExpectPlainReading("0." + std::string(static_cast<size_t>(zeros), '0') + m);
      ExpectPlainReading(m + std::string(static_cast<size_t>(zeros), '0'));
      ExpectPlainReading(m + std::string(static_cast<size_t>(zeros), '0') + ".5e-" +
                         std::to_string(zeros));
    }
  }
}

// Digit runs of every length to 400: random digits, runs of nines and of zeros with one digit,
// the decimal point at places around the 19th and 20th significant digit, leading zeros.
TEST(ReaderNumberPlainRule, TokensOfEveryLength) {
  std::mt19937_64 random(400);
  for (size_t length = 1; length <= 400; ++length) {
    std::vector<std::string> runs;
    for (int i = 0; i < 3; ++i) {
      std::string digits;
      for (size_t d = 0; d < length; ++d) digits += static_cast<char>('0' + random() % 10);
      runs.push_back(digits);
    }
    runs.push_back(std::string(length, '9'));
    std::string one(length, '0');
    one[random() % length] = static_cast<char>('1' + random() % 9);
    runs.push_back(one);
    for (const std::string& run : runs) {
      ExpectPlainReading(run);
      ExpectPlainReading("-" + run);
      std::vector<size_t> points = {1, (length + 1) / 2, length};
      for (size_t at : {8, 16, 17, 18, 19, 20, 21, 24}) {
        if (at < length) points.push_back(at);
      }
      for (size_t point : points) {
        const std::string real = run.substr(0, point) + "." + run.substr(point) + "1";
        ExpectPlainReading(real);
        ExpectPlainReading("0.0" + real.substr(0, point) + real.substr(point + 1) + "e" +
                           std::to_string(static_cast<int>(random() % 700) - 350));
        ExpectPlainReading("-00" + real + "e-" + std::to_string(length));
      }
    }
  }
}

}  // namespace

namespace prisk_test {
namespace {

// The case the 2^64 wrap broke, through the class as a program sees it.
using NumberPlainRuleThroughTheClass = JsonClassTest;

TEST_P(NumberPlainRuleThroughTheClass, MultipleOfTwoTo64IsARealOfItsValue) {
  NewParsed("v", "[18446744073709551616,1844674407370955161.6,36893488147419103232000]");
  EXPECT_EQ(Compact("v"), "[1.844674407370955e+019,1.844674407370955e+018,3.689348814741910e+022]");
  for (int index : {0, 1, 2}) {
    EXPECT_EQ(Call("v", "GetDoubleElement", {Int(index)}).value("double", 0.0),
              index == 0   ? 18446744073709551616.0
              : index == 1 ? 1844674407370955161.6
                           : 36893488147419103232000.0);
  }
  Json element = Call("v", "GetElement", {Int(0)});
  EXPECT_EQ(Type(ObjName(element)), 3);
}

PRISK_JSON_CLASS_SUITE(NumberPlainRuleThroughTheClass);

}  // namespace
}  // namespace prisk_test
