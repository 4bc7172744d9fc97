// Base64: the commands through the host, and the codec's quick paths against a plain
// transcription of the lenient decoding rules.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "encoding/base64.h"
#include "support/host_session.h"

namespace {

using nlohmann::json;
using prisk_test::FromHex;
using prisk_test::HostSession;
using prisk_test::ToHex;

TEST(Base64Commands, EncodesTextsAndByteSets) {
  HostSession host;
  std::string fiftySevenX;
  for (int i = 0; i < 19; ++i) fiftySevenX += "eHh4";
  const struct {
    json arg;
    const char* expected;  // null: the empty text
  } cases[] = {
      {{{"text", "A"}}, "QQ=="},
      {{{"text", "AB"}}, "QUI="},
      {{{"text", "ABC"}}, "QUJD"},
      {{{"bin_hex", "FFFE"}}, "//4="},
      {{{"bin_hex", "00"}}, "AA=="},
      {{{"text", "中"}}, "1tA="},  // the ANSI bytes D6 D0
      // 57 bytes give 76 characters and no line break.
      {{{"text", std::string(57, 'x')}}, fiftySevenX.c_str()},
      {{{"text", ""}}, nullptr},
      {{{"text_null", true}}, nullptr},
      {{{"bin_null", true}}, nullptr},
      {{{"bin_hex", ""}}, nullptr},
      {{{"int", 65}}, nullptr},
      {{{"double", 1.5}}, nullptr},
      {{{"omit", true}}, nullptr},
  };
  for (const auto& c : cases) {
    json answer = host.Call("澄砾BASE64编码", json::array({c.arg}));
    if (c.expected == nullptr) {
      EXPECT_TRUE(answer["result"]["text"].is_null()) << c.arg.dump();
    } else {
      EXPECT_EQ(answer["result"]["text"], c.expected) << c.arg.dump();
    }
  }
  host.ExpectCleanAudit();
}

TEST(Base64Commands, DecodesLeniently) {
  HostSession host;
  std::string longBreaks = "QQ==", wrapped;
  for (int i = 0; i < 300; ++i) longBreaks += "\r\n";
  for (int i = 0; i < 40; ++i) wrapped += "QUJDQUJDQUJDQUJD\n";
  std::string wrappedHex;
  for (int i = 0; i < 160; ++i) wrappedHex += "414243";
  const struct {
    json arg;
    const char* hex;  // null: the empty byte set
  } cases[] = {
      {{{"text", "QUJD"}}, "414243"},
      {{{"text", "QUI="}}, "4142"},
      {{{"text", "QQ=="}}, "41"},
      {{{"text", "1tA="}}, "D6D0"},
      // A line break where a group starts is skipped; inside a group it is the value 0.
      {{{"text", "QUJD\r\nQUJD"}}, "414243414243"},
      {{{"text", "\nQUJD\r"}}, "414243"},
      {{{"text", "QU\nJ"}}, "414009"},
      {{{"text", "QU JQUJD"}}, "414009414243"},
      // Places past the end count as a character of value 0 that is not "=".
      {{{"text", "QUJ"}}, "414240"},
      {{{"text", "QQ"}}, "410000"},
      {{{"text", "Q"}}, "400000"},
      {{{"text", "QUJDQ"}}, "414243400000"},
      // After padding the next group starts where the "=" stood.
      {{{"text", "QQ==QUI="}}, "41000414"},
      {{{"text", "QUI=QUJD"}}, "4142010509"},
      {{{"text", "QQ=A"}}, "41"},
      // Padding and line breaks after a padded group end the text.
      {{{"text", "QUJDRA==\r\n"}}, "41424344"},
      {{{"text", "QUI=\n"}}, "4142"},
      {{{"text", "QQ==\r\n\r\n"}}, "41"},
      {{{"text", "QQ====\r\n=="}}, "41"},
      {{{"text", "QUJDRA==\r\nQUJD"}}, "41424344000000414243"},
      {{{"text", "QQ==\r\nA"}}, "41000000"},
      {{{"text", "QUJD\r\n"}}, "414243"},
      {{{"text", "=="}}, "000000"},
      {{{"text", "-_-_"}}, "000000"},
      {{{"text", "\r\n\r\n"}}, nullptr},
      // Long texts: one byte behind hundreds of line breaks, and wrapped lines.
      {{{"text", longBreaks}}, "41"},
      {{{"text", wrapped}}, wrappedHex.c_str()},
      {{{"text", ""}}, nullptr},
      {{{"text_null", true}}, nullptr},
      // A byte set decodes its own bytes, zero bytes included.
      {{{"bin_hex", "51554A44"}}, "414243"},
      {{{"bin_hex", "51510000"}}, "410000"},
      {{{"bin_null", true}}, nullptr},
      // Values that hold no characters decode to nothing.
      {{{"int", 0x51515151}}, nullptr},
      {{{"int64", "5859553906"}}, nullptr},
      {{{"double", 2.5}}, nullptr},
      {{{"omit", true}}, nullptr},
  };
  for (const auto& c : cases) {
    json answer = host.Call("澄砾BASE64解码", json::array({c.arg}));
    if (c.hex == nullptr) {
      EXPECT_TRUE(answer["result"].contains("bytes") && answer["result"]["bytes"].is_null())
          << c.arg.dump() << " -> " << answer.dump();
    } else {
      EXPECT_EQ(answer["result"]["bytes_hex"], c.hex) << c.arg.dump();
    }
  }
  host.ExpectCleanAudit();
}

TEST(Base64Commands, RoundTripsEveryByteValue) {
  HostSession host;
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(255 - i);
  json encoded = host.Call("PriskBASE64Encode", json::array({{{"bin_hex", ToHex(bytes)}}}));
  json decoded =
      host.Call("PriskBASE64Decode", json::array({{{"text", encoded["result"]["text"]}}}));
  EXPECT_EQ(decoded["result"]["bytes_hex"], ToHex(bytes));
  host.ExpectCleanAudit();
}

// The encoder's groups of twelve bytes (wide and table paths) and its tail against the
// bit-by-bit definition.
TEST(Base64Codec, EncoderMatchesDefinitionAtEveryLength) {
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::mt19937 random(7);
  std::string data;
  // Long enough for many rounds of the wide path's twelve-byte groups and every tail behind them.
  for (int i = 0; i < 400; ++i) data += static_cast<char>(random());
  for (int32_t n = 0; n <= 400; ++n) {
    std::string expected;
    for (int32_t i = 0; i < n; i += 3) {
      uint32_t bits = 0;
      int have = std::min(3, n - i);
      for (int k = 0; k < 3; ++k)
        bits = bits << 8 | (k < have ? static_cast<uint8_t>(data[i + k]) : 0);
      for (int k = 0; k < 4; ++k) expected += k <= have ? alphabet[bits >> (18 - 6 * k) & 63] : '=';
    }
    EXPECT_EQ(prisk::EncodeBase64(data.data(), n), expected) << n;
  }
}

// The rules as written, one step at a time, reading past the end as value 0.
std::string DecodeByRules(const std::string& s, bool appendZero) {
  auto value = [](int c) -> uint32_t {
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
      if (alphabet[i] == c) return static_cast<uint32_t>(i);
    return 0;
  };
  auto at = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0x100; };
  std::string out;
  size_t consumed = 0, p = 0;
  while (consumed < s.size()) {
    if (at(p) == '\r' || at(p) == '\n') {
      ++p;
      ++consumed;
      continue;
    }
    uint32_t v0 = value(at(p)), v1 = value(at(p + 1)), v2 = value(at(p + 2)), v3 = value(at(p + 3));
    out += static_cast<char>((v0 * 4 + v1 / 16) % 256);
    bool padded = true;
    if (at(p + 2) == '=') {
      p += 2;
    } else {
      out += static_cast<char>(((v1 % 16) * 16 + v2 / 4) % 256);
      if (at(p + 3) == '=') {
        p += 3;
      } else {
        out += static_cast<char>(((v2 % 4) * 64 + v3) % 256);
        p += 4;
        padded = false;
      }
    }
    consumed += 4;
    if (padded && s.find_first_not_of("=\r\n", p) == std::string::npos) break;
  }
  if (appendZero) out += '\0';
  return out;
}

