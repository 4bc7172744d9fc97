// CompactText: scalars, the string rule on bytes, member order and containers.
#include <gtest/gtest.h>

#include <string>

#include "json/json_text_forms.h"
#include "json/json_value.h"

namespace {

using prisk::json::CompactText;
using prisk::json::JsonType;
using prisk::json::JsonValue;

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

}  // namespace
