// Documents read into arena blocks: the same values as a heap-built read, stores and long
// strings that stay valid wherever their values go (moved out, copied, the document gone), and
// blocks that are freed as their pieces are released, so replacing values in a loop never
// grows them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "json/value/json_arena.h"
#include "json/reader/json_reader.h"
#include "json/text/json_text_forms.h"
#include "json/value/json_value.h"

namespace {

using prisk::json::CompactText;
using prisk::json::JsonArena;
using prisk::json::JsonType;
using prisk::json::JsonValue;
using prisk::json::ParseJsonText;

JsonValue Parse(const std::string& text) {
  JsonValue value;
  std::string error;
  EXPECT_TRUE(ParseJsonText(text, false, value, error)) << error;
  return value;
}

// A record whose strings and names have every length around the inline limit (13 bytes),
// escaped and plain, and whose members are out of order and partly repeated.
std::string Record(int i) {
  std::string s = "{\"zeta\":" + std::to_string(i) + ",\"tags\":[";
  for (int length = 11; length <= 17; ++length) {
    if (length != 11) s += ',';
    s += '"' + std::string(length, static_cast<char>('a' + (i + length) % 26)) + '"';
  }
  s += "],\"a name longer than thirteen\":\"\\u4e2d escaped \\n long string " + std::to_string(i) +
       "\",\"alpha\":{\"inner name of some length\":[" + std::to_string(i) +
       ",1.5,true,null,\"fourteen bytes\"]},\"zeta\":\"repeated " + std::to_string(i) + "\"}";
  return s;
}

std::string Document(int records) {
  std::string s = "[";
  for (int i = 0; i < records; ++i) s += (i ? "," : "") + Record(i);
  return s + "]";
}

TEST(ValueArena, LargeDocumentReadsAsItsRecordsReadAlone) {
  // Records alone are too short for an arena; the document is long enough to use many blocks.
  const int records = 600;
  size_t before = JsonArena::LiveBlocks();
  JsonValue doc = Parse(Document(records));
  EXPECT_GT(JsonArena::LiveBlocks(), before + 2);
  ASSERT_EQ(doc.Size(), static_cast<uint32_t>(records));
  for (int i = 0; i < records; ++i) {
    JsonValue alone = Parse(Record(i));
    ASSERT_EQ(CompactText(doc.At(i)), CompactText(alone)) << i;
  }
  const JsonValue* text = doc.At(7).Find("a name longer than thirteen");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->StringValue(), "\xE4\xB8\xAD escaped \n long string 7");
  doc = JsonValue();
  EXPECT_EQ(JsonArena::LiveBlocks(), before);
}

// Strings are carved from the top of a block and stores from the bottom: blocks fill from
// both ends, and strings up to the largest piece stay in them while longer ones go to the heap.
TEST(ValueArena, StringsOfEveryLengthAroundTheBlockLimits) {
  size_t before = JsonArena::LiveBlocks();
  std::vector<std::string> strings;
  const size_t limit = JsonArena::kLargestPiece;
  for (size_t length : {limit - 1, limit, limit + 1, size_t{40000}}) {
    strings.push_back(std::string(length, 'L'));
  }
  for (int i = 0; i < 3000; ++i) {
    strings.push_back(std::string(14 + i % 40, static_cast<char>('a' + i % 26)) +
                      std::to_string(i));
  }
  std::string text = "[";
  for (size_t i = 0; i < strings.size(); ++i) {
    text += (i ? ",[\"" : "[\"") + strings[i] + "\",{\"" + strings[i] + "\":" + std::to_string(i) +
            "}]";
  }
  JsonValue doc = Parse(text + "]");
  ASSERT_EQ(doc.Size(), strings.size());
  for (uint32_t i = 0; i < doc.Size(); ++i) {
    const JsonValue& pair = doc.At(i);
    ASSERT_EQ(pair.At(0).StringValue(), strings[i]) << i;
    ASSERT_EQ(pair.At(1).Members()[0].Name(), strings[i]) << i;
  }
  JsonValue copy = doc;
  doc = JsonValue();
  EXPECT_EQ(JsonArena::LiveBlocks(), before);
  EXPECT_EQ(copy.At(1).At(0).StringValue(), strings[1]);
  EXPECT_EQ(copy.At(strings.size() - 1).At(0).StringValue(), strings.back());
}

