// Containers the reader leaves in arena pieces without a store header: every change a program
// can make (append, resize, erase, add and remove members, replace, copy, move out) gives the
// same texts as on a copy of the document whose stores have headers, and freeing either,
// nested to any depth, leaves no block behind.
#include <gtest/gtest.h>

#include <random>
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

// Records with arrays and objects of several sizes (empty, one child, many), strings on both
// sides of the inline limit, and members out of order: long enough for the reader's arena.
std::string Document(int records) {
  std::string s = "[";
  for (int i = 0; i < records; ++i) {
    if (i) s += ',';
    s += "{\"z\":" + std::to_string(i) + ",\"list\":[1,\"a string longer than thirteen\",[]," +
         "{}],\"one\":[" + std::to_string(i) +
         "],\"a\":{\"name longer than 13\":" + std::to_string(i) +
         ".5,\"b\":{\"c\":[true,null]}},\"m\":{}}";
  }
  return s + "]";
}

// One random change somewhere in `v`: the same generator state makes the same change on a twin.
void Mutate(JsonValue& v, std::mt19937& rng) {
  JsonValue* at = &v;
  // Walk down a few levels to a container.
  for (int depth = rng() % 4; depth > 0; --depth) {
    if (at->IsArray() && !at->Empty()) {
      JsonValue& next = at->At(rng() % at->Size());
      if (!next.IsContainer()) break;
      at = &next;
    } else if (at->IsObject() && !at->Empty()) {
      auto members = at->Members();
      JsonValue& next = members[rng() % members.size()].value;
      if (!next.IsContainer()) break;
      at = &next;
    } else {
      break;
    }
  }
  const unsigned step = rng() % 8;
  if (at->IsArray()) {
    switch (step) {
      case 0:
      case 1:
        at->Append(JsonValue::MakeString("appended element " + std::to_string(rng() % 100)));
        break;
      case 2:
        at->Resize(at->Size() + rng() % 3);
        break;
      case 3:
        at->Resize(at->Size() / 2);
        break;
      case 4:
        at->Reserve(at->Size() + 5);
        break;
      default:
        if (!at->Empty()) at->EraseAt(rng() % at->Size());
        break;
    }
  } else if (at->IsObject()) {
    const std::string names[] = {"z", "a", "m", "new", "list", "another new name"};
    const std::string& name = names[rng() % 6];
    switch (step) {
      case 0:
      case 1:
      case 2:
        at->FindOrInsertNull(name) = JsonValue::MakeInt(static_cast<int32_t>(rng() % 1000));
        break;
      case 3:
        if (const JsonValue* found = at->Find(name)) {
          JsonValue copy(*found);
          at->FindOrInsertNull("copied") = std::move(copy);
        }
        break;
      default:
        at->EraseMember(name);
        break;
    }
  }
}

TEST(FrozenStores, ChangesGiveTheTextsOfHeaderedStores) {
  const std::string text = Document(300);
  const size_t before = JsonArena::LiveBlocks();
  {
    JsonValue read = Parse(text);
    ASSERT_GT(JsonArena::LiveBlocks(), before);
    JsonValue copied(read);  // every store of a copy has a header
    ASSERT_EQ(CompactText(read), CompactText(copied));
    std::mt19937 rngRead(7), rngCopied(7);
    for (int step = 0; step < 4000; ++step) {
      JsonValue& record = read.At(step % 300);
      JsonValue& twin = copied.At(step % 300);
      Mutate(record, rngRead);
      Mutate(twin, rngCopied);
      ASSERT_EQ(CompactText(record), CompactText(twin)) << "step " << step;
    }
    EXPECT_EQ(CompactText(read), CompactText(copied));
    // Values moved out of a read document outlive it.
    JsonValue kept = std::move(read.At(5));
    read = JsonValue();
    EXPECT_EQ(CompactText(kept), CompactText(copied.At(5)));
  }
  EXPECT_EQ(JsonArena::LiveBlocks(), before);
}

TEST(FrozenStores, DeepAndWideDocumentsFreeEveryBlock) {
  const size_t before = JsonArena::LiveBlocks();
  // A chain of first children (each container's first slot holds the next container), nested
  // as deep as the reader allows, with siblings after each level; and the same in objects.
  std::string arrays, objects;
  for (int i = 0; i < 999; ++i) {
    arrays += "[";
    objects += "{\"k\":";
  }
  arrays += "\"a string longer than thirteen\"";
  objects += "\"a string longer than thirteen\"";
  for (int i = 0; i < 999; ++i) {
    arrays += ",[1,\"another long string here\"]]";
    objects += ",\"z\":[\"another long string here\"]}";
  }
  for (const std::string* text : {&arrays, &objects}) {
    JsonValue doc = Parse(*text);
    EXPECT_EQ(CompactText(doc), *text + "\n");  // the compact form ends with a line break
    JsonValue copy(doc);
    EXPECT_EQ(CompactText(copy), *text + "\n");
  }
  EXPECT_EQ(JsonArena::LiveBlocks(), before);
}

}  // namespace
