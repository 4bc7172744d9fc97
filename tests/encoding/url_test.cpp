// 澄砾URL编码 and 澄砾URL解码 through the host stand-in: escaping, forcing, both modes, and the
// decoder's handling of "+", short and malformed escapes and "%00".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/host_session.h"

namespace {

using nlohmann::json;
using prisk_test::ResultHex;

json Text(const std::string& utf8) { return {{"text", utf8}}; }
// Gives the argument as raw bytes in hex, so a case can pass bytes such as 80 FF 81 that are not
// valid UTF-8.
json TextHex(const std::string& hex) { return {{"text_hex", hex}}; }

// Turns a result's hex back into its bytes, so that an encoded text can be measured and passed on
// to the decoder.
std::string Ascii(const std::string& hex) { return prisk_test::FromHex(hex); }

class UrlCommands : public ::testing::Test {
 protected:
  // Runs after each test, so every command call made through this fixture's host falls under the
  // audit.
  void TearDown() override { host.ExpectCleanAudit(); }
  prisk_test::HostSession host;
};

TEST_F(UrlCommands, Encoding) {
  struct Case {
    json args;
    // An empty string here stands for a null result, which is what both the empty and the null
    // text must give.
    const char* expected;  // ASCII
  } cases[] = {
      {json::array({Text("a b")}), "a%20b"},
      {json::array({Text("A-1_x.y~z*")}), "A%2D1%5Fx%2Ey%7Ez%2A"},
      {json::array({Text("Ab9"), {{"int", 0}}, {{"bool", true}}}), "%41%62%39"},
      {json::array({TextHex("D6D0")}), "%D6%D0"},
      {json::array({TextHex("D6D0"), {{"int", 1}}}), "%E4%B8%AD"},
      {json::array({TextHex("D6D0"), {{"int", 2}}}), "%D6%D0"},  // only 1 selects UTF-8
      {json::array({TextHex("D6D0"), {{"omit", true}}, {{"bool", true}}}), "%D6%D0"},
      {json::array({TextHex("80FF81"), {{"int", 1}}}), "%E2%82%AC%EF%A3%B5%3F"},
      {json::array({Text("+ %\n")}), "%2B%20%25%0A"},
      {json::array({Text("")}), ""},
      {json::array({{{"text_null", true}}, {{"int", 1}}}), ""},
  };
  for (const Case& c : cases) {
    json answer = host.Call("澄砾URL编码", c.args);
    std::string expected = *c.expected ? prisk_test::ToHex(c.expected) : "null";
    EXPECT_EQ(ResultHex(answer), expected) << c.args.dump();
  }
}

TEST_F(UrlCommands, Decoding) {
  struct Case {
    const char* text;
    int mode;
    // Spaces may group the digits and are removed before comparing; "null" means the command
    // returns no text.
    const char* expectedHex;
  } cases[] = {
      {"a+b%41%4a%4A", 0, "61206241 4A4A"},
      {"%E4%B8%AD", 1, "D6D0"},
      {"%E4%B8%AD", 0, "E4B8AD"},
      {"abc%4", 0, "616263"},
      {"abc%", 0, "616263"},
      {"%4G", 0, "04"},
      {"x%00y", 0, "78"},
      {"x%00y", 1, "78"},
      {"plain text", 0, "706C61696E2074657874"},
      // An escape without a hexadecimal digit first repeats the last decoded value: 0 at the
      // start (which ends the text), 32 after a "+", or the previous escape's byte.
      {"ab%ZZcd", 0, "6162"},
      {"%41%ZZ%-1", 0, "414141"},
      {"+% 4", 0, "2020"},
      {"%E4%B8%AD%FF%41", 1, "D6D03F41"},  // bad UTF-8 becomes "?" in ANSI
      {"%E4%41%42", 1, "3F4142"},          // a cut-short sequence keeps the bytes after it
      {"%", 0, "null"},
  };
  for (const Case& c : cases) {
    json args = json::array({Text(c.text), {{"int", c.mode}}});
    std::string expected = c.expectedHex;
    expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
    EXPECT_EQ(ResultHex(host.Call("澄砾URL解码", args)), expected) << c.text << " " << c.mode;
  }
}

TEST_F(UrlCommands, RoundTripOfEveryByteAndOfALargeText) {
  std::string all;
  // Starts at 1 because a zero byte, even written as "%00", ends the decoded text.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string encoded =
      Ascii(ResultHex(host.Call("澄砾URL编码", json::array({TextHex(prisk_test::ToHex(all))}))));
  // The 62 letters and digits stay one character and the other 193 bytes become three: 765 - 124 =
  // 641.
  EXPECT_EQ(encoded.size(), 255u * 3 - 2 * 62);
  EXPECT_EQ(ResultHex(host.Call("澄砾URL解码", json::array({Text(encoded)}))),
            prisk_test::ToHex(all));

  // Each unit is four ANSI bytes. Mode 1 turns the first two into three UTF-8 bytes, so a unit
  // encodes to 9 + 3 + 1 = 13 characters.
  std::string big;
  for (int i = 0; i < 1'000'000; ++i) big += "\xD6\xD0 x";
  json encodedBig =
      host.Call("澄砾URL编码", json::array({TextHex(prisk_test::ToHex(big)), {{"int", 1}}}));
  std::string escapes = Ascii(ResultHex(encodedBig));
  EXPECT_EQ(escapes.size(), 1'000'000u * 13);
  EXPECT_EQ(escapes.substr(0, 13), "%E4%B8%AD%20x");
  // Mode 1 is needed here too: it converts the UTF-8 bytes back to ANSI, while mode 0 would leave
  // E4 B8 AD in place of D6 D0.
  json decoded = host.Call("澄砾URL解码", json::array({Text(escapes), {{"int", 1}}}));
  // Compared inside EXPECT_TRUE so that a failure does not print two strings of eight million hex
  // digits.
  EXPECT_TRUE(ResultHex(decoded) == prisk_test::ToHex(big));
}

}  // namespace
