// CompactText: scalars, the string rule on bytes, member order and containers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "json/text/json_text_forms.h"
#include "string_rule_reference.h"
#include "json/value/json_value.h"

namespace {

using prisk::json::CompactText;
using prisk::json::JsonType;
using prisk::json::JsonValue;
using prisk_test::QuotedByteByByte;

TEST(CompactText, ScalarsAndContainers) {
  JsonValue v;
  EXPECT_EQ(CompactText(v), "null\n");
  EXPECT_EQ(CompactText(JsonValue::MakeInt(-2147483647 - 1)), "-2147483648\n");
  EXPECT_EQ(CompactText(JsonValue::MakeUInt(4294967295u)), "4294967295\n");
  EXPECT_EQ(CompactText(JsonValue::MakeBool(false)), "false\n");
  EXPECT_EQ(CompactText(JsonValue(JsonType::String)), "\"\"\n");

  JsonValue reals;
  reals.Append(JsonValue::MakeReal(1.5));
  reals.Append(JsonValue::MakeReal(2));
  EXPECT_EQ(CompactText(reals), "[1.50,2.0]\n");

  JsonValue doc;
  doc.FindOrInsertNull("c").FindOrInsertNull("d") = JsonValue::MakeString("x");
  doc.FindOrInsertNull("b").Append(JsonValue::MakeInt(1));
  doc.FindOrInsertNull("b").Append(JsonValue::MakeInt(2));
  doc.FindOrInsertNull("a") = JsonValue::MakeInt(1);
  doc.FindOrInsertNull("e") = JsonValue(JsonType::Array);
  doc.FindOrInsertNull("f") = JsonValue(JsonType::Object);
  EXPECT_EQ(CompactText(doc), "{\"a\":1,\"b\":[1,2],\"c\":{\"d\":\"x\"},\"e\":[],\"f\":{}}\n");
}

TEST(CompactText, StringRuleWorksOnSingleBytes) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"\"\\/", R"("\"\\/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"\x01\x1B\x1F", R"("\u0001\u001B\u001F")"},
      {"\x7F\x80\xFF", "\"\x7F\x80\xFF\""},
      {"\x95\x5C", "\"\x95\x5C\x5C\""},  // a GBK character whose second byte is a backslash
      {"\xD6\xD0\xCE\xC4", "\"\xD6\xD0\xCE\xC4\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompactText(JsonValue::MakeString(c.bytes)), c.text + "\n");
    JsonValue o;
    o.FindOrInsertNull(c.bytes) = JsonValue::MakeInt(0);  // names follow the same rule
    EXPECT_EQ(CompactText(o), "{" + c.text + ":0}\n");
  }
}

TEST(CompactText, NamesInUnsignedByteOrder) {
  JsonValue o;
  for (const char* name : {"b", "a", "B", "\xB0\xA1", "ab", "", "A"}) o.FindOrInsertNull(name);
  EXPECT_EQ(
      CompactText(o),
      "{\"\":null,\"A\":null,\"B\":null,\"a\":null,\"ab\":null,\"b\":null,\"\xB0\xA1\":null}\n");
}

// Strings of 1 to 40 bytes (inside one word, across several, with short rests) with one byte
// at every offset: bytes that need an escape and their plain neighbours, alone and followed
// by a second escape at the end; as values and as names. (A value's text ends at a zero byte,
// so 00 never reaches the writer.)
TEST(CompactText, StringRuleAtEveryOffsetOfTheWordPath) {
  const unsigned char probes[] = {0x01, 0x02, 0x08, 0x0A, 0x0B, 0x0D, 0x1F, '"',  '\\', 0x20,
                                  0x21, 0x23, 0x2F, 0x5B, 0x5D, 0x7F, 0x80, 0x9F, 0xA2, 0xFF};
  for (size_t length = 1; length <= 40; ++length) {
    for (size_t at = 0; at < length; ++at) {
      for (unsigned char probe : probes) {
        std::string bytes;
        for (size_t i = 0; i < length; ++i) bytes += static_cast<char>('a' + i % 26);
        bytes[at] = static_cast<char>(probe);
        ASSERT_EQ(CompactText(JsonValue::MakeString(bytes)), QuotedByteByByte(bytes) + "\n")
            << length << " " << at << " " << int{probe};
        bytes[length - 1] = '\n';
        ASSERT_EQ(CompactText(JsonValue::MakeString(bytes)), QuotedByteByByte(bytes) + "\n")
            << length << " " << at << " " << int{probe};
        JsonValue o;
        o.FindOrInsertNull(bytes) = JsonValue::MakeInt(0);
        ASSERT_EQ(CompactText(o), "{" + QuotedByteByByte(bytes) + ":0}\n");
      }
    }
  }
  EXPECT_EQ(CompactText(JsonValue::MakeString("")), "\"\"\n");
  // Long strings of escapes only, and escapes scattered through a long plain text.
  const std::string controls(300, '\x01');
  EXPECT_EQ(CompactText(JsonValue::MakeString(controls)), QuotedByteByByte(controls) + "\n");
  std::mt19937 random(5);
  for (int i = 0; i < 200; ++i) {
    std::string bytes(1 + random() % 3000, 'x');
    for (int k = random() % 8; k > 0; --k) bytes[random() % bytes.size()] = "\"\\\t\x02"[k % 4];
    ASSERT_EQ(CompactText(JsonValue::MakeString(bytes)), QuotedByteByByte(bytes) + "\n");
  }
}

// A document of some megabytes: the text grows through many doublings of its buffer and must
// equal the elements' own texts joined.
TEST(CompactText, LargeDocumentEqualsItsPiecesJoined) {
  JsonValue array;
  std::string expected = "[";
  std::mt19937 random(9);
  for (int i = 0; i < 60000; ++i) {
    JsonValue element;
    switch (i % 4) {
      case 0:
        element = JsonValue::MakeReal(std::ldexp(static_cast<double>(random()), -20));
        break;
      case 1:
        element = JsonValue::MakeInt(static_cast<int32_t>(random()));
        break;
      case 2:
        element = JsonValue::MakeString(std::string(random() % 100, 'a' + i % 26) + "\"");
        break;
      default:
        element.FindOrInsertNull("k" + std::to_string(i)) = JsonValue::MakeBool(true);
        break;
    }
    std::string piece = CompactText(element);
    expected += (i ? "," : "") + piece.substr(0, piece.size() - 1);
    array.Append(std::move(element));
  }
  EXPECT_EQ(CompactText(array), expected + "]\n");
}

}  // namespace