TEST(Base64Codec, DecoderMatchesRulesOnMixedInput) {
  // Mostly alphabet, with the characters that need care sprinkled in.
  const std::string pool =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
      "======\r\r\n\n -_\x80\xFF";
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) text += pool[random() % pool.size()];
    bool appendZero = round % 2 == 1;
    prisk::Base64Buffer buffer;
    prisk::DecodeBase64(text.c_str(), -1, appendZero, buffer);
    std::string got(reinterpret_cast<const char*>(buffer.data()),
                    static_cast<size_t>(buffer.length()));
    ASSERT_EQ(ToHex(got), ToHex(text.empty() ? std::string() : DecodeByRules(text, appendZero)))
        << "input " << ToHex(text);
  }
}

// Decodes on one path into a buffer of exactly the stated capacity, so the address sanitizer
// sees any store beyond it.
std::string DecodeWith(prisk::Base64Path path, const std::string& text) {
  std::unique_ptr<uint8_t[]> out(new uint8_t[prisk::Base64DecodeCapacity(text.size())]);
  size_t n = prisk::DecodeBase64ToWith(path, text.data(), text.size(), out.get());
  return std::string(reinterpret_cast<const char*>(out.get()), n);
}

// The vector paths this processor runs.
std::vector<prisk::Base64Path> WidePaths() {
  std::vector<prisk::Base64Path> paths;
  for (auto path : {prisk::Base64Path::kSsse3, prisk::Base64Path::kAvx2})
    if (prisk::Base64PathAvailable(path)) paths.push_back(path);
  return paths;
}
constexpr prisk::Base64Path kTable = prisk::Base64Path::kTable;

