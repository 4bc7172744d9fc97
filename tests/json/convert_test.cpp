// Assignment from every EPL data type, SetType, and the four getters' conversions.
#include "class_test_fixture.h"

namespace prisk_test {
namespace {

using ConvertTest = JsonClassTest;

// One row holds one SetValue argument and what every getter must return afterwards, so a row
// checks both the stored type and each conversion out of it.
struct Conversion {
  const char* what;
  Json arg;
  // Compared with GetType. A short is stored unsigned: -1 widens to 32 bits and prints as
  // 4294967295, while GetIntValue still gives -1.
  int type;
  const char* compact;              // ToString without its LF
  // An absent text differs from an empty one here: the absent-text row prints "" in compact form,
  // yet its GetStringValue is null.
  std::optional<std::string> text;  // GetStringValue; nothing for a null text
  // Reals and large integers are cut to the low 32 bits after dropping the fraction: 5000000000 -
  // 4294967296 = 705032704. 1e30, beyond 64 bits, gives 0.
  int32_t asInt;
  // Text is read as far as it forms a real, so it can differ from asInt: "\t-1.5e2x" gives -150.0
  // here but -1 there, where reading stops at the point.
  double asDouble;
  // For numbers this follows asInt, not the real itself: 0.5 and 2^32 both become integer 0 and so
  // are false. Text is false even when it reads as a nonzero number, as "12abc" does.
  bool asBool;
};

TEST_P(ConvertTest, SetValueConvertsEachDataTypeAndTheGettersConvertBack) {
  const Conversion table[] = {
      {"byte", Byte(200), 1, "200", "200", 200, 200.0, true},
      {"short -1", Short(-1), 2, "4294967295", "4294967295", -1, 4294967295.0, true},
      {"short 5", Short(5), 2, "5", "5", 5, 5.0, true},
      {"int", Int(-7), 1, "-7", "-7", -7, -7.0, true},
      {"int zero", Int(0), 1, "0", "0", 0, 0.0, false},
      {"int64 past 32 bits: the real of its value", Int64("5000000000"), 3, "5000000000.0",
       "5000000000.000000", 705032704, 5000000000.0, true},
      {"int64 negative", Int64("-2"), 1, "-2", "-2", -2, -2.0, true},
      {"float", Float(0.1), 3, "0.1000000014901161", "0.100000", 0, 0.10000000149011612, false},
      {"double", Double(3.0), 3, "3.0", "3.000000", 3, 3.0, true},
      {"double negative", Double(-3.9), 3, "-3.90", "-3.900000", -3, -3.9, true},
      {"double half", Double(0.5), 3, "0.50", "0.500000", 0, 0.5, false},
      {"double -1.5", Double(-1.5), 3, "-1.50", "-1.500000", -1, -1.5, true},
      {"double past 32 bits", Double(4294967298.0), 3, "4294967298.0", "4294967298.000000", 2,
       4294967298.0, true},
      {"double 2^32", Double(4294967296.0), 3, "4294967296.0", "4294967296.000000", 0, 4294967296.0,
       false},
      {"double 1e10", Double(1e10), 3, "10000000000.0", "10000000000.000000", 1410065408, 1e10,
       true},
      {"double beyond 64 bits", Double(1e30), 3, "1.000000000000000e+030",
       "1000000000000000019884624838656.000000", 0, 1e30, false},
      {"bool true", Bool(true), 5, "true", "true", 1, 1.0, true},
      {"bool false", Bool(false), 5, "false", "false", 0, 0.0, false},
      {"text digits", Text("12abc"), 4, "\"12abc\"", "12abc", 12, 12.0, false},
      {"text spaced", Text(" 7"), 4, "\" 7\"", " 7", 7, 7.0, false},
      {"text real", Text("2.5kg"), 4, "\"2.5kg\"", "2.5kg", 2, 2.5, false},
      {"text signed exponent", Text("\t-1.5e2x"), 4, "\"\\t-1.5e2x\"", "\t-1.5e2x", -1, -150.0,
       false},
      {"text word", Text("abc"), 4, "\"abc\"", "abc", 0, 0.0, false},
      {"text fraction only", Text(".5e1"), 4, "\".5e1\"", ".5e1", 0, 5.0, false},
      {"text incomplete exponent", Text("-7e+"), 4, "\"-7e+\"", "-7e+", -7, -7.0, false},
      {"text lone sign", Text("-x"), 4, "\"-x\"", "-x", 0, 0.0, false},
      {"text true", Text("true"), 4, "\"true\"", "true", 0, 0.0, false},
      {"text absent", TextNull(), 4, "\"\"", std::nullopt, 0, 0.0, false},
      {"byte set up to its zero", Bin("41420043"), 4, "\"AB\"", "AB", 0, 0.0, false},
      {"byte set starting with zero", Bin("0041"), 4, "\"\"", std::nullopt, 0, 0.0, false},
      {"date", Json{{"date", "2020-01-02 03:04:05"}}, 4, "\"2020-01-02 03:04:05\"",
       "2020-01-02 03:04:05", 2020, 2020.0, false},
      {"subroutine pointer", Json{{"sub", 4660}}, 1, "4660", "4660", 4660, 4660.0, true},
  };
  for (const Conversion& row : table) {
    SCOPED_TRACE(row.what);
    // A new variable per row starts as null, so a SetValue without effect fails the type check
    // instead of passing on the previous row's value.
    New("v");
    Call("v", "SetValue", {row.arg});
    EXPECT_EQ(Type("v"), row.type);
    EXPECT_EQ(Compact("v"), row.compact);
    EXPECT_EQ(TextBytes(Call("v", "GetStringValue")), row.text);
    EXPECT_EQ(Call("v", "GetIntValue"), Json({{"int", row.asInt}}));
    EXPECT_EQ(Call("v", "GetDoubleValue"), Json({{"double", row.asDouble}}));
    EXPECT_EQ(Call("v", "GetBoolValue"), Json({{"bool", row.asBool}}));
    Free("v");
  }
}

TEST_P(ConvertTest, DatesAreRoundedToTheSecondWithinTheYears100To9999) {
  // Day 0 is 1899-12-30. For -1.25 the whole part goes back one day and the fraction 0.25 adds six
  // hours, giving 06:00 on the 29th.
  const std::pair<double, const char*> table[] = {
      {0.0, "1899-12-30 00:00:00"},
      {43832.12783564815, "2020-01-02 03:04:05"},
      {43832.9999999, "2020-01-03 00:00:00"},  // 23:59:59.99 rounds up into the next day
      {-1.25, "1899-12-29 06:00:00"},          // before day 0 the fraction still runs forward
      {-657434.0, "0100-01-01 00:00:00"},
      {2958465.5, "9999-12-31 12:00:00"},
      {-657435.0, ""},
      {2958466.0, ""},
  };
  for (const auto& [ole, expected] : table) {
    SCOPED_TRACE(ole);
    New("d");
    Call("d", "SetValue", {Json{{"date_ole", ole}}});
    // Dates outside the range still become a string, an empty one, rather than leaving the
    // variable null.
    EXPECT_EQ(Type("d"), 4);
    EXPECT_EQ(Compact("d"), "\"" + std::string(expected) + "\"");
    Free("d");
  }
}

TEST_P(ConvertTest, ContainersReadAsTheirCompactTextAndAsZero) {
  NewParsed("v", R"({"b":[1,2.5],"a":"x"})");
  // Unlike a scalar's text, a container's keeps the final LF. Members come out in name order, so
  // "a" precedes "b" although it was parsed second.
  EXPECT_EQ(TextBytes(Call("v", "GetStringValue")), "{\"a\":\"x\",\"b\":[1,2.50]}\n");
  EXPECT_EQ(Call("v", "GetIntValue"), Json({{"int", 0}}));
  EXPECT_EQ(Call("v", "GetDoubleValue"), Json({{"double", 0.0}}));
  EXPECT_EQ(Call("v", "GetBoolValue"), Json({{"bool", false}}));
}

TEST_P(ConvertTest, ArgumentsWithoutAValueLeaveTheValueUnchanged) {
  New("gone");
  Call("gone", "Release");
  // An empty byte set belongs here, whereas one that starts with a zero byte has a value and
  // becomes an empty string.
  const Json table[] = {BinNull(), Bin(""), Omit(), Obj("gone"), ObjAbsent()};
  // The same variable serves all rows, starting from a non-null value so that a reset to null
  // would show.
  NewParsed("v", "[5]");
  for (const Json& arg : table) {
    Call("v", "SetValue", {arg});
    EXPECT_EQ(Compact("v"), "[5]") << arg.dump();
  }
}

TEST_P(ConvertTest, SetValueFromAnObjectTakesAnIndependentCopy) {
  NewParsed("src", R"({"a":[1]})");
  New("v");
  Call("v", "SetValue", {Obj("src")});
  // Changing the source after the assignment would show up in v if the two shared content.
  Call("src", "SetProperty", {Text("a"), Int(2)});
  EXPECT_EQ(Compact("v"), R"({"a":[1]})");
  // The object itself as the argument: the copy is taken before the old content goes.
  Call("v", "SetValue", {Obj("v")});
  EXPECT_EQ(Compact("v"), R"({"a":[1]})");
  Call("v", "SetElement", {Int(0), Obj("v")});  // an object has no elements: unchanged
  EXPECT_EQ(Compact("v"), R"({"a":[1]})");
}

TEST_P(ConvertTest, SetTypeGivesTheEmptyValueOfEachType) {
  const std::pair<int, const char*> table[] = {
      {0, "null"},  {1, "0"},  {2, "0"},  {3, "0.0"},  {4, "\"\""},
      {5, "false"}, {6, "[]"}, {7, "{}"}, {8, "null"}, {-1, "null"},
  };
  for (const auto& [code, compact] : table) {
    SCOPED_TRACE(code);
    // Starting from a nested array gives SetType content to discard, even for code 6, which must
    // empty the array rather than keep it.
    NewParsed("v", R"([1,{"a":[2,3]},"x"])");
    Call("v", "SetType", {Int(code)});
    // Codes outside 0 to 7 fall back to null, so 8 and -1 both read back as type 0.
    EXPECT_EQ(Type("v"), code >= 0 && code <= 7 ? code : 0);
    EXPECT_EQ(Compact("v"), compact);
    EXPECT_EQ(Count("v"), 0);
    Free("v");
  }
  New("s");
  Call("s", "SetType", {Int(4)});
  // A string made by SetType has no text yet: the getter returns null although the compact form is
  // "".
  EXPECT_EQ(Call("s", "GetStringValue"), Json({{"text", nullptr}}));
}

}  // namespace

// The TEST_P bodies run only through this instantiation, once per copy convention.
PRISK_JSON_CLASS_SUITE(ConvertTest);

}  // namespace prisk_test