TEST(ValueArena, ValuesOutliveTheirDocumentWhereverTheyGo) {
  size_t before = JsonArena::LiveBlocks();
  std::string expected5 = CompactText(Parse(Record(5)));
  std::string expected9 = CompactText(Parse(Record(9)));
  JsonValue moved, copied, assigned;
  {
    JsonValue doc = Parse(Document(200));
    moved = std::move(doc.At(5));
    copied = doc.At(9);
    assigned.AssignKeepingComments(doc.At(9));
    // A subtree assigned over its own parent, and a member taken from a record.
    JsonValue& record = doc.At(20);
    record.AssignKeepingComments(std::move(*record.Find("alpha")));
    EXPECT_EQ(CompactText(record),
              "{\"inner name of some length\":[20,1.50,true,null,\"fourteen bytes\"]}\n");
  }
  EXPECT_EQ(CompactText(moved), expected5);
  EXPECT_EQ(CompactText(copied), expected9);
  EXPECT_EQ(CompactText(assigned), expected9);
  EXPECT_GT(JsonArena::LiveBlocks(), before);  // the moved record keeps its block
  moved = JsonValue();
  EXPECT_EQ(JsonArena::LiveBlocks(), before);  // copies are on the heap
}

TEST(ValueArena, ContainersReadIntoBlocksCanStillBeChanged) {
  size_t before = JsonArena::LiveBlocks();
  {
    JsonValue doc = Parse(Document(100));
    JsonValue& record = doc.At(3);
    record.FindOrInsertNull("new member beyond capacity") = JsonValue::MakeInt(1);  // grows
    EXPECT_TRUE(record.EraseMember("a name longer than thirteen"));
    JsonValue& tags = *record.Find("tags");
    tags.Append(JsonValue::MakeString("appended after the read"));  // grows
    tags.EraseAt(0);
    record.Find("alpha")->Find("inner name of some length")->Resize(2);
    EXPECT_EQ(
        CompactText(record),
        "{\"alpha\":{\"inner name of some length\":[3,1.50]},\"new member beyond capacity\":1,"
        "\"tags\":[\"pppppppppppp\",\"qqqqqqqqqqqqq\",\"rrrrrrrrrrrrrr\","
        "\"sssssssssssssss\",\"tttttttttttttttt\",\"uuuuuuuuuuuuuuuuu\","
        "\"appended after the read\"],\"zeta\":\"repeated 3\"}\n");
    doc.At(4).ResetToType(JsonType::String);
    doc.At(5).Clear();
    doc.EraseAt(6);
    EXPECT_EQ(doc.Size(), 99u);
  }
  EXPECT_EQ(JsonArena::LiveBlocks(), before);
}

TEST(ValueArena, ReplacingValuesInALoopNeverGrowsTheBlocks) {
  size_t before = JsonArena::LiveBlocks();
  JsonValue doc = Parse(Document(300));
  size_t parsed = JsonArena::LiveBlocks();
  const std::string replacement = Record(1);
  for (int round = 0; round < 20; ++round) {
    for (uint32_t i = 0; i < doc.Size(); ++i) {
      JsonValue& record = doc.At(i);
      if (round % 2 == 0) {
        record.FindOrInsertNull("a name longer than thirteen") =
            JsonValue::MakeString("a replacement string of round " + std::to_string(round));
        record.Find("alpha")->AssignKeepingComments(Parse(replacement));
      } else {
        record = Parse(replacement);
      }
      ASSERT_LE(JsonArena::LiveBlocks(), parsed);
    }
  }
  // Every record read at first has been replaced: at most the block of the outer array stays.
  EXPECT_LE(JsonArena::LiveBlocks(), before + 1);
  doc = JsonValue();
  EXPECT_EQ(JsonArena::LiveBlocks(), before);
}

}  // namespace
