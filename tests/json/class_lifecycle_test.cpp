// 澄砾JSON variables through construct, free and copy, and every method on a variable without
// an object.
#include "class_test_fixture.h"

namespace prisk_test {
namespace {

using LifecycleTest = JsonClassTest;

TEST_P(LifecycleTest, FreshObjectGivesTheEmptyValueOfEveryGetter) {
  New("a");
  EXPECT_EQ(Type("a"), 0);
  EXPECT_EQ(Call("a", "GetStringValue"), Json({{"text", nullptr}}));
  EXPECT_EQ(Call("a", "GetIntValue"), Json({{"int", 0}}));
  EXPECT_EQ(Call("a", "GetDoubleValue"), Json({{"double", 0.0}}));
  EXPECT_EQ(Call("a", "GetBoolValue"), Json({{"bool", false}}));
}

TEST_P(LifecycleTest, AssignmentGivesEachVariableAnIndependentDeepCopy) {
  NewParsed("a", R"({"list":[1,{"deep":"x"}],"n":5})");
  Assign("b", "a");  // b comes into being constructed, then is assigned
  New("c");
  Call("c", "SetValue", {Int(9)});
  Assign("c", "a");  // c existed with a value of its own
  Call("a", "SetProperty", {Text("n"), Int(6)});
  Call("b", "AddElement", {Int(1)});  // an object: left unchanged
  Call("b", "SetProperty", {Text("added"), Bool(true)});

  EXPECT_EQ(Compact("a"), R"({"list":[1,{"deep":"x"}],"n":6})");
  EXPECT_EQ(Compact("b"), R"({"added":true,"list":[1,{"deep":"x"}],"n":5})");
  EXPECT_EQ(Compact("c"), R"({"list":[1,{"deep":"x"}],"n":5})");
  // Freeing the source must not take the copies' content with it.
  Free("a");
  EXPECT_EQ(Compact("c"), R"({"list":[1,{"deep":"x"}],"n":5})");
}

TEST_P(LifecycleTest, AssignmentToItselfKeepsTheValue) {
  NewParsed("a", "[1,[2,3]]");
  Assign("a", "a");
  EXPECT_EQ(Compact("a"), "[1,[2,3]]");
}

TEST_P(LifecycleTest, AssignmentDoesNotCarryTheParseError) {
  New("a");
  EXPECT_EQ(Call("a", "Parse", {Text("[1 2]")}), Json({{"bool", false}}));
  ASSERT_TRUE(TextBytes(Call("a", "GetParserError")).has_value());
  Assign("b", "a");
  EXPECT_EQ(Call("b", "GetParserError"), Json({{"text", nullptr}}));
  EXPECT_EQ(Compact("b"), "[1]");
}

TEST_P(LifecycleTest, ReleasedVariableIgnoresEveryMethod) {
  NewParsed("a", R"({"k":[1,2]})");
  Call("a", "Release");
  Call("a", "Release");  // already without an object: nothing happens
  for (const char* setter : {"SetType", "DeleteElement"}) Call("a", setter, {Int(1)});
  Call("a", "SetValue", {Int(1)});
  Call("a", "AddElement", {Int(1), Int(2)});
  Call("a", "SetElement", {Int(0), Int(1)});
  Call("a", "SetProperty", {Text("k"), Int(1)});
  EXPECT_EQ(Call("a", "Parse", {Text("[1]")}), Json({{"bool", false}}));
  for (const char* textGetter : {"GetParserError", "ToString", "ToFormatString", "GetStringValue"})
    EXPECT_EQ(Call("a", textGetter), Json({{"text", nullptr}})) << textGetter;
  EXPECT_EQ(Call("a", "GetType"), Json({{"int", 0}}));
  EXPECT_EQ(Call("a", "GetIntProperty", {Text("k")}), Json({{"int", 0}}));
  EXPECT_EQ(Call("a", "GetStringElement", {Int(0)}), Json({{"text", nullptr}}));
  EXPECT_EQ(Call("a", "GetPropertyNames"), Json({{"array", Json::array()}}));
  // Methods with a class result still hand out a new, null-valued object.
  for (const char* method : {"GetElement", "GetProperty", "Query"}) {
    const Json arg = std::string(method) == "GetElement" ? Int(0) : Text("k");
    const std::string result = ObjName(Call("a", method, {arg}));
    ASSERT_FALSE(result.empty()) << method;
    EXPECT_EQ(Type(result), 0) << method;
    EXPECT_EQ(Compact(result), "null") << method;
  }
}

TEST_P(LifecycleTest, AssignmentFromAVariableWithoutObject) {
  New("a");
  Call("a", "Release");
  New("b");
  Call("b", "SetValue", {Int(5)});
  Assign("b", "a");
  if (GetParam() == CopyConvention::kHost) {
    // The destination keeps its own object, and its value stays as it was.
    EXPECT_EQ(Compact("b"), "5");
  } else {
    // The host released the destination and copied the empty block over it: the destination
    // gets a fresh object of its own.
    EXPECT_EQ(Compact("b"), "null");
  }
  // Either way the destination is a working variable of its own from then on.
  EXPECT_EQ(Call("b", "Parse", {Text("[1,2]")}), Json({{"bool", true}}));
  EXPECT_EQ(Type("b"), 6);
  EXPECT_EQ(Compact("b"), "[1,2]");
  EXPECT_EQ(Type("a"), 0);
  // A destination without an object of its own (released, then assigned) gets one too.
  Call("b", "Release");
  Assign("b", "a");
  EXPECT_EQ(Compact("b"), "null");
  Call("b", "SetValue", {Int(7)});
  EXPECT_EQ(Compact("b"), "7");
  EXPECT_EQ(Call("a", "ToString"), Json({{"text", nullptr}}));
}

TEST_P(LifecycleTest, ResultObjectsAreIndependentVariables) {
  NewParsed("a", R"({"x":[[1,2]]})");
  const std::string got = ObjName(Call("a", "GetProperty", {Text("x")}));
  Assign("copy", got);
  Call(got, "AddElement", {Int(3)});
  EXPECT_EQ(Compact(got), "[[1,2],3]");
  EXPECT_EQ(Compact("copy"), "[[1,2]]");
  EXPECT_EQ(Compact("a"), R"({"x":[[1,2]]})");
}

PRISK_JSON_CLASS_SUITE(LifecycleTest);

}  // namespace
}  // namespace prisk_test
