// Both text forms against the rules written plainly (recursive, one std::string, a byte at a
// time): the writers' fast paths are held to them. Short strings copied whole from inside
// their value with an escape at every offset (lengths either side of what fits in a value),
// longer strings with two escapes at every pair of offsets,
// members written in one room, line starts either side of the fixed-size copy and of the
// indentation run's growth, one-line arrays measured with escape-heavy strings, and random
// trees of some megabytes, built directly and read back by the reader, so that every block
// end of the text is passed.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "json/number/json_real_text.h"
#include "json/reader/json_reader.h"
#include "json/text/json_text_forms.h"
#include "json/value/json_value.h"
#include "string_rule_reference.h"

namespace {

using prisk::json::CompactText;
using prisk::json::JsonType;
using prisk::json::JsonValue;
using prisk::json::StyledText;
using prisk_test::QuotedByteByByte;

std::string ScalarText(const JsonValue& v) {
  switch (v.Type()) {
    case JsonType::Null:
      return "null";
    case JsonType::Int:
      return std::to_string(v.IntValue());
    case JsonType::UInt:
      return std::to_string(v.UIntValue());
    case JsonType::Real: {
      char text[prisk::json::kRealTextRoom];
      return std::string(text, prisk::json::WriteJsonReal(text, v.RealValue()));
    }
    case JsonType::String:
      return QuotedByteByByte(std::string(v.StringValue()));
    case JsonType::Bool:
      return v.BoolValue() ? "true" : "false";
    case JsonType::Array:
      return "[]";
    case JsonType::Object:
      return "{}";
  }
  return "";
}

bool Opens(const JsonValue& v) { return v.IsContainer() && !v.Empty(); }

void CompactOf(const JsonValue& v, std::string& out) {
  if (v.IsArray() && !v.Empty()) {
    out += '[';
    for (uint32_t i = 0; i < v.Size(); ++i) {
      if (i) out += ',';
      CompactOf(v.At(i), out);
    }
    out += ']';
  } else if (v.IsObject() && !v.Empty()) {
    out += '{';
    bool first = true;
    for (const auto& member : v.Members()) {
      if (!first) out += ',';
      first = false;
      out += QuotedByteByByte(std::string(member.Name())) + ':';
      CompactOf(member.value, out);
    }
    out += '}';
  } else {
    out += ScalarText(v);
  }
}

std::string CompactReference(const JsonValue& v) {
  std::string out;
  CompactOf(v, out);
  return out + "\n";
}

// The indented form: a line starts with CR LF and the indentation, with only the indentation
// after a line break and with nothing after a space; an array of fewer than 25 scalars whose
// texts, with ", " between them and "[ " " ]" around, stay below 74 bytes takes one line.
struct StyledReference {
  std::string out;
  std::string indent;

