// HTML references: decimal encoding of every unit, and decoding of references and named entities.
#include <gtest/gtest.h>

#include "encoding/html_entities.h"
#include "support/host_session.h"

namespace {

using nlohmann::json;
using prisk_test::HostSession;
using prisk_test::ToHex;

// `expectedHex` is the exact ANSI result; "" stands for the empty text, which the commands
// return as a null text.
struct Case {
  json arg;
  std::string expectedHex;
};

json Text(const std::string& utf8) { return {{"text", utf8}}; }
std::string HexOf(const std::string& ascii) { return ToHex(ascii); }

void ExpectCases(HostSession& host, const char* command, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    json result = host.Call(command, json::array({c.arg}))["result"];
    if (c.expectedHex.empty()) {
      EXPECT_TRUE(result["text"].is_null())
          << command << " " << c.arg.dump() << " -> " << result.dump();
    } else {
      EXPECT_EQ(result.value("hex", ""), c.expectedHex) << command << " " << c.arg.dump();
    }
  }
}

TEST(HtmlEntities, EncodesEveryUnitAsDecimalReference) {
  HostSession host;
  ExpectCases(
      host, "澄砾HTML转义字符编码",
      {
          {Text("A<中"), HexOf("&#65;&#60;&#20013;")},
          {Text("a b\r\n"), HexOf("&#97;&#32;&#98;&#13;&#10;")},
          {{{"text_hex", "80"}}, HexOf("&#8364;")},  // 0x80 is the euro sign in code page 936
          {{{"text_hex", "A1A1"}}, HexOf("&#12288;")},
          {Text(""), ""},
          {{{"text_null", true}}, ""},
      });
  host.ExpectCleanAudit();
}

TEST(HtmlEntities, DecodesReferencesAndNamedEntities) {
  HostSession host;
  ExpectCases(host, "澄砾HTML转义字符解码",
              {
                  {Text("&quot;&amp;&lt;&gt;"), HexOf("\"&<>")},
                  {Text("&#65;&#x41;&foo;B"), HexOf("AB")},
                  {Text("&#65abc;"), HexOf("A")},
                  {Text("&#65601;"), HexOf("A")},   // modulo 65536
                  {Text("&#-65471;"), HexOf("A")},  // a sign, then modulo 65536
                  {Text("&# 66;&#+67;"), HexOf("BC")},
                  {Text("&#20013;"), "D6D0"},
                  {Text("&#12288;"), "A1A1"},
                  // Latin-1 names stand for 160 to 255 in table order.
                  {Text("&sect;&deg;&plusmn;&middot;&times;&agrave;&divide;&uuml;"),
                   "A1ECA1E3A1C0A1A4A1C1A8A4A1C2A8B9"},
                  {Text("&curren;&uuml"), "A1E8" + HexOf("&uuml")},
                  // What is not decoded goes whole; a lone "&" stays with the text after it.
                  {Text("&amp;lt;"), HexOf("&lt;")},
                  {Text("a & b"), HexOf("a & b")},
                  {Text("a & b; c"), HexOf("a  c")},
                  {Text("&&amp;"), HexOf("&&")},
                  {Text("x&"), HexOf("x&")},
                  {Text("&lt<b>&gt'q\"&amp"), HexOf("&lt<b>&gt'q\"&amp")},
                  {Text("&;"), ""},
                  {Text("&#0;&AMP;&Amp;&apos;&euro;&#x41;"), ""},
                  {Text("中&nbsp文"), "D6D0266E627370CEC4"},
                  {Text(""), ""},
                  {{{"text_null", true}}, ""},
              });
  host.ExpectCleanAudit();
}

TEST(HtmlEntities, NamedTableHoldsMarkupAndLatin1InOrder) {
  const struct {
    const char* name;
    uint16_t unit;
  } cases[] = {
      {"quot", 34},
      {"amp", 38},
      {"lt", 60},
      {"gt", 62},
      {"nbsp", 160},
      {"copy", 169},
      {"shy", 173},
      {"iquest", 191},
      {"Agrave", 192},
      {"AElig", 198},
      {"ETH", 208},
      {"times", 215},
      {"szlig", 223},
      {"aelig", 230},
      {"eth", 240},
      {"divide", 247},
      {"yuml", 255},
      // Names compare exactly; no other entity is known.
      {"Amp", 0},
      {"QUOT", 0},
      {"apos", 0},
      {"euro", 0},
      {"alpha", 0},
      {"", 0},
      {"amp ", 0},
      // Numbers: white space and a sign before the digits, digits up to the first other byte.
      {"#65", 65},
      {"#\t\n 66", 66},
      {"#-1", 65535},
      {"#65536", 0},
      {"#4294967361", 65},
      {"#99999999999999999999", 65535},
      {"#x41", 0},
      {"#", 0},
      {"# +", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(prisk::LookupEntity(c.name), c.unit) << c.name;
}

}  // namespace
