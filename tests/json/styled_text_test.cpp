// StyledText: the indented layout, the one-line array rule and the comment marks the reader
// leaves (written as empty comments), including marks kept across assignments.
#include <gtest/gtest.h>

#include <string>

#include "json/reader/json_reader.h"
#include "json/text/json_text_forms.h"
#include "json/value/json_value.h"

namespace {

using prisk::json::JsonType;
using prisk::json::JsonValue;
using prisk::json::ParseJsonText;
using prisk::json::StyledText;

std::string Styled(std::string_view text) {
  JsonValue v;
  std::string error;
  EXPECT_TRUE(ParseJsonText(text, false, v, error)) << text << "\n" << error;
  return StyledText(v);
}

// Lines joined with CR LF, the last one included.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* line : lines) out += std::string(line) + "\r\n";
  return out;
}

TEST(StyledText, LayoutOfObjectsAndArrays) {
  EXPECT_EQ(StyledText(JsonValue()), "null\r\n");
  EXPECT_EQ(Styled(R"({"a":1,"b":[1,2],"c":{"d":"x"}})"),
            Lines({"{", "   \"a\" : 1,", "   \"b\" : [ 1, 2 ],", "   \"c\" : {",
                   "      \"d\" : \"x\"", "   }", "}"}));
  EXPECT_EQ(
      Styled(R"([[1,2],{"k":{}},[],"s"])"),
      Lines({"[", "   [ 1, 2 ],", "   {", "      \"k\" : {}", "   },", "   [],", "   \"s\"", "]"}));
  EXPECT_EQ(Styled("[[[1]]]"), Lines({"[", "   [", "      [ 1 ]", "   ]", "]"}));
  EXPECT_EQ(Styled("{}"), "{}\r\n");
  EXPECT_EQ(Styled("[]"), "[]\r\n");
  EXPECT_EQ(Styled(R"([[],{}])"), "[ [], {} ]\r\n");
  EXPECT_EQ(Styled(R"({"k":[[]]})"), Lines({"{", "   \"k\" : [ [] ]", "}"}));
}

// One line needs fewer than 25 elements, no non-empty container, and 2 x count + 2 plus the
// elements' lengths below 74.
TEST(StyledText, OneLineArrayRule) {
  auto digits = [](int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(i % 10);
    return text + "]";
  };
  auto oneLine = [](const std::string& styled) { return styled.find("\r\n") == styled.size() - 2; };
  EXPECT_TRUE(oneLine(Styled(digits(23))));   // 2*23+2+23 = 71
  EXPECT_FALSE(oneLine(Styled(digits(24))));  // 2*24+2+24 = 74: not below 74
  EXPECT_FALSE(oneLine(Styled(digits(25))));
  std::string text24 = Styled(digits(24));
  EXPECT_EQ(text24.substr(0, 17), "[\r\n   0,\r\n   1,\r\n");
  // Width by text length: 8 strings of 7 bytes (9 with quotes): 18 + 72 = 90; 6 strings: 14 + 54.
  EXPECT_TRUE(oneLine(Styled(R"(["abcdefg","abcdefg","abcdefg","abcdefg","abcdefg","abcdefg"])")));
  EXPECT_FALSE(oneLine(
      Styled(R"(["abcdefg","abcdefg","abcdefg","abcdefg","abcdefg","abcdefg","abcdefg"])")));
  // 73 exactly stays on one line: "[ " + 69 + " ]" with one string of 67 bytes.
  EXPECT_TRUE(oneLine(Styled("[\"" + std::string(67, 'x') + "\"]")));
  EXPECT_FALSE(oneLine(Styled("[\"" + std::string(68, 'x') + "\"]")));
}

TEST(StyledText, CommentMarks) {
  const struct {
    const char* text;
    std::string styled;
  } cases[] = {
      {"5 // c", "5 \r\n"},
      {"5 /* c */", "5 \r\n"},
      {"// c\n5", "\r\n5\r\n"},
      {"5\n// c", "5\r\n\r\n\r\n"},
      {"5 /* spans\n lines */", "5\r\n\r\n\r\n"},
      {"// before\n5 // same line\n// after", "\r\n5 \r\n\r\n\r\n"},
      {"{\"a\":1, // c\n\"b\":2}", Lines({"{", "   \"a\" : 1, \"b\" : 2", "}"})},
      {"{\"a\":1 // c\n}", Lines({"{", "   \"a\" : 1 }"})},
      {"{\"a\":1,\n// c\n\"b\":2}", Lines({"{", "   \"a\" : 1,", "   \"b\" : 2", "}"})},
      {"{\"a\":[1,2] // c\n}", Lines({"{", "   \"a\" : [ 1, 2 ] }"})},
      {"{\"a\":{\"b\":1} // c\n,\"c\":2}",
       Lines({"{", "   \"a\" : {", "      \"b\" : 1", "   }, \"c\" : 2", "}"})},
      {"[1, // c\n2]", "[ 1, 2 ]\r\n"},  // one-line arrays carry no marks
      {"[1\n// c\n]", "[ 1 ]\r\n\r\n\r\n"},
      {"[[1,2], // c\n{}]", Lines({"[", "   [ 1, 2 ], {}", "]"})},
      {"{\"k\" : 1} // c", Lines({"{", "   \"k\" : 1", "} "})},
  };
  for (const auto& c : cases) EXPECT_EQ(Styled(c.text), c.styled) << c.text;
}

// The receiving value keeps its marks when a value is assigned to it; children bring theirs.
TEST(StyledText, MarksStayWithTheReceivingValue) {
  JsonValue v;
  std::string error;
  ASSERT_TRUE(ParseJsonText("5 // c", false, v, error));
  ASSERT_TRUE(ParseJsonText("7", false, v, error));
  EXPECT_EQ(StyledText(v), "7 \r\n");
  v.AssignKeepingComments(JsonValue::MakeInt(6));
  EXPECT_EQ(StyledText(v), "6 \r\n");
  v.ResetToType(JsonType::String);
  EXPECT_EQ(StyledText(v), "\"\" \r\n");

  JsonValue source;
  ASSERT_TRUE(ParseJsonText("// before\n{\"a\":1, // c\n\"b\":2}", false, source, error));
  JsonValue target;
  target.AssignKeepingComments(source);
  EXPECT_EQ(StyledText(target), Lines({"{", "   \"a\" : 1, \"b\" : 2", "}"}));

  JsonValue failed;
  EXPECT_FALSE(ParseJsonText("/* c */ xyz", false, failed, error));
  EXPECT_EQ(StyledText(failed), "\r\nnull\r\n");  // the mark is stored before the failure
}

// A text of some megabytes (the buffer doubles many times): every object the same block, the
// long number array's measured elements written on their own lines.
TEST(StyledText, LargeDocumentRepeatsItsBlock) {
  std::string text = "[";
  std::string expected = "[\r\n";
  for (int i = 0; i < 40000; ++i) {
    text += std::string(i ? "," : "") +
            R"({"a":[1,2],"b":"x\ty","c":[0.5,1e20,-3,12345678901,"long text for the margin"]})";
    expected +=
        std::string(i ? ",\r\n" : "") +
        "   {\r\n      \"a\" : [ 1, 2 ],\r\n      \"b\" : \"x\\ty\",\r\n      \"c\" : [\r\n"
        "         0.50,\r\n         1.000000000000000e+020,\r\n         -3,\r\n"
        "         12345678901.0,\r\n         \"long text for the margin\"\r\n      ]\r\n   }";
  }
  EXPECT_EQ(Styled(text + "]"), expected + "\r\n]\r\n");
}

}  // namespace
