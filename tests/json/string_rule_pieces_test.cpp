// The string rule as the writers apply it piece by piece (a long string takes room for one
// piece at a time) and block by block (the text is a chain of blocks), against the rule
// applied byte by byte: escapes at every offset around the piece ends, strings that start
// just before a block ends, and the one-line test of the indented form, which decides on a
// string's length before writing it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "json/text/json_text_forms.h"
#include "json/value/json_value.h"
#include "string_rule_reference.h"

namespace {

using prisk::json::CompactText;
using prisk::json::JsonValue;
using prisk::json::StyledText;
using prisk_test::QuotedByteByByte;

constexpr size_t kPiece = 4096;  // the writer's piece, as json_writer.cpp has it

// Strings of one to four pieces and a little more or less, with an escape of each length at
// every offset within 12 bytes of each piece end, and strings all escapes.
TEST(StringRulePieces, EscapesAroundEveryPieceEnd) {
  const char probes[] = {'\n', '\x01', '"'};
  for (size_t pieces = 1; pieces <= 4; ++pieces) {
    for (size_t length : {pieces * kPiece - 9, pieces * kPiece, pieces * kPiece + 7}) {
      std::string plain(length, 'p');
      for (size_t i = 0; i < length; ++i) plain[i] = static_cast<char>('a' + i % 26);
      for (size_t end = kPiece; end <= length + 12; end += kPiece) {
        for (size_t at = end - 12; at < end + 12 && at < length; ++at) {
          for (char probe : probes) {
            std::string bytes = plain;
            bytes[at] = probe;
            ASSERT_EQ(CompactText(JsonValue::MakeString(bytes)), QuotedByteByByte(bytes) + "\n")
                << length << " " << at << " " << int{probe};
          }
        }
      }
    }
    const std::string escapes(pieces * kPiece + 3, '\x02');
    ASSERT_EQ(CompactText(JsonValue::MakeString(escapes)), QuotedByteByByte(escapes) + "\n");
  }
}

// A first string that ends the text's first blocks at every distance from a block's end, then
// strings with escapes: the blocks double from 4 KB to 4 MB, so every block end is passed.
TEST(StringRulePieces, StringsAcrossBlockEnds) {
  std::mt19937 random(44);
  for (size_t lead : {size_t{4096}, size_t{12288}, size_t{4u << 20}, size_t{(4u << 20) + 8192}}) {
    for (size_t back : {0, 1, 2, 5, 8, 30}) {
      JsonValue array;
      std::string expected = "[";
      const std::string first(lead - back, 'x');
      array.Append(JsonValue::MakeString(first));
      expected += '"' + first + '"';
      for (int i = 0; i < 40; ++i) {
        std::string bytes(random() % 9000, 'y');
        for (int k = 0; k < 30 && !bytes.empty(); ++k)
          bytes[random() % bytes.size()] = "\n\"\x03"[k % 3];
        array.Append(JsonValue::MakeString(bytes));
        expected += "," + QuotedByteByByte(bytes);
      }
      ASSERT_EQ(CompactText(array), expected + "]\n") << lead << " " << back;
    }
  }
}

// Arrays of strings whose texts straddle the right margin of 74: one line when fewer than 25
// elements, no containers, and 2 * count + 2 plus their texts' lengths stay below 74.
TEST(StringRulePieces, OneLineArraysDecideOnTheWrittenLength) {
  std::mt19937 random(74);
  for (int i = 0; i < 4000; ++i) {
    JsonValue array;
    std::vector<std::string> texts;
    const size_t count = 1 + random() % 5;
    size_t total = 2 * count + 2;
    for (size_t k = 0; k < count; ++k) {
      std::string bytes(random() % 40, 's');
      if (!bytes.empty() && random() % 2) bytes[random() % bytes.size()] = "\n\x01\""[random() % 3];
      array.Append(JsonValue::MakeString(bytes));
      texts.push_back(QuotedByteByByte(bytes));
      total += texts.back().size();
    }
    std::string expected;
    if (total < 74) {
      expected = "[ ";
      for (size_t k = 0; k < count; ++k) expected += (k ? ", " : "") + texts[k];
      expected += " ]\r\n";
    } else {
      expected = "[";
      for (size_t k = 0; k < count; ++k)
        expected += "\r\n   " + texts[k] + (k + 1 < count ? "," : "");
      expected += "\r\n]\r\n";
    }
    ASSERT_EQ(StyledText(array), expected) << i;
  }
}

}  // namespace
