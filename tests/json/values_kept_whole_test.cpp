// Values that real APIs send, kept whole through the class: 长整数型 arguments beyond the 32-bit
// range (millisecond timestamps, ids) as reals of the same value, reals of sixteen integer
// digits written as JSON numbers ("1000000000000000.0", not a text ending in its point), and
// escaped quotes, backslashes and control characters inside strings under 转换USC2编码.
#include "class_test_fixture.h"

namespace prisk_test {
namespace {

using ValuesKeptWhole = JsonClassTest;

struct Int64Case {
  const char* value;
  int type;
  const char* compact;
  int32_t asInt;  // the getters' rules for that type
  double asDouble;
};

const Int64Case kInt64Cases[] = {
    {"0", 1, "0", 0, 0.0},
    {"2147483647", 1, "2147483647", 2147483647, 2147483647.0},
    {"-2147483648", 1, "-2147483648", INT32_MIN, -2147483648.0},
    {"2147483648", 3, "2147483648.0", INT32_MIN, 2147483648.0},
    {"-2147483649", 3, "-2147483649.0", 2147483647, -2147483649.0},
    {"5000000000", 3, "5000000000.0", 705032704, 5000000000.0},
    {"1798243261000", 3, "1798243261000.0", -1348036024, 1798243261000.0},  // ms timestamp
    {"-1798243261000", 3, "-1798243261000.0", 1348036024, -1798243261000.0},
    {"1798243261000000", 3, "1798243261000000.0", 583706944, 1798243261000000.0},  // microseconds
    {"9007199254740993", 3, "9007199254740992.0", 0, 9007199254740992.0},  // past 2^53: rounded
    {"9223372036854775807", 3, "9.223372036854776e+018", 0, 9223372036854775807.0},
    {"-9223372036854775808", 3, "-9.223372036854776e+018", 0, -9223372036854775808.0},
};

// Every method that takes an any-type value: the value, an element added, an element set, a
// property set.
TEST_P(ValuesKeptWhole, LongIntegersBeyond32BitsBecomeRealsOfTheirValue) {
  for (const Int64Case& c : kInt64Cases) {
    SCOPED_TRACE(c.value);
    New("v");
    Call("v", "SetValue", {Int64(c.value)});
    EXPECT_EQ(Type("v"), c.type);
    EXPECT_EQ(Compact("v"), c.compact);
    EXPECT_EQ(Call("v", "GetIntValue"), Json({{"int", c.asInt}}));
    EXPECT_EQ(Call("v", "GetDoubleValue"), Json({{"double", c.asDouble}}));
    Free("v");

    NewParsed("a", "[null]");
    Call("a", "SetElement", {Int(0), Int64(c.value)});
    Call("a", "AddElement", {Int64(c.value)});
    EXPECT_EQ(Compact("a"), std::string("[") + c.compact + "," + c.compact + "]");
    EXPECT_EQ(Call("a", "GetDoubleElement", {Int(1)}), Json({{"double", c.asDouble}}));
    Free("a");

    NewParsed("o", "{}");
    Call("o", "SetProperty", {Text("t"), Int64(c.value)});
    EXPECT_EQ(Compact("o"), std::string("{\"t\":") + c.compact + "}");
    EXPECT_EQ(Call("o", "GettDoubleProperty", {Text("t")}), Json({{"double", c.asDouble}}));
    EXPECT_EQ(Call("o", "GetIntProperty", {Text("t")}), Json({{"int", c.asInt}}));
    // What was written reads back to the same value (-2147483648 as a real: the reader's
    // integer rule stops before it).
    NewParsed("back", Compact("o"));
    EXPECT_EQ(Call("back", "GettDoubleProperty", {Text("t")}), Json({{"double", c.asDouble}}));
    Free("o");
    Free("back");
  }
}

// Sixteen integer digits leave the real rule's text ending in its point: a 0 follows it, in
// both forms; every other real keeps its bytes.
TEST_P(ValuesKeptWhole, RealsWithSixteenIntegerDigitsEndInZero) {
  const std::pair<double, const char*> table[] = {
      {1e15, "1000000000000000.0"},
      {-1e15, "-1000000000000000.0"},
      {1798243261000000.0, "1798243261000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {999999999999999.9, "999999999999999.9"},
      {1e16, "1.000000000000000e+016"},
      {123456789012345.0, "123456789012345.0"},
      {2.5, "2.50"},
  };
  for (const auto& [value, text] : table) {
    SCOPED_TRACE(text);
    New("v");
    Call("v", "SetValue", {Double(value)});
    EXPECT_EQ(Compact("v"), text);
    EXPECT_EQ(TextBytes(Call("v", "ToFormatString")), std::string(text) + "\r\n");
    Free("v");
  }
  NewParsed("doc", R"({"us":1798243261000000,"list":[1e15,-1E15,1000000000000000.5]})");
  const std::string compact =
      R"({"list":[1000000000000000.0,-1000000000000000.0,1000000000000000.0],"us":1798243261000000.0})";
  EXPECT_EQ(Compact("doc"), compact);
  EXPECT_EQ(TextBytes(Call("doc", "ToFormatString")),
            "{\r\n   \"list\" : [ 1000000000000000.0, -1000000000000000.0, 1000000000000000.0 ],"
            "\r\n   \"us\" : 1798243261000000.0\r\n}\r\n");
  NewParsed("back", compact);
  EXPECT_EQ(Compact("back"), compact);
}

// 转换USC2编码 = 真 on valid JSON: inside strings the escapes of the quote, the backslash and
// the characters below 0x20 stay escapes, which the reader turns into the character; every
// other escape decodes to ANSI as before, and escapes outside strings decode as before.
TEST_P(ValuesKeptWhole, EscapesAStringNeedsSurviveTheUsc2Option) {
  const struct {
    const char* text;
    const char* compact;
  } table[] = {
      {R"({"a":"x\u0022y"})", R"({"a":"x\"y"})"},
      {R"(["C:\u005Cdir","C:\u005cdir"])", R"(["C:\\dir","C:\\dir"])"},
      {R"(["line\u000Anext\u0009tab\u001f"])", R"(["line\nnext\ttab\u001F"])"},
      {R"(["\u4E2D\u0022\u6587"])", "[\"\xD6\xD0\\\"\xCE\xC4\"]"},
      {R"(["a\"\u0041\\\u0042"])", R"(["a\"A\\B"])"},       // JSON escapes pass as before
      {R"(["\\u0022"])", R"(["\\u0022"])"},                 // an escaped backslash, then plain text
      {R"(["nul\u0000cut","next"])", R"(["nul","next"])"},  // the string ends at code point 0
      {"[\"%u0022%u4E2D\"]", "[\"\\\"\xD6\xD0\"]"},         // "%u" escapes (no "\\u" in the text)
      {"{\\u000A\\u0022k\":\\u0031}", R"({"k":1})"},        // outside strings: as before
      {"[1,/* \"odd \\u0022 */\"q\\u0022\"]", R"([1,"q\""])"},  // a quote in a comment
      {"[\"x\",// \"\n\"\\u005C\"]", R"(["x","\\"])"},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.text);
    New("v");
    ASSERT_EQ(Call("v", "Parse", {Text(c.text), Bool(true)}), Json({{"bool", true}}))
        << TextBytes(Call("v", "GetParserError")).value_or("");
    EXPECT_EQ(Compact("v"), c.compact);
    Free("v");
  }
}

PRISK_JSON_CLASS_SUITE(ValuesKeptWhole);

}  // namespace
}  // namespace prisk_test
