// Number tokens as the reader reads them in its one pass over the text, against the rules
// read the long way: the integer rule digit by digit, every real by the full "%lf" reader.
// Tokens sit at the end of the text and inside arrays and objects, around every limit of the
// quick forms (integer range, 19 significant digits, 2^53, powers of ten up to 22).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "json/number/json_number.h"
#include "json/reader/json_reader.h"
#include "json/value/json_value.h"

namespace {

using prisk::json::JsonType;
using prisk::json::JsonValue;
using prisk::json::ParseJsonText;
using prisk::json::ScanJsonReal;

struct Expected {
  bool ok;
  JsonType type;
  double value;  // of an integer too
};

// The integer rule as written: digits after an optional "-", accumulated while the value
// stays below a tenth of the type's range before each digit; otherwise a real.
Expected ReadTheLongWay(const std::string& token) {
  size_t first = token[0] == '-' ? 1 : 0;
  bool integer = token.find_first_not_of("0123456789", first) == std::string::npos;
  if (integer) {
    bool negative = first == 1;
    uint32_t threshold = negative ? 214748364u : 429496729u;
    uint64_t value = 0;
    bool fits = true;
    for (size_t i = first; i < token.size() && fits; ++i) {
      if (value >= threshold) fits = false;
      value = value * 10 + static_cast<uint64_t>(token[i] - '0');
    }
    if (fits) {
      if (negative) return {true, JsonType::Int, static_cast<double>(-static_cast<int64_t>(value))};
      return {true, value <= 2147483647u ? JsonType::Int : JsonType::UInt,
              static_cast<double>(value)};
    }
  }
  double real = 0;
  bool ok = ScanJsonReal(token.data(), token.data() + token.size(), real);
  return {ok, JsonType::Real, real};
}

void ExpectReadAsRuled(const std::string& token) {
  Expected expected = ReadTheLongWay(token);
  const std::string texts[] = {token, "[" + token + "]", "[" + token + ",7]",
                               "{\"k\":" + token + "}", token + " "};
  for (const std::string& text : texts) {
    JsonValue value;
    std::string error;
    bool ok = ParseJsonText(text, false, value, error);
    ASSERT_EQ(ok, expected.ok) << text << "\n" << error;
    if (!ok) continue;
    const JsonValue* number = &value;
    if (value.IsArray()) number = &value.At(0);
    if (value.IsObject()) number = value.Find("k");
    ASSERT_EQ(number->Type(), expected.type) << text;
    double got = expected.type == JsonType::Int    ? number->IntValue()
                 : expected.type == JsonType::UInt ? number->UIntValue()
                                                   : number->RealValue();
    ASSERT_EQ(got, expected.value) << text;
    ASSERT_EQ(std::signbit(got), std::signbit(expected.value)) << text;
  }
}

TEST(ReaderNumberScan, TokensAroundEveryLimitOfTheQuickForms) {
  const char* tokens[] = {
      "0",
      "-0",
      "-",
      "7",
      "-7",
      "007",
      "-007",
      "0000000000000000000000000000005",
      "2147483647",
      "2147483648",
      "-2147483639",
      "-2147483640",
      "-2147483648",
      "4294967289",
      "4294967290",
      "4294967299",
      "42949672890",
      "9999999999",
      "1234567890123456789",
      "12345678901234567890",
      "-12345678901234567890",
      "9007199254740992",
      "9007199254740993",
      "9007199254740992.0",
      "9007199254740993.0",
      "900719925474099.3",
      "1e22",
      "1e23",
      "1e-22",
      "1e-23",
      "-1E+22",
      "123.456e-20",
      "1234567890123456789e3",
      "1234567890123456789.0",
      "0.000000000000000000001234",
      "0.0000000000000000000000001",
      "1.5",
      "-0.0",
      "0.1e1",
      "1e0999",
      "1e1000000",
      "1e-1000000",
      "2.5e-3",
      "1.e5",
      "1e",
      "1e+",
      "1E-",
      "--5",
      "-+5",
      "1-2",
      "1+2",
      "1.2.3",
      "1e5e5",
      "-.5",
      "-e5",
      "0.30000000000000004",
      "4e-320",
      "1e400",
      "-1e400",
  };
  for (const char* token : tokens) ExpectReadAsRuled(token);
}

TEST(ReaderNumberScan, GeneratedIntegersAndReals) {
  std::mt19937_64 random(5);
  // Integers of every length, with and without leading zeros and signs, near the limits.
  for (uint64_t limit : {2147483639ull, 2147483647ull, 4294967289ull, 4294967295ull}) {
    for (int64_t delta = -12; delta <= 12; ++delta) {
      std::string digits = std::to_string(limit + delta);
      ExpectReadAsRuled(digits);
      ExpectReadAsRuled("-" + digits);
      ExpectReadAsRuled("00" + digits);
    }
  }
  for (int length = 1; length <= 22; ++length) {
    for (int i = 0; i < 20; ++i) {
      std::string digits;
      for (int d = 0; d < length; ++d) digits += static_cast<char>('0' + random() % 10);
      ExpectReadAsRuled(digits);
      ExpectReadAsRuled("-" + digits);
    }
  }
  // Digit runs read eight at a time: a point, an exponent or a stray sign after every digit of
  // runs up to three blocks long, and runs that end with the text.
  for (int length = 1; length <= 24; ++length) {
    std::string digits;
    for (int d = 0; d < length; ++d) digits += static_cast<char>('1' + (d * 7 + length) % 9);
    for (int at = 1; at <= length; ++at) {
      ExpectReadAsRuled(digits.substr(0, at) + "." + digits.substr(at));
      ExpectReadAsRuled(digits.substr(0, at) + "e" + digits.substr(at));
      ExpectReadAsRuled(digits.substr(0, at) + "-" + digits.substr(at));
      ExpectReadAsRuled("0.000" + digits.substr(0, at) + "e-" + digits.substr(at));
    }
  }
  const char* formats[] = {"%.3f", "%.6e", "%.17g", "%.0f", "%.15g", "%.1e", "%.19g", "%.22f"};
  for (int i = 0; i < 8000; ++i) {
    char token[128];
    double source =
        std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 140) - 100);
    if (random() % 2) source = -source;
    std::snprintf(token, sizeof token, formats[i % 8], source);
    ExpectReadAsRuled(token);
  }
}

// Reals the 128-bit product reads (17 to 19 significant digits, or powers of ten past 10^22)
// and its limits: 19 and 20 significant digits, leading zeros after the point, trailing zeros,
// exponents far out.
TEST(ReaderNumberScan, RealsOfManyDigits) {
  std::mt19937_64 random(21);
  for (int i = 0; i < 30000; ++i) {
    std::string digits;
    int length = 15 + static_cast<int>(random() % 6);
    for (int d = 0; d < length; ++d) digits += static_cast<char>('0' + random() % 10);
    if (digits[0] == '0') digits[0] = '1' + static_cast<char>(random() % 9);
    int point = static_cast<int>(random() % (length + 1));
    std::string token = digits.substr(0, point == 0 ? 1 : point) + "." +
                        digits.substr(point == 0 ? 1 : point) + (point == length ? "0" : "");
    switch (i % 5) {
      case 0:
        token = "0.000" + digits;
        break;
      case 1:
        token += "e" + std::to_string(static_cast<int>(random() % 240) - 120);
        break;
      case 2:
        token += "000";
        break;
      case 3:
        token = "-" + token + "E-" + std::to_string(random() % 30);
        break;
      default:
        break;
    }
    ExpectReadAsRuled(token);
  }
}

}  // namespace
