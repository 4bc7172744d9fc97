// The value model: types, strings, arrays, member order and lookup, deep copies, comment marks
// on assignment, and trees deeper than any stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "json/text/json_text_forms.h"
#include "json/value/json_value.h"

namespace {

using prisk::json::CompactText;
using prisk::json::JsonType;
using prisk::json::JsonValue;
using prisk::json::kCommentAfterOnSameLine;
using prisk::json::kCommentBefore;

// The table is indexed by type code, so its order must match the enum's values: codes 1 and 2 both
// print "0", and code 3, the real, prints "0.0".
TEST(ValueModel, EmptyValueOfEveryType) {
  const char* texts[] = {"null", "0", "0", "0.0", "\"\"", "false", "[]", "{}"};
  for (int code = 0; code < 8; ++code) {
    JsonValue v(static_cast<JsonType>(code));
    EXPECT_EQ(static_cast<int>(v.Type()), code);
    EXPECT_EQ(CompactText(v), std::string(texts[code]) + "\n");
  }
  JsonValue v = JsonValue::MakeInt(5);
  // Code 8 is one past the last type in the table: the reset drops the 5 and leaves null.
  v.ResetToType(static_cast<JsonType>(8));
  EXPECT_TRUE(v.IsNull());
}

TEST(ValueModel, StringsInlineAndOnTheHeapStopAtZero) {
  // 13 bytes is the longest inline string, so 12, 13 and 14 straddle the switch to the heap; 70000
  // is more than a 16-bit length can hold.
  for (size_t n : {0, 1, 12, 13, 14, 100, 70000}) {
    std::string bytes(n, 'x');
    // The bytes run from 0x80 to 0xE3, so none is zero and the string is not cut short, and a
    // shifted or truncated copy would differ.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(0x80 + i % 100);
    JsonValue v = JsonValue::MakeString(bytes);
    EXPECT_EQ(v.StringValue(), bytes) << n;
    JsonValue copy = v;
    EXPECT_EQ(copy.StringValue(), bytes) << n;
  }
  EXPECT_EQ(JsonValue::MakeString(std::string("ab\0cd", 5)).StringValue(), "ab");
}

TEST(ValueModel, ScalarAccessorsAreTypeStrict) {
  JsonValue i = JsonValue::MakeInt(-5), u = JsonValue::MakeUInt(4000000000u),
            r = JsonValue::MakeReal(2.5), b = JsonValue::MakeBool(true);
  EXPECT_EQ(i.IntValue(), -5);
  EXPECT_EQ(u.UIntValue(), 4000000000u);
  EXPECT_EQ(r.RealValue(), 2.5);
  EXPECT_TRUE(b.BoolValue());
  // A mismatched accessor gives its type's zero and converts nothing: 4000000000 read as an int is
  // 0, not a wrapped negative number.
  EXPECT_EQ(u.IntValue(), 0);
  EXPECT_EQ(i.RealValue(), 0.0);
  EXPECT_EQ(b.StringValue(), "");
}

TEST(ValueModel, ArrayOperations) {
  JsonValue a;
  // The first Append turns the null value into an array.
  for (int i = 0; i < 10; ++i) a.Append(JsonValue::MakeInt(i));
  EXPECT_TRUE(a.IsArray());
  EXPECT_EQ(a.Size(), 10u);
  a.EraseAt(3);
  a.EraseAt(100);  // out of range: nothing
  EXPECT_EQ(CompactText(a), "[0,1,2,4,5,6,7,8,9]\n");
  a.Resize(3);
  // Growing again fills the new slots with null; the 4 and 5 dropped by the shrink must not
  // reappear.
  a.Resize(5);
  EXPECT_EQ(CompactText(a), "[0,1,2,null,null]\n");
  EXPECT_THROW(a.At(5), std::out_of_range);
  // The element is copied into a temporary first, so the argument doesn't refer to a slot of the
  // array being grown.
  a.Append(JsonValue(a.At(1)));
  a.At(0) = JsonValue::MakeString("s");
  EXPECT_EQ(CompactText(a), "[\"s\",1,2,null,null,1]\n");
  a.EraseAt(0);
  a.Clear();
  EXPECT_TRUE(a.IsArray());
  EXPECT_EQ(a.Size(), 0u);
  JsonValue s = JsonValue::MakeInt(1);
  // Only null turns into an array on Append; a scalar throws and keeps its value.
  EXPECT_THROW(s.Append(JsonValue()), std::logic_error);
  EXPECT_EQ(s.IntValue(), 1);
}

// Names come out in unsigned byte order whatever the order of insertion: in order, reversed,
// shuffled (the unordered tail and its hash index), and interleaved with reads of the order.
TEST(ValueModel, MembersKeepByteOrderAndAreFoundInAnyInsertionOrder) {
  std::vector<std::string> names;
  // 3001 is prime and doesn't divide 7919, so the 3000 numbers are distinct but scattered (0,
  // 1917, 833, ...). The member count checked below relies on there being no duplicates.
  for (int i = 0; i < 3000; ++i) names.push_back("k" + std::to_string(i * 7919 % 3001));
  names.push_back("");
  names.push_back("\xB0\xA1");  // a GBK character sorts after every ASCII name
  names.push_back("K");
  names.push_back("k");
  std::vector<std::string> sorted = names;
  // std::string compares chars as unsigned, which is the order expected of the members: "" first,
  // "K" before "k", the 0xB0 name last.
  std::sort(sorted.begin(), sorted.end());

  std::mt19937 random(3);
  for (int order = 0; order < 3; ++order) {
    std::vector<std::string> insert = names;
    if (order == 0) insert = sorted;
    if (order == 1) std::reverse(insert.begin(), insert.end());
    if (order == 2) std::shuffle(insert.begin(), insert.end(), random);
    JsonValue o;
    for (size_t i = 0; i < insert.size(); ++i) {
      // Each value is its insertion index, so the lookups below also show that a value stayed with
      // its name while members were moved.
      o.FindOrInsertNull(insert[i]) = JsonValue::MakeInt(static_cast<int>(i));
      if (i % 500 == 0) (void)o.Members();  // merge the tail now and then
      ASSERT_NE(o.Find(insert[i]), nullptr);
    }
    EXPECT_EQ(o.MemberCount(), names.size());
    // These lookups come before the next Members() call, so names inserted after the last merge at
    // i = 3000 are still looked up in the tail.
    for (size_t i = 0; i < insert.size(); ++i) {
      const JsonValue* found = o.Find(insert[i]);
      ASSERT_NE(found, nullptr) << insert[i];
      EXPECT_EQ(found->IntValue(), static_cast<int>(i));
    }
    EXPECT_EQ(o.Find("absent"), nullptr);
    auto members = o.Members();
    ASSERT_EQ(members.size(), sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(members[i].Name(), sorted[i]);
  }
}

TEST(ValueModel, MemberInsertEraseAndSmallObjects) {
  JsonValue o;
  o.FindOrInsertNull("b") = JsonValue::MakeInt(1);
  o.FindOrInsertNull("a") = JsonValue::MakeInt(2);
  o.FindOrInsertNull("B") = JsonValue::MakeInt(3);
  o.FindOrInsertNull("a") = JsonValue::MakeInt(4);  // present: replaced
  // The returned reference is left unassigned, so the member stays as the null it was inserted
  // with.
  o.FindOrInsertNull("x");
  EXPECT_EQ(CompactText(o), "{\"B\":3,\"a\":4,\"b\":1,\"x\":null}\n");
  EXPECT_TRUE(o.EraseMember("a"));
  EXPECT_FALSE(o.EraseMember("a"));
  EXPECT_EQ(CompactText(o), "{\"B\":3,\"b\":1,\"x\":null}\n");
  EXPECT_EQ(o.Elements().size(), 0u);
  JsonValue a(JsonType::Array);
  // On an array, inserting by name throws, while Find just reports nothing found.
  EXPECT_THROW(a.FindOrInsertNull("x"), std::logic_error);
  EXPECT_EQ(a.Find("x"), nullptr);
}

TEST(ValueModel, CopiesAreDeepAndIndependent) {
  JsonValue o;
  o.FindOrInsertNull("list").Append(JsonValue::MakeString("a long string on the heap"));
  // "list" already exists, so this call returns the same array and appends a second element to it.
  o.FindOrInsertNull("list").Append(JsonValue::MakeReal(1.5));
  o.FindOrInsertNull("n").FindOrInsertNull("m") = JsonValue::MakeBool(true);
  JsonValue copy = o;
  o.FindOrInsertNull("list").At(0) = JsonValue::MakeInt(0);
  o.FindOrInsertNull("n").FindOrInsertNull("z");
  EXPECT_EQ(CompactText(copy),
            "{\"list\":[\"a long string on the heap\",1.50],\"n\":{\"m\":true}}\n");
  copy = copy;  // self-assignment
  EXPECT_EQ(copy.Size(), 2u);
}

TEST(ValueModel, AssignmentKeepsTheReceiversMarksCopiesKeepTheChildren) {
  JsonValue source;
  source.AddCommentMarks(kCommentBefore);
  source.FindOrInsertNull("a").AddCommentMarks(kCommentAfterOnSameLine);
  JsonValue target = JsonValue::MakeInt(1);
  target.AddCommentMarks(kCommentAfterOnSameLine);
  // Only the top value's marks stay the receiver's; the child "a" arrives with the marks it had in
  // the source.
  target.AssignKeepingComments(source);
  EXPECT_EQ(target.CommentMarks(), kCommentAfterOnSameLine);
  EXPECT_EQ(target.Find("a")->CommentMarks(), kCommentAfterOnSameLine);
  JsonValue copy(source);
  EXPECT_EQ(copy.CommentMarks(), kCommentBefore);
  target.ResetToType(JsonType::String);
  EXPECT_EQ(target.CommentMarks(), kCommentAfterOnSameLine);
}

// Assigning a value from inside itself: the copy is taken before the old content goes.
TEST(ValueModel, AssignFromOwnDescendant) {
  JsonValue v;
  // Append returns the new element, so the second call turns that null into an inner array: v is
  // [["inner string..."]].
  v.Append(JsonValue()).Append(JsonValue::MakeString("inner string, long enough for the heap"));
  v.AssignKeepingComments(v.At(0));
  EXPECT_EQ(CompactText(v), "[\"inner string, long enough for the heap\"]\n");
  v = std::move(v.At(0));
  EXPECT_EQ(CompactText(v), "\"inner string, long enough for the heap\"\n");
  JsonValue w;
  w.FindOrInsertNull("a").FindOrInsertNull("b") = JsonValue::MakeInt(1);
  // The right side is a reference into w's own store, so freeing the old content first would leave
  // it dangling.
  w = w.FindOrInsertNull("a");
  EXPECT_EQ(CompactText(w), "{\"b\":1}\n");
}

// A million levels: building, copying, writing and destroying never recurse.
TEST(ValueModel, VeryDeepTreesCopyWriteAndFree) {
  const int depth = 1000000;
  JsonValue root;
  JsonValue* v = &root;
  // Each step descends into the null just added: even steps make it an array, odd ones an object
  // with the member "k".
  for (int i = 0; i < depth; ++i) v = i % 2 ? &v->FindOrInsertNull("k") : &v->AppendNull();
  JsonValue copy = root;
  std::string text = CompactText(copy);
  // Each of the 500000 arrays adds 2 bytes and each object 6 ({"k":}), then come "null" and the
  // newline: 4000005 in all.
  EXPECT_EQ(text.size(), depth / 2 * 2 + depth / 2 * 6 + 4 + 1);
  EXPECT_EQ(text.substr(0, 8), "[{\"k\":[{");
}

// The indented form grows with the square of the depth (every line is indented), so a few
// thousand levels: far more than a recursive writer survives on a 1 MB stack.
TEST(ValueModel, DeepTreesWriteIndented) {
  JsonValue root;
  JsonValue* v = &root;
  // At three spaces a level, 4000 levels already give about 48 million bytes of indentation.
  for (int i = 0; i < 4000; ++i) v = &v->FindOrInsertNull("k");
  *v = JsonValue::MakeInt(1);
  std::string text = prisk::json::StyledText(root);
  EXPECT_EQ(text.substr(0, 15), "{\r\n   \"k\" : {\r\n");
  EXPECT_EQ(text.substr(text.size() - 9), "   }\r\n}\r\n");
}

}  // namespace