  void LineStart() {
    if (out.empty() || out.back() == '\n') {
      out += indent;
    } else if (out.back() != ' ') {
      out += "\r\n" + indent;
    }
  }
  void MarksAfter(const JsonValue& v) {
    if (v.CommentMarks() & prisk::json::kCommentAfterOnSameLine) out += ' ';
    if (v.CommentMarks() & prisk::json::kCommentAfter) out += "\r\n\r\n";
  }
  void Value(const JsonValue& v) {
    if (v.IsArray() && !v.Empty()) {
      std::vector<std::string> texts;
      bool oneLine = v.Size() * 3 < 74;
      size_t width = 2 * v.Size() + 2;
      for (const JsonValue& e : v.Elements()) {
        if (Opens(e)) oneLine = false;
        if (!oneLine) break;
        texts.push_back(ScalarText(e));
        width += texts.back().size();
      }
      if (oneLine && width < 74) {
        out += "[ ";
        for (size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + texts[i];
        out += " ]";
        return;
      }
      Container('[', ']', v.Size(), [&](uint32_t i) {
        Value(v.At(i));
        return &v.At(i);
      });
    } else if (v.IsObject() && !v.Empty()) {
      auto members = v.Members();
      Container('{', '}', v.Size(), [&](uint32_t i) {
        out += QuotedByteByByte(std::string(members[i].Name())) + " : ";
        Value(members[i].value);
        return &members[i].value;
      });
    } else {
      out += ScalarText(v);
    }
  }
  template <typename Child>
  void Container(char open, char close, uint32_t size, Child child) {
    LineStart();
    out += open;
    indent += "   ";
    for (uint32_t i = 0; i < size; ++i) {
      LineStart();
      const JsonValue* written = child(i);
      if (i + 1 < size) out += ',';
      MarksAfter(*written);
    }
    indent.resize(indent.size() - 3);
    LineStart();
    out += close;
  }
};

std::string StyledReferenceOf(const JsonValue& v) {
  StyledReference r;
  if (v.CommentMarks() & prisk::json::kCommentBefore) r.out += "\r\n";
  r.Value(v);
  r.MarksAfter(v);
  return r.out + "\r\n";
}

void ExpectBothForms(const JsonValue& v, const char* what) {
  ASSERT_EQ(CompactText(v), CompactReference(v)) << what;
  ASSERT_EQ(StyledText(v), StyledReferenceOf(v)) << what;
}

// Bytes at the edges of the string rule's classes.
constexpr char kProbes[] = {'\x01', '\x1F', ' ', '!', '"', '\\', '\x7F', '\x80', '\xFF', '\n'};

TEST(TextFormsReference, ShortStringsWithAnEscapeAtEveryOffset) {
  for (size_t length = 0; length <= 18; ++length) {
    JsonValue values(JsonType::Array);
    JsonValue names(JsonType::Object);
    for (size_t at = 0; at < (length ? length : 1); ++at) {
      for (char probe : kProbes) {
        std::string bytes(length, 'a');
        for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('a' + i);
        if (length) bytes[at] = probe;
        values.Append(JsonValue::MakeString(bytes));
        names.FindOrInsertNull(bytes) = JsonValue::MakeString(bytes);
      }
    }
    ExpectBothForms(values, "values");
    ExpectBothForms(names, "names");
    // The same strings as the reader stores them.
    JsonValue read;
    std::string error;
    ASSERT_TRUE(prisk::json::ParseJsonText(CompactText(names), false, read, error)) << error;
    ExpectBothForms(read, "read");
  }
}

// Two escapes at every pair of offsets in strings of up to 40 bytes: the plain run after the
// first escape starts the block scan again, so every length of run meets its whole blocks, its
// overlapping last block and the word and byte loops after them.
TEST(TextFormsReference, TwoEscapesAtEveryPairOfOffsets) {
  for (size_t length = 2; length <= 40; ++length) {
    JsonValue values(JsonType::Array);
    for (size_t first = 0; first < length; ++first) {
      for (size_t second = first + 1; second < length; ++second) {
        std::string bytes(length, 'a');
        for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('a' + i % 26);
        bytes[first] = kProbes[(first + second) % sizeof kProbes];
        bytes[second] = '"';
        values.Append(JsonValue::MakeString(bytes));
      }
    }
    ExpectBothForms(values, "pairs");
  }
}

// Nested containers down to 80 levels: line starts shorter and longer than the fixed-size copy
// and past the indentation run's first growth, with scalars, one-line arrays and comment
// marks on each level.
TEST(TextFormsReference, LineStartsAtEveryDepth) {
  JsonValue root;
  JsonValue* level = &root;
  for (int depth = 0; depth < 80; ++depth) {
    if (depth % 2) {
      level->Append(JsonValue::MakeInt(depth));
      level->Append(JsonValue(JsonType::Object));
      JsonValue& line = level->AppendNull();
      line.Append(JsonValue::MakeString("x"));
      line.SetCommentMarks(depth % 3 == 0 ? prisk::json::kCommentAfterOnSameLine : 0);
      level = &level->AppendNull();
    } else {
      level->FindOrInsertNull("a") = JsonValue::MakeReal(depth + 0.5);
      level->FindOrInsertNull("b").SetCommentMarks(depth % 4 == 0 ? prisk::json::kCommentAfter : 0);
      level = &level->FindOrInsertNull("c");
    }
  }
  *level = JsonValue::MakeString("deepest");
  root.SetCommentMarks(prisk::json::kCommentBefore | prisk::json::kCommentAfter);
  ExpectBothForms(root, "deep");
}

std::string RandomBytes(std::mt19937& random, size_t length) {
  std::string bytes(length, 'a');
  const bool escapes = random() % 4 == 0;
  for (char& c : bytes) {
    c = escapes && random() % 3 == 0 ? kProbes[random() % sizeof kProbes]
                                     : static_cast<char>('a' + random() % 26);
  }
  return bytes;
}

JsonValue RandomValue(std::mt19937& random, int depth) {
  const unsigned kind = random() % 16;
  if (depth < 3 && kind < 4) {
    JsonValue array(JsonType::Array);
    const size_t count = std::vector<size_t>{1, 2, 3, 5, 8, 12, 23, 24, 25, 30}[random() % 10];
    for (size_t i = 0; i < count; ++i) array.Append(RandomValue(random, depth + 1));
    return array;
  }
  if (depth < 3 && kind < 7) {
    JsonValue object(JsonType::Object);
    for (size_t n = 1 + random() % 10; n > 0; --n)
      object.FindOrInsertNull(RandomBytes(random, random() % 20)) = RandomValue(random, depth + 1);
    return object;
  }
  JsonValue v;
  switch (random() % 9) {
    case 0:
      v = JsonValue::MakeInt(static_cast<int32_t>(random()));
      break;
    case 1:
      v = JsonValue::MakeUInt(static_cast<uint32_t>(random()));
      break;
    case 2:
      v = JsonValue::MakeReal(std::ldexp(static_cast<double>(random()), int(random() % 200) - 100));
      break;
    case 3:
      v = JsonValue::MakeBool(random() % 2);
      break;
    case 4:
      v = random() % 2 ? JsonValue(JsonType::Array) : JsonValue(JsonType::Object);
      break;
    case 5:  // one that only just fits the one-line test, or escapes that grow it six-fold
      v = JsonValue::MakeString(random() % 2 ? std::string(60 + random() % 14, '\x02')
                                             : RandomBytes(random, 60 + random() % 14));
      break;
    case 6:
      break;
    default:
      v = JsonValue::MakeString(RandomBytes(random, random() % 24));
      break;
  }
  if (random() % 16 == 0) v.SetCommentMarks(static_cast<uint8_t>(random() % 8));
  return v;
}

TEST(TextFormsReference, RandomTreesOfSomeMegabytes) {
  std::mt19937 random(20);
  JsonValue doc(JsonType::Array);
  for (int i = 0; i < 1500; ++i) doc.Append(RandomValue(random, 0));
  ExpectBothForms(doc, "built");
  JsonValue read;
  std::string error;
  const std::string text = CompactText(doc);
  ASSERT_GT(text.size(), size_t{4} << 20) << "the text must pass the largest block's end";
  ASSERT_TRUE(prisk::json::ParseJsonText(text, false, read, error)) << error;
  ExpectBothForms(read, "read");
}

}  // namespace
