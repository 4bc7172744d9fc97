// Query: slash paths with name and index steps, resolved read-only into a new object.
#include "class_test_fixture.h"

namespace prisk_test {
namespace {

class QueryPathTest : public JsonClassTest {
 protected:
  std::string Query(const std::string& self, const Json& path) {
    return Compact(ObjName(Call(self, "Query", {path})));
  }
};

TEST_P(QueryPathTest, StepsThroughMembersAndElements) {
  const std::string document = R"({"a":{"b":[10,20,{"c":"x"}]}})";
  NewParsed("v", document);
  const std::pair<const char*, const char*> table[] = {
      {"", R"({"a":{"b":[10,20,{"c":"x"}]}})"},
      {"a", R"({"b":[10,20,{"c":"x"}]})"},
      {"a/b", R"([10,20,{"c":"x"}])"},
      {"/a/b/", R"([10,20,{"c":"x"}])"},
      {"a//b", R"([10,20,{"c":"x"}])"},
      {"a.b", R"([10,20,{"c":"x"}])"},
      {"a/b[1]", "20"},
      {"a/b/[1]", "20"},
      {"a/b[2]/c", R"("x")"},
      {"a/b[2].c", R"("x")"},
      {"a/b[1", "20"},     // no closing bracket
      {"a/b[1)", "20"},    // whatever follows the digits closes the index
      {"a/b[]", "10"},     // no digits: index 0
      {"%a/%b[0]", "10"},  // "%" outside brackets is passed over
      {"a/b/1", "null"},   // a name step on an array
      {"a/x/c", "null"},
      {"[0]", "null"},  // an index step on an object
      {"a/b[3]", "null"},
      {"a/b[4294967296]", "10"},  // the index is read in 32 bits
      {"a/b[1]/c", "null"},       // a name step on a number
      {"a/b[2]/c/d", "null"},     // a name step on a string
  };
  for (const auto& [path, expected] : table) EXPECT_EQ(Query("v", Text(path)), expected) << path;
  EXPECT_EQ(Query("v", TextNull()), document);
  EXPECT_EQ(Compact("v"), document);  // nothing was added by the misses
}

TEST_P(QueryPathTest, IndexStepsOnATopLevelArray) {
  NewParsed("v", "[5,6,[7,[8]]]");
  EXPECT_EQ(Query("v", Text("[2]")), "[7,[8]]");
  EXPECT_EQ(Query("v", Text("[2][1][0]")), "8");
  EXPECT_EQ(Query("v", Text("/[2]/[1]")), "[8]");
  EXPECT_EQ(Query("v", Text("[3]")), "null");
}

TEST_P(QueryPathTest, NamesHoldingSeparatorsCannotBeReached) {
  NewParsed("v", R"({"a.b":1,"c/d":2,"e[":3,"a":{"b":4}})");
  EXPECT_EQ(Query("v", Text("a.b")), "4");
  EXPECT_EQ(Query("v", Text("c/d")), "null");
  EXPECT_EQ(Query("v", Text("e[")), "null");
  // Names are bytes: a GBK character whose second byte is "[" (81 5B) ends the name there.
  Call("v", "SetProperty", {TextHex("815B"), Int(5)});
  EXPECT_EQ(Call("v", "GetIntProperty", {TextHex("815B")}), Json({{"int", 5}}));
  EXPECT_EQ(Query("v", TextHex("815B")), "null");
  // A GBK name without such a byte is reached like any other.
  Call("v", "SetProperty", {TextHex("D6D0"), Int(6)});
  EXPECT_EQ(Query("v", TextHex("D6D0")), "6");
}

TEST_P(QueryPathTest, TheResultIsAnIndependentCopy) {
  NewParsed("v", R"({"a":[1,2]})");
  const std::string whole = ObjName(Call("v", "Query", {Text("")}));
  const std::string part = ObjName(Call("v", "Query", {Text("a")}));
  Call(whole, "SetProperty", {Text("a"), Int(0)});
  Call(part, "AddElement", {Int(3)});
  EXPECT_EQ(Compact("v"), R"({"a":[1,2]})");
  EXPECT_EQ(Compact(whole), R"({"a":0})");
  EXPECT_EQ(Compact(part), "[1,2,3]");
}

}  // namespace

PRISK_JSON_CLASS_SUITE(QueryPathTest);

}  // namespace prisk_test
