// Parse, GetParserError, ToString and ToFormatString as methods of the class: what they do to
// the object's value and error text, the escape-decoding option, and round trips.
#include "class_test_fixture.h"

namespace prisk_test {
namespace {

using TextMethodsTest = JsonClassTest;

TEST_P(TextMethodsTest, FreshObjectIsWrittenAsNull) {
  New("v");
  EXPECT_EQ(TextBytes(Call("v", "ToString")), "null\n");
  EXPECT_EQ(TextBytes(Call("v", "ToFormatString")), "null\r\n");
  EXPECT_EQ(Call("v", "GetParserError"), Json({{"text", nullptr}}));
}

TEST_P(TextMethodsTest, ParseReportsSuccessAndKeepsTheLastErrorText) {
  New("v");
  for (const Json& empty : {Text(""), TextNull()}) {
    EXPECT_EQ(Call("v", "Parse", {empty}), Json({{"bool", false}}));
    EXPECT_EQ(TextBytes(Call("v", "GetParserError")),
              "* Line 1, Column 1\n  Syntax error: value, object or array expected.\n");
  }
  EXPECT_EQ(Call("v", "Parse", {Text("[1 2]")}), Json({{"bool", false}}));
  EXPECT_EQ(TextBytes(Call("v", "GetParserError")),
            "* Line 1, Column 4\n  Missing ',' or ']' in array declaration\n");
  // Reading the error does not clear it; the next successful Parse does.
  EXPECT_TRUE(TextBytes(Call("v", "GetParserError")).has_value());
  EXPECT_EQ(Call("v", "Parse", {Text("123")}), Json({{"bool", true}}));
  EXPECT_EQ(Call("v", "GetParserError"), Json({{"text", nullptr}}));
  EXPECT_EQ(Type("v"), 1);
  EXPECT_EQ(Call("v", "Parse", {Text(R"({"a":1} xyz)")}), Json({{"bool", true}}));
  EXPECT_EQ(Compact("v"), R"({"a":1})");
}

TEST_P(TextMethodsTest, FailedParseKeepsWhatWasReadBefore) {
  New("v");
  Call("v", "SetValue", {Int(5)});
  EXPECT_EQ(Call("v", "Parse", {Text("xyz")}), Json({{"bool", false}}));
  EXPECT_EQ(Compact("v"), "5");
  NewParsed("arr", "[1,2]");
  EXPECT_EQ(Call("arr", "Parse", {Text("xyz")}), Json({{"bool", false}}));
  EXPECT_EQ(Compact("arr"), "[]");  // emptied before reading, type kept
  NewParsed("obj", R"({"z":0})");
  EXPECT_EQ(Call("obj", "Parse", {Text(R"({"a":1,"b":})")}), Json({{"bool", false}}));
  EXPECT_EQ(Compact("obj"), R"({"a":1,"b":null})");
}

TEST_P(TextMethodsTest, EscapeDecodingOption) {
  New("v");
  ASSERT_EQ(Call("v", "Parse", {Text(R"("\u4E2D")"), Bool(false)}), Json({{"bool", true}}));
  EXPECT_EQ(TextBytes(Call("v", "GetStringValue")), "\xE4\xB8\xAD");  // UTF-8 of the escape
  ASSERT_EQ(Call("v", "Parse", {Text(R"("\u4E2D")"), Bool(true)}), Json({{"bool", true}}));
  EXPECT_EQ(TextBytes(Call("v", "GetStringValue")), "\xD6\xD0");  // the GBK character
  ASSERT_EQ(Call("v", "Parse", {Text(R"(["%u4E2D"])"), Bool(true)}), Json({{"bool", true}}));
  EXPECT_EQ(TextBytes(Call("v", "ToString")), "[\"\xD6\xD0\"]\n");
  // An escaped quote inside a string stays one string.
  ASSERT_EQ(Call("v", "Parse", {Text(R"(["a\u0022b"])"), Bool(true)}), Json({{"bool", true}}));
  EXPECT_EQ(TextBytes(Call("v", "GetStringElement", {Int(0)})), "a\"b");
  ASSERT_EQ(Call("v", "Parse", {Text(R"("%u4E2D")")}), Json({{"bool", true}}));  // option omitted
  EXPECT_EQ(TextBytes(Call("v", "GetStringValue")), "%u4E2D");
}

TEST_P(TextMethodsTest, CompactTextParsesBackToTheSameValue) {
  // GBK bytes (one with a second byte 5C, the backslash), reals, unsigned and nested values.
  const std::string documents[] = {
      "{\"k\\u001F\":[\"\xD6\xD0\",\"\x95\x5C\\\",-0.5,1e300,4294967289,-2147483639],\"e\":{}}",
      "[[[[[]]]],{\"a\":{\"b\":[true,false,null]}},\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]",
  };
  for (const std::string& document : documents) {
    SCOPED_TRACE(document);
    New("a");
    ASSERT_EQ(Call("a", "Parse", {TextHex(ToHex(document))}), Json({{"bool", true}}));
    const std::optional<std::string> first = TextBytes(Call("a", "ToString"));
    ASSERT_TRUE(first.has_value());
    New("b");
    ASSERT_EQ(Call("b", "Parse", {TextHex(ToHex(*first))}), Json({{"bool", true}}));
    EXPECT_EQ(TextBytes(Call("b", "ToString")), first);
    EXPECT_EQ(TextBytes(Call("b", "ToFormatString")), TextBytes(Call("a", "ToFormatString")));
    Free("a");
    Free("b");
  }
}

TEST_P(TextMethodsTest, FormattedTextOfAValueBuiltThroughTheMethods) {
  New("v");
  Call("v", "SetProperty", {Text("a"), Int(1)});
  New("list");
  Call("list", "AddElement", {Int(1), Int(2)});
  Call("v", "SetProperty", {Text("b"), Obj("list")});
  New("inner");
  Call("inner", "SetProperty", {Text("d"), Text("x")});
  Call("v", "SetProperty", {Text("c"), Obj("inner")});
  EXPECT_EQ(TextBytes(Call("v", "ToString")), "{\"a\":1,\"b\":[1,2],\"c\":{\"d\":\"x\"}}\n");
  EXPECT_EQ(TextBytes(Call("v", "ToFormatString")),
            "{\r\n   \"a\" : 1,\r\n   \"b\" : [ 1, 2 ],\r\n   \"c\" : {\r\n      \"d\" : \"x\"\r\n"
            "   }\r\n}\r\n");
  Call("v", "SetType", {Int(4)});
  EXPECT_EQ(TextBytes(Call("v", "ToString")), "\"\"\n");
}

TEST_P(TextMethodsTest, AssignedValuesKeepTheReceiversCommentMarks) {
  // A comment after the top-level value, with no value after it, marks the value: its text
  // ends with three line breaks.
  NewParsed("v", "[1]\n// note");
  const std::string marked = TextBytes(Call("v", "ToFormatString")).value_or("");
  ASSERT_EQ(marked, "[ 1 ]\r\n\r\n\r\n");
  NewParsed("plain", "[2]");
  Call("v", "SetValue", {Obj("plain")});
  EXPECT_EQ(TextBytes(Call("v", "ToFormatString")), "[ 2 ]\r\n\r\n\r\n");
  // The marks stay with the receiver and are not handed to the copy's receiver.
  Call("plain", "SetValue", {Obj("v")});
  EXPECT_EQ(TextBytes(Call("plain", "ToFormatString")), "[ 2 ]\r\n");
}

}  // namespace

PRISK_JSON_CLASS_SUITE(TextMethodsTest);

}  // namespace prisk_test
