// 澄砾USC2编码 and 澄砾USC2解码 through the host stand-in, and DecodeUsc2Units directly: the
// escape character chosen per text, other escapes passed through, short and malformed escapes.
#include <gtest/gtest.h>

#include <string>

#include "encoding/usc2.h"
#include "support/host_session.h"

namespace {

using nlohmann::json;
using prisk_test::ResultHex;

json Text(const std::string& utf8) { return {{"text", utf8}}; }

class Usc2Commands : public ::testing::Test {
 protected:
  void TearDown() override { host.ExpectCleanAudit(); }
  prisk_test::HostSession host;
};

TEST_F(Usc2Commands, Encoding) {
  struct Case {
    json args;
    const char* expected;
  } cases[] = {
      {json::array({Text("A1 ")}), "\\u0041\\u0031\\u0020"},
      {json::array({Text("A1 "), Text("%")}), "%u0041%u0031%u0020"},
      {json::array({Text("中")}), "\\u4E2D"},
      {json::array({Text("中"), Text("%%")}), "\\u4E2D"},  // only the text "%" selects "%"
      {json::array({Text("中"), {{"omit", true}}}), "\\u4E2D"},
      {json::array({{{"text_hex", "80FF81"}}}), "\\u20AC\\uF8F5\\u003F"},
      {json::array({Text("")}), ""},
  };
  for (const Case& c : cases) {
    std::string expected = *c.expected ? prisk_test::ToHex(c.expected) : "null";
    EXPECT_EQ(ResultHex(host.Call("澄砾USC2编码", c.args)), expected) << c.args.dump();
  }
}

TEST_F(Usc2Commands, Decoding) {
  struct Case {
    const char* text;
    const char* expected;  // UTF-8, as the host reads the ANSI result back
  } cases[] = {
      {"\\u4e2d\\u4E2D", "中中"},
      {"%u4E2D", "中"},
      {"%u4E2D\\u0041", "%u4E2DA"},  // the text holds "\u": only backslash escapes count
      {"%41%u0041", "%41A"},
      {"a\\\\u0041", "a\\\\u0041"},
      {"\\n\\u0041", "\\nA"},
      {"\\u0041\\", "A"},
      {"abc%", "abc"},
      {"abc\\", "abc\\"},
      {"ab\\u41", "ab41"},
      {"\\U0041", "\\U0041"},
      {"x\\u0000y", "x"},
      {"\\uD83D\\uDE00", "??"},
      // A malformed escape repeats the last decoded unit: 0 at the start ends the text.
      {"\\u0041\\uZZZZ\\u-123", "AAA"},
      {"ab\\uZZZZcd", "ab"},
      {"\\u12G4", "\x12"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const Case& c : cases) {
    json answer = host.Call("澄砾USC2解码", json::array({Text(c.text)}));
    std::string expected = *c.expected ? prisk_test::ToHex(c.expected) : "null";
    if (std::string(c.expected) == "中中") expected = "D6D0D6D0";
    if (std::string(c.expected) == "中") expected = "D6D0";
    EXPECT_EQ(ResultHex(answer), expected) << c.text;
  }
}

TEST(DecodeUsc2Units, AppendsUnitsAndOneZeroUnit) {
  std::u16string out = u"x";
  const char16_t source[] = u"\\u4E2Db";
  ASSERT_TRUE(prisk::DecodeUsc2Units(source, 7, out));
  EXPECT_EQ(out, std::u16string(u"x\u4E2Db\0", 4));
  EXPECT_FALSE(prisk::DecodeUsc2Units(nullptr, 3, out));
  EXPECT_FALSE(prisk::DecodeUsc2Units(source, 0, out));
  // The count limits decoding; the choice of escape character sees the whole source.
  out.clear();
  const char16_t mixed[] = u"%u0041\\u0042";
  ASSERT_TRUE(prisk::DecodeUsc2Units(mixed, 6, out));
  EXPECT_EQ(out, std::u16string(u"%u0041\0", 7));
  EXPECT_EQ(out.size(), 7u);
}

TEST(DecodeUsc2, ConvertsTheAnsiTextFirst) {
  std::u16string out;
  EXPECT_FALSE(prisk::DecodeUsc2(nullptr, 4, out));
  EXPECT_FALSE(prisk::DecodeUsc2("abc", 0, out));
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(prisk::DecodeUsc2("\xD6\xD0\\u0041", 1, out));  // the length only tests emptiness
  EXPECT_EQ(out, std::u16string(u"\u4E2DA\0", 3));
}

}  // namespace