// The wide path takes sixteen clean characters at a time: every byte that stops it, at every
// place of a block, in texts of lengths around the block and reserve sizes, must leave the same
// bytes as the table path and the rules.
TEST(Base64Codec, WidePathMatchesRulesAroundEveryStop) {
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::mt19937 random(5);
  std::string clean;
  for (int i = 0; i < 200; ++i) clean += alphabet[random() % 64];
  // Every character of the alphabet, so that each passes the wide classification.
  clean.replace(8, 64, alphabet);
  const char stops[] = {'=', '\r', '\n', ' ', '-',  '_',    '.',    ':',    '@',   '[',
                        '`', '{',  '*',  ',', '\0', '\x7F', '\x80', '\xAF', '\xFF'};
  const size_t lengths[] = {15, 16, 17, 19, 20, 21, 23, 24, 25,  31,  32,  33,  36, 47,
                            48, 49, 52, 63, 64, 65, 80, 96, 100, 128, 131, 160, 200};
  for (size_t length : lengths) {
    const std::string base = clean.substr(0, length);
    for (auto path : WidePaths())
      ASSERT_EQ(ToHex(DecodeWith(path, base)), ToHex(DecodeByRules(base, false))) << length;
    for (size_t at = 0; at < std::min<size_t>(length, 64); ++at) {
      for (char stop : stops) {
        std::string text = base;
        text[at] = stop;
        // A second stop at the end of the first block behind it.
        if (stop == '=' && at + 20 < length) text[at + 20] = '\n';
        const std::string expected = ToHex(DecodeByRules(text, false));
        for (auto path : WidePaths()) {
          ASSERT_EQ(ToHex(DecodeWith(path, text)), expected)
              << length << " " << at << " " << +stop << " path " << static_cast<int>(path);
        }
        ASSERT_EQ(ToHex(DecodeWith(kTable, text)), expected) << length << " " << at;
      }
    }
  }
}

// Long texts as mail and tools write them: lines of 76 characters with CRLF or LF, padding at the
// end, and random junk bytes; the wide path against the table path.
TEST(Base64Codec, WidePathMatchesTablePathOnLongTexts) {
  std::mt19937 random(9);
  for (int round = 0; round < 40; ++round) {
    std::string data;
    const size_t size = 1000 + random() % 5000;
    for (size_t i = 0; i < size; ++i) data += static_cast<char>(random());
    std::string encoded = prisk::EncodeBase64(data.data(), static_cast<int32_t>(data.size()));
    for (auto path : WidePaths()) ASSERT_EQ(DecodeWith(path, encoded), data);
    std::string text;
    for (size_t at = 0; at < encoded.size(); at += 76)
      text += encoded.substr(at, 76) + (round % 2 ? "\r\n" : "\n");
    for (int junk = 0; junk < round % 5; ++junk)
      text[random() % text.size()] = static_cast<char>(random());
    const std::string expected = ToHex(DecodeByRules(text, false));
    for (auto path : WidePaths()) ASSERT_EQ(ToHex(DecodeWith(path, text)), expected) << round;
    ASSERT_EQ(ToHex(DecodeWith(kTable, text)), expected) << round;
  }
}

TEST(Base64Codec, DecoderReadsNothingPastItsLength) {
  // The bytes after the given length would change the result if they were read.
  const std::string text = "QUJ=QQ==";
  prisk::Base64Buffer buffer;
  prisk::DecodeBase64(text.data(), 3, false, buffer);
  EXPECT_EQ(ToHex(std::string(reinterpret_cast<const char*>(buffer.data()), buffer.length())),
            "414240");
  prisk::DecodeBase64(text.data(), 2, true, buffer);
  EXPECT_EQ(ToHex(std::string(reinterpret_cast<const char*>(buffer.data()), buffer.length())),
            "41400000");
  prisk::DecodeBase64(text.data(), 0, true, buffer);
  EXPECT_EQ(buffer.length(), 0);
  EXPECT_EQ(buffer.data(), nullptr);
}

}  // namespace
