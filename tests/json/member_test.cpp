// The member methods: SetProperty, GetPropertyNames, GetProperty and the typed property getters.
#include <algorithm>
#include <vector>

#include "class_test_fixture.h"

namespace prisk_test {
namespace {

using MemberTest = JsonClassTest;

// The names of GetPropertyNames as ANSI bytes; a null text reads as "(null)".
std::vector<std::string> Names(const Json& result) {
  // Element names are compared through their "hex" bytes, so a GBK name such as D6 D0 can be
  // checked byte for byte; a result without an "array" key gives an empty list.
  std::vector<std::string> names;
  for (const Json& element : result.value("array", Json::array())) {
    if (element.value("text", Json()).is_null())
      names.push_back("(null)");
    else
      names.push_back(FromHex(element.value("hex", "")));
  }
  return names;
}

TEST_P(MemberTest, SetPropertyAddsOrReplacesMembersInByteOrder) {
  New("o");
  Call("o", "SetProperty", {Text("b"), Int(1)});
  // The new value becomes an object (type 7) through its first SetProperty; no SetType is needed
  // before it.
  EXPECT_EQ(Type("o"), 7);
  Call("o", "SetProperty", {Text("a"), Text("x")});
  Call("o", "SetProperty", {TextHex("D6D0"), Bool(true)});  // a GBK name sorts after ASCII
  Call("o", "SetProperty", {Text("B"), Double(2.5)});
  Call("o", "SetProperty", {Text("ab"), Int(3)});
  Call("o", "SetProperty", {Text("b"), Int(4)});   // replaces, keeps one member
  Call("o", "SetProperty", {Text("a"), Bin("")});  // no value: unchanged
  // Order follows the byte values: "B" (42) precedes "a" (61), "ab" follows its prefix "a", and D6
  // comes last. The real 2.5 is written with two decimals.
  EXPECT_EQ(Compact("o"), "{\"B\":2.50,\"a\":\"x\",\"ab\":3,\"b\":4,\"\xD6\xD0\":true}");
  EXPECT_EQ(Names(Call("o", "GetPropertyNames")),
            (std::vector<std::string>{"B", "a", "ab", "b", "\xD6\xD0"}));
}

// Null and empty names address the same member, so the second call replaces 1 with 2 and one name
// remains. That name is listed as a null text, which Names turns into "(null)".
TEST_P(MemberTest, AnEmptyOrAbsentNameIsAMemberOfItsOwn) {
  New("o");
  Call("o", "SetProperty", {Text(""), Int(1)});
  Call("o", "SetProperty", {TextNull(), Int(2)});
  EXPECT_EQ(Compact("o"), R"({"":2})");
  EXPECT_EQ(Names(Call("o", "GetPropertyNames")), (std::vector<std::string>{"(null)"}));
}

TEST_P(MemberTest, SetPropertyTakesAnIndependentCopy) {
  NewParsed("src", "[1,[2]]");
  New("o");
  Call("o", "SetProperty", {Text("k"), Obj("src")});
  Call("src", "AddElement", {Int(3)});
  // The object is stored into itself: the copy holds only "k", the state before "self" was added,
  // so the value never contains itself.
  Call("o", "SetProperty", {Text("self"), Obj("o")});
  EXPECT_EQ(Compact("o"), R"({"k":[1,[2]],"self":{"k":[1,[2]]}})");
}

TEST_P(MemberTest, ReadingAnAbsentNameAddsItHoldingNull) {
  New("o");
  // Starting from an empty object keeps this part apart from the null start checked at the end of
  // the test.
  Call("o", "SetType", {Int(7)});
  EXPECT_EQ(Call("o", "GetStringProperty", {Text("x")}), Json({{"text", nullptr}}));
  EXPECT_EQ(Compact("o"), R"({"x":null})");
  EXPECT_EQ(Call("o", "GetIntProperty", {Text("i")}), Json({{"int", 0}}));
  EXPECT_EQ(Call("o", "GettDoubleProperty", {Text("d")}), Json({{"double", 0.0}}));
  EXPECT_EQ(Call("o", "GetBoolProperty", {Text("b")}), Json({{"bool", false}}));
  EXPECT_EQ(Names(Call("o", "GetPropertyNames")), (std::vector<std::string>{"b", "d", "i", "x"}));
  // On a fresh (null) value the lookup first makes it an object.
  New("fresh");
  const std::string got = ObjName(Call("fresh", "GetProperty", {Text("x")}));
  EXPECT_EQ(Type(got), 0);
  EXPECT_EQ(Compact("fresh"), R"({"x":null})");
}

TEST_P(MemberTest, TypedPropertyGettersConvertTheMember) {
  NewParsed("o", R"({"v":"2.5","n":3000000000,"r":-3.9,"t":true,"o":{"a":[1]}})");
  EXPECT_EQ(Call("o", "GettDoubleProperty", {Text("v")}), Json({{"double", 2.5}}));
  EXPECT_EQ(Call("o", "GetIntProperty", {Text("v")}), Json({{"int", 2}}));
  // The integer is cut to its low 32 bits: 3000000000 - 4294967296 = -1294967296. The text getter
  // on the next line still gives the full number.
  EXPECT_EQ(Call("o", "GetIntProperty", {Text("n")}), Json({{"int", -1294967296}}));
  EXPECT_EQ(Call("o", "GetStringProperty", {Text("n")}).value("text", ""), "3000000000");
  // Reals are truncated toward zero, so -3.9 gives -3 and not -4.
  EXPECT_EQ(Call("o", "GetIntProperty", {Text("r")}), Json({{"int", -3}}));
  EXPECT_EQ(Call("o", "GetBoolProperty", {Text("t")}), Json({{"bool", true}}));
  // The text of an object member ends in a newline, unlike the number's text above.
  EXPECT_EQ(TextBytes(Call("o", "GetStringProperty", {Text("o")})), "{\"a\":[1]}\n");
  const std::string inner = ObjName(Call("o", "GetProperty", {Text("o")}));
  // GetProperty hands out a copy: replacing "a" in it must leave the [1] inside "o" as it was.
  Call(inner, "SetProperty", {Text("a"), Int(0)});
  EXPECT_EQ(Compact(inner), R"({"a":0})");
  EXPECT_EQ(Compact("o"), R"({"n":3000000000,"o":{"a":[1]},"r":-3.90,"t":true,"v":"2.5"})");
}

TEST_P(MemberTest, ValuesThatAreNoObjectStayUnchanged) {
  for (const char* document : {"[1,2]", R"("s")", "7", "false"}) {
    SCOPED_TRACE(document);
    NewParsed("v", document);
    Call("v", "SetProperty", {Text("a"), Int(1)});
    EXPECT_EQ(Call("v", "GetIntProperty", {Text("a")}), Json({{"int", 0}}));
    EXPECT_EQ(Call("v", "GetStringProperty", {Text("a")}), Json({{"text", nullptr}}));
    EXPECT_EQ(Type(ObjName(Call("v", "GetProperty", {Text("a")}))), 0);
    EXPECT_EQ(Call("v", "GetPropertyNames"), Json({{"array", Json::array()}}));
    // The documents are already in compact form, so they can be compared directly with the output.
    EXPECT_EQ(Compact("v"), document);
    Free("v");
  }
  New("fresh");
  EXPECT_EQ(Call("fresh", "GetPropertyNames"), Json({{"array", Json::array()}}));
}

TEST_P(MemberTest, ManyMembersAddedOneByOneStaySortedAndFindable) {
  New("o");
  const int kCount = 2000;
  // Names are added from k1999 down to k0. Byte order is not numeric order (k10 sorts before k2),
  // so insertions land at varying positions.
  for (int i = kCount - 1; i >= 0; --i)
    Call("o", "SetProperty", {Text("k" + std::to_string(i)), Int(i)});
  for (int i : {0, 7, 1000, kCount - 1})
    EXPECT_EQ(Call("o", "GetIntProperty", {Text("k" + std::to_string(i))}), Json({{"int", i}}));
  const std::vector<std::string> names = Names(Call("o", "GetPropertyNames"));
  // An ASSERT, because the indexed checks below need the elements to exist.
  ASSERT_EQ(names.size(), static_cast<size_t>(kCount));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(names.front(), "k0");
  EXPECT_EQ(names[1], "k1");
  EXPECT_EQ(names[2], "k10");
}

}  // namespace

PRISK_JSON_CLASS_SUITE(MemberTest);

}  // namespace prisk_test
