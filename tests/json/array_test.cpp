// The element methods: AddElement, DeleteElement, GetElementCount, SetElement and the getters.
#include "class_test_fixture.h"

namespace prisk_test {
namespace {

using ArrayTest = JsonClassTest;

// The first element turns a new value, type 0, into an array, type 6.
TEST_P(ArrayTest, AddElementAppendsEachArgumentInTurn) {
  New("a");
  Call("a", "AddElement", {Int(1), Text("a"), Bool(true)});
  EXPECT_EQ(Type("a"), 6);
  EXPECT_EQ(Compact("a"), R"([1,"a",true])");
  // Empty byte sets and arguments of no convertible type are passed over.
  Call("a", "AddElement", {Int(2), Bin(""), BinNull(), Omit(), Double(1.5)});
  // Only 2 and 1.5 are added; the skipped arguments leave no null behind. The compact text writes
  // the double with two decimals.
  EXPECT_EQ(Compact("a"), R"([1,"a",true,2,1.50])");
}

// Unlike an argument that is passed over, an object argument without an object ends the call: 1
// stays because it was appended before the stop, while 2 and 3 are never reached.
TEST_P(ArrayTest, AddElementStopsAtAnObjectArgumentWithoutObject) {
  New("gone");
  Call("gone", "Release");
  New("a");
  Call("a", "AddElement", {Int(1), Obj("gone"), Int(2)});
  Call("a", "AddElement", {ObjAbsent(), Int(3)});
  EXPECT_EQ(Compact("a"), "[1]");
}

TEST_P(ArrayTest, AddElementAppendsAnIndependentCopy) {
  NewParsed("item", R"({"k":[1]})");
  New("a");
  Call("a", "AddElement", {Obj("item"), Obj("item")});
  // Changing the source after the call would show in both elements if either still shared its
  // content.
  Call("item", "SetProperty", {Text("k"), Int(0)});
  EXPECT_EQ(Compact("a"), R"([{"k":[1]},{"k":[1]}])");
  // The array itself as the argument: its old content is appended.
  Call("a", "AddElement", {Obj("a")});
  // The copy is taken before the append, so the third element holds the two old ones and not
  // itself.
  EXPECT_EQ(Compact("a"), R"([{"k":[1]},{"k":[1]},[{"k":[1]},{"k":[1]}]])");
}

TEST_P(ArrayTest, AddElementLeavesOtherTypesUnchanged) {
  for (const char* document : {R"({"a":1})", R"("s")", "7", "true"}) {
    NewParsed("v", document);
    Call("v", "AddElement", {Int(1)});
    EXPECT_EQ(Compact("v"), document);
    Free("v");
  }
}

// An index counts only from 0 to the element count less one, and only in an array: the object's
// key "0" is not taken for index 0.
TEST_P(ArrayTest, DeleteElementRemovesOnlyAValidIndexOfAnArray) {
  const struct {
    const char* document;
    int index;
    const char* after;
  } table[] = {
      {"[1,2,3]", 1, "[1,3]"},         {"[1,2,3]", 0, "[2,3]"},     {"[1,2,3]", 2, "[1,2]"},
      {"[1,2,3]", 3, "[1,2,3]"},       {"[1,2,3]", -1, "[1,2,3]"},  {"[[1]]", 0, "[]"},
      {R"({"0":1})", 0, R"({"0":1})"}, {R"("abc")", 0, R"("abc")"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.document) + " " + std::to_string(row.index));
    NewParsed("v", row.document);
    Call("v", "DeleteElement", {Int(row.index)});
    EXPECT_EQ(Compact("v"), row.after);
    Free("v");
  }
  // Unlike AddElement, a delete does not make an array of a new value.
  New("fresh");
  Call("fresh", "DeleteElement", {Int(0)});
  EXPECT_EQ(Type("fresh"), 0);
}

TEST_P(ArrayTest, SetElementReplacesOnlyWithinTheArray) {
  NewParsed("v", "[1,2,3]");
  Call("v", "SetElement", {Int(1), Text("x")});
  // Index 3 equals the count, and setting there does not append.
  Call("v", "SetElement", {Int(3), Int(9)});
  Call("v", "SetElement", {Int(-1), Int(9)});
  Call("v", "SetElement", {Int(0), Bin("")});  // no value: unchanged
  EXPECT_EQ(Compact("v"), R"([1,"x",3])");
  // The element being replaced is still 3 in the copy, because the copy is made first.
  Call("v", "SetElement", {Int(2), Obj("v")});  // a copy of the array as it was
  EXPECT_EQ(Compact("v"), R"([1,"x",[1,"x",3]])");
  New("fresh");
  Call("fresh", "SetElement", {Int(0), Int(1)});
  EXPECT_EQ(Type("fresh"), 0);
  NewParsed("obj", R"({"a":1})");
  Call("obj", "SetElement", {Int(0), Int(2)});
  EXPECT_EQ(Compact("obj"), R"({"a":1})");
}

// Each call hands back an object of its own, so adding 9 to the returned element leaves the array
// as it was. A missing element still comes back as an object, of type 0.
TEST_P(ArrayTest, GetElementReturnsANewCopyOrANullObject) {
  NewParsed("v", "[[1,2],3]");
  const std::string first = ObjName(Call("v", "GetElement", {Int(0)}));
  EXPECT_EQ(Compact(first), "[1,2]");
  Call(first, "AddElement", {Int(9)});
  EXPECT_EQ(Compact("v"), "[[1,2],3]");
  for (int index : {2, 5, -1}) {
    const std::string missing = ObjName(Call("v", "GetElement", {Int(index)}));
    EXPECT_EQ(Type(missing), 0) << index;
  }
  NewParsed("obj", R"({"a":1})");
  EXPECT_EQ(Type(ObjName(Call("obj", "GetElement", {Int(0)}))), 0);
  EXPECT_EQ(Count("v"), 2);
  EXPECT_EQ(Count("obj"), 0);
}

// Conversion depends on the getter: 1.5 is cut to 1 as an integer and gets six decimals as text,
// while the text "12" becomes the number 12 but is false as a bool. A nested array comes back as
// its JSON text with a line feed at the end.
TEST_P(ArrayTest, TypedElementGettersConvertTheElement) {
  NewParsed("v", R"([1.5,"12",true,[1,"a"],null])");
  EXPECT_EQ(Call("v", "GetDoubleElement", {Int(0)}), Json({{"double", 1.5}}));
  EXPECT_EQ(Call("v", "GetIntElement", {Int(0)}), Json({{"int", 1}}));
  EXPECT_EQ(Call("v", "GetStringElement", {Int(0)}).value("text", ""), "1.500000");
  EXPECT_EQ(Call("v", "GetIntElement", {Int(1)}), Json({{"int", 12}}));
  EXPECT_EQ(Call("v", "GetBoolElement", {Int(1)}), Json({{"bool", false}}));
  EXPECT_EQ(Call("v", "GetBoolElement", {Int(2)}), Json({{"bool", true}}));
  EXPECT_EQ(TextBytes(Call("v", "GetStringElement", {Int(3)})), "[1,\"a\"]\n");
  // A null element gives the same null text as an index out of range, so this getter alone cannot
  // tell them apart.
  EXPECT_EQ(Call("v", "GetStringElement", {Int(4)}), Json({{"text", nullptr}}));
  // Out of range: the empty result of each type, and the array stays as it was.
  for (int index : {5, -1}) {
    EXPECT_EQ(Call("v", "GetStringElement", {Int(index)}), Json({{"text", nullptr}}));
    EXPECT_EQ(Call("v", "GetIntElement", {Int(index)}), Json({{"int", 0}}));
    EXPECT_EQ(Call("v", "GetDoubleElement", {Int(index)}), Json({{"double", 0.0}}));
    EXPECT_EQ(Call("v", "GetBoolElement", {Int(index)}), Json({{"bool", false}}));
  }
  EXPECT_EQ(Count("v"), 5);
}

}  // namespace

PRISK_JSON_CLASS_SUITE(ArrayTest);

}  // namespace prisk_test
