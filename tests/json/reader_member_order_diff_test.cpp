// The reader's shortcuts against its plain rule over generated documents. Objects: members come
// out in the unsigned byte order of their names, a repeated name keeps its last value, whatever
// path the reader takes to put them there (the order remembered from the previous object of a
// size, an ordered reading, a sort, a merge of repeated names, the large-object sort above 24
// members), on the heap (small texts) and in the arena (larger ones). Values straight after
// "[", "," or ":": read as the token that white space in between would make the reader take.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "json/reader/json_reader.h"
#include "json/text/json_text_forms.h"
#include "json/value/json_value.h"

namespace {

// Names around the boundaries that matter: the eight bytes of a sort key's prefix, the 13 bytes
// kept inside a value, names sharing their first eight bytes, bytes above 0x7F, the empty name.
std::vector<std::string> NamePool() {
  std::vector<std::string> pool = {"", "a", "b", "B", "ab", "\xC3\xA9", "\x80x", "\xFF"};
  for (size_t length : {7, 8, 9, 12, 13, 14, 15, 20}) {
    pool.push_back(std::string(length, 'k'));
    pool.push_back("prefix__" + std::string(length > 8 ? length - 8 : 0, 'z'));
    pool.push_back("prefix__" + std::to_string(length));
    pool.push_back(std::string(length - 1, 'k') + "\xE4");
  }
  return pool;
}

struct Generator {
  std::mt19937 rng;
  std::vector<std::string> pool = NamePool();
  std::vector<std::vector<size_t>> shapes;  // name sequences that records repeat

  explicit Generator(unsigned seed) : rng(seed) {
    for (int i = 0; i < 6; ++i) shapes.push_back(RandomShape());
  }

  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

  std::vector<size_t> RandomShape() {
    static const size_t kCounts[] = {1, 2, 3, 8, 23, 24, 25, 40};
    size_t count = Below(4) == 0 ? kCounts[Below(8)] : 1 + Below(10);
    std::vector<size_t> names;
    for (size_t i = 0; i < count; ++i) names.push_back(Below(pool.size()));
    return names;
  }

  // The names of the next object: mostly a shape again (the memo's case), sometimes the same
  // names in another order, or a fresh random set (repeats included).
  std::vector<size_t> NextNames() {
    switch (Below(6)) {
      case 0:
        return RandomShape();
      case 1: {
        std::vector<size_t> names = shapes[Below(shapes.size())];
        std::shuffle(names.begin(), names.end(), rng);
        return names;
      }
      default:
        return shapes[Below(shapes.size())];
    }
  }

  static std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

  // Appends a value to `text` and its expected compact text to `expected`.
  void Value(int depth, std::string& text, std::string& expected) {
    size_t kind = depth > 2 ? Below(2) : Below(4);
    if (kind == 0) {
      std::string n = std::to_string(Below(100000));
      text += n;
      expected += n;
    } else if (kind == 1) {
      std::string s = Below(2) ? "s" : std::string(14 + Below(10), 'v');
      text += Quoted(s);
      expected += Quoted(s);
    } else if (kind == 2) {
      Object(depth + 1, text, expected);
    } else {
      text += "[";
      expected += "[";
      Object(depth + 1, text, expected);
      text += ",[]]";
      expected += ",[]]";
    }
  }

  void Object(int depth, std::string& text, std::string& expected) {
    std::vector<size_t> names = NextNames();
    std::map<std::string, std::string> members;  // std::string orders bytes as unsigned
    text += "{";
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) text += Below(8) == 0 ? " , " : ",";
      const std::string& name = pool[names[i]];
      text += Quoted(name) + ":";
      std::string value;
      Value(depth, text, value);
      members[name] = value;
    }
    text += "}";
    expected += "{";
    bool first = true;
    for (const auto& [name, value] : members) {
      if (!first) expected += ",";
      first = false;
      expected += Quoted(name) + ":" + value;
    }
    expected += "}";
  }
};

TEST(ReaderMemberOrder, ObjectsFollowThePlainRule) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    Generator g(seed);
    // Small documents stay on the heap; larger ones are read into the arena.
    size_t objects = seed % 3 == 0 ? 2 : 16 + seed;
    std::string text = "[", expected = "[";
    for (size_t i = 0; i < objects; ++i) {
      if (i) {
        text += ",";
        expected += ",";
      }
      g.Object(0, text, expected);
    }
    text += "]";
    expected += "]\n";
    prisk::json::JsonValue value;
    std::string error;
    if (seed % 3 != 0) {
      ASSERT_GT(text.size(), 4096u);  // large enough for the arena
    }
    ASSERT_TRUE(prisk::json::ParseJsonText(text, false, value, error)) << seed << error;
    ASSERT_EQ(prisk::json::CompactText(value), expected) << "seed " << seed;
  }
}

// What follows an opening or a separator, straight after it or after one space: the same
// value, comment marks and errors (their columns aside, one byte apart).
TEST(ReaderValueStart, StraightAfterAnOpeningAsAfterWhiteSpace) {
  const std::string continuations[] = {"]",
                                       " ]",
                                       "/*c*/]",
                                       "//c\n]",
                                       "1]",
                                       "-2]",
                                       "1.5e3]",
                                       "\"s\"]",
                                       "\"a\\u0041\"]",
                                       "true]",
                                       "false]",
                                       "null]",
                                       "[]]",
                                       "[1]]",
                                       "{}]",
                                       "{\"a\":1}]",
                                       "[[[2]]]",
                                       "x]",
                                       "-]",
                                       "",
                                       "tru]",
                                       "\"open",
                                       "{\"a\" 1}]",
                                       "[1 2]]",
                                       "1 /*c*/ ]",
                                       "1, //c\n 2]",
                                       "{\"k\":[]} ]",
                                       "[/*c*/1]]",
                                       "1,[ 2,3]]",
                                       "1,{}]"};
  auto normalized = [](const std::string& error) {
    return std::regex_replace(error, std::regex("Column [0-9]+"), "Column _");
  };
  for (const std::string& rest : continuations) {
    for (const std::string& before :
         {std::string("["), std::string("[0,"), std::string("{\"m\":"), std::string("[{\"m\":")}) {
      const std::string straight = before + rest, spaced = before + " " + rest;
      prisk::json::JsonValue a, b;
      std::string errorA, errorB;
      const bool okA = prisk::json::ParseJsonText(straight, false, a, errorA);
      const bool okB = prisk::json::ParseJsonText(spaced, false, b, errorB);
      ASSERT_EQ(okA, okB) << straight;
      EXPECT_EQ(prisk::json::CompactText(a), prisk::json::CompactText(b)) << straight;
      EXPECT_EQ(prisk::json::StyledText(a), prisk::json::StyledText(b)) << straight;
      EXPECT_EQ(normalized(errorA), normalized(errorB)) << straight;
    }
  }
}

}  // namespace
