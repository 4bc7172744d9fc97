// Freeing trees that mix stores with headers (built by the class's setters, or grown from a
// read store) and read documents' arena pieces, nested to depths on both sides of the levels
// at which the walk frees a store's children as it meets them: every arena block goes back,
// nothing is freed twice (AddressSanitizer), and the tree reads the same until it is freed.
#include <gtest/gtest.h>

#include <string>

#include "json/reader/json_reader.h"
#include "json/text/json_text_forms.h"
#include "json/value/json_arena.h"
#include "json/value/json_value.h"

namespace {

using prisk::json::CompactText;
using prisk::json::JsonArena;
using prisk::json::JsonValue;

// A document long enough for the reader's arena: records with nested pieces and long strings,
// members in name order (as the compact text writes them); `extra` goes into record 1, and
// `inner` into its first inner array.
std::string ReadText(int tag, const std::string& extra = "", const std::string& inner = "") {
  std::string s = "[";
  for (int i = 0; i < 60; ++i) {
    if (i) s += ',';
    s += "{\"l\":[[" + std::to_string(i) + (i == 1 ? inner : "") +
         "],{\"k\":\"another long string here\"}],\"s\":\"a string longer than thirteen\","
         "\"t\":" +
         std::to_string(tag) + (i == 1 ? extra : "") + "}";
  }
  return s + "]";
}

JsonValue Read(const std::string& text) {
  JsonValue value;
  std::string error;
  EXPECT_TRUE(prisk::json::ParseJsonText(text, false, value, error)) << error;
  return value;
}

TEST(ValueFreeOrder, MixedTreesOfEveryDepthFreeEveryBlock) {
  const size_t before = JsonArena::LiveBlocks();
  for (int levels = 0; levels <= 8; ++levels) {
    for (int readAt = 0; readAt <= levels; ++readAt) {
      // Level by level a container built by setters; at `readAt` a read document instead,
      // with one of its read objects grown by a setter (its store then has a header), and
      // read documents hung beside the chain at every level.
      JsonValue root;
      JsonValue* at = &root;
      std::string expected;
      std::string closing;
      for (int level = 0; level <= levels; ++level) {
        const std::string text = ReadText(level);
        if (level == readAt) {
          at->AssignKeepingComments(Read(text));
          // Record 1 grows a member, and the first array in its read "l" an element holding
          // a store with a header: a store with a header inside a read piece with a read
          // sibling after it, inside a store with a header.
          at->At(1).FindOrInsertNull("zz") = JsonValue::MakeInt(level);
          at->At(1).Find("l")->At(0).Append(Read("[[2],3]"));
          const std::string grown = ReadText(level, ",\"zz\":" + std::to_string(level), ",[[2],3]");
          expected += grown.substr(0, grown.size() - 1) + ",";
          closing = "]" + closing;
          at = &at->AppendNull();
        } else {
          at->Append(Read(text));
          expected += "[" + text + ",";
          closing = "]" + closing;
          at = &at->AppendNull();
        }
      }
      expected += "null" + closing + "\n";
      ASSERT_EQ(CompactText(root), expected) << levels << " levels, read at " << readAt;
    }
  }
  EXPECT_EQ(JsonArena::LiveBlocks(), before);
}

}  // namespace
