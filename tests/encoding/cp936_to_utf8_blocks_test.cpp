// Code page 936 to UTF-8 on its sixteen-byte step, against a plain per-character rule written
// here (each character through its unit on its own): generated texts of every kind of character
// at every offset from a block's start, every length near the ends of the step (input and room),
// the end of input in the middle of a character; and 澄砾ANSI转UTF8 of a large text under a
// memory budget.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/posix/codepage/cp936_codec.h"
#include "support/host_session.h"
#include "support/memory_budget.h"
#include "support/test_hex.h"

namespace {

namespace cp936 = prisk::cp936;
using prisk_test::ToHex;

void AppendUtf8(std::string& out, char16_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// The rule, a character at a time: a lead byte (81-FE) and the byte after it are one character
// unless it is the last byte or the next is zero (then "?" alone); a zero byte ends the text.
// Code page 936 gives no surrogates, so each unit is its own UTF-8.
std::string PlainRule(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b == 0) break;
    if (cp936::IsLeadByte(b) && i + 1 < bytes.size() && bytes[i + 1] != 0) {
      AppendUtf8(out, cp936::DecodeCharacter(
                          static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(bytes[i + 1]))));
      i += 2;
    } else {
      AppendUtf8(out, cp936::DecodeCharacter(b));
      ++i;
    }
  }
  return out;
}

// Every kind of character the step tells apart: pairs that give three bytes (Chinese, the user-
// defined AAA1, F8A1, FEFE and A140, A2A1 U+2170), two (A1A4 U+00B7, A6A1 Greek, A7A1 Cyrillic)
// and one ("?" for the undefined 8130, A17F and 81FF), pairs with an ASCII trail (8140, D661) or
// a trail of 7F, 80 or FF, ASCII alone and in runs, CR LF, lone 80 and FF.
const std::vector<std::string> kPieces = {
    "\xD6\xD0", "\xCE\xC4", "\xB0\xA1", "\xF7\xFE", "\xA3\xAC", "\xAA\xA1",
    "\xF8\xA1", "\xA1\x40", "\xA1\xA4", "\xA6\xA1", "\xA7\xA1", "\x81\x30",
    "\xA2\xA1", "\xFE\xFE", "\x81\x40", "\xD6\x61", "\xA1\x7F", "\x81\x80",
    "\x81\xFF", "a",        " ",        "\r\n",     "abc",      "0123456789abcdefghij",
    "\x80",     "\xFF",
};

// Mostly Chinese, as the step's fast blocks want, with every other kind mixed in at `rate`.
std::string MakeText(std::mt19937& random, size_t length, unsigned rate) {
  std::string text;
  while (text.size() < length) {
    text += random() % 100 < rate ? kPieces[random() % kPieces.size()] : kPieces[random() % 5];
  }
  return text;
}

// ToUtf8WithSlack into exactly the room the result and two bytes take, with a guard behind it.
std::string WithSlack(const std::string& bytes, size_t room, bool& guardKept) {
  std::string block(room + 64, '\x5A');
  const int32_t n = cp936::ToUtf8WithSlack(bytes.data(), static_cast<int32_t>(bytes.size()),
                                           block.data(), static_cast<int32_t>(room));
  guardKept = block.compare(room, 64, std::string(64, '\x5A')) == 0;
  return n <= 0 ? std::string() : block.substr(0, static_cast<size_t>(n));
}

TEST(Cp936ToUtf8Blocks, EveryOffsetAndLengthMatchesThePlainRule) {
  std::mt19937 random(936);
  for (unsigned rate : {0u, 3u, 20u, 60u, 100u}) {
    const std::string text = MakeText(random, 400, rate);
    // Every start in the text (so each kind falls on every place of a block) and, from a few
    // starts, every length (so the input's end falls on every place, mid-character included).
    for (size_t from = 0; from < 40; ++from) {
      for (size_t length = 1; from + length <= text.size(); length += from < 4 ? 1 : 37) {
        const std::string piece = text.substr(from, length);
        const std::string expected = PlainRule(piece);
        bool guard = false;
        ASSERT_EQ(ToHex(WithSlack(piece, expected.size() + 2, guard)), ToHex(expected))
            << "rate " << rate << " from " << from << " length " << length << ": " << ToHex(piece);
        ASSERT_TRUE(guard);
        if (!expected.empty()) {
          ASSERT_EQ(WithSlack(piece, expected.size() + 1, guard), "") << ToHex(piece);
          ASSERT_TRUE(guard);
        }
        // The commands' usual room, and the unchecked room of three bytes a byte.
        ASSERT_EQ(ToHex(WithSlack(piece, (piece.size() * 3 + 1) / 2 + 2, guard)),
                  ToHex(expected.size() + 2 <= (piece.size() * 3 + 1) / 2 + 2 ? expected : ""));
        std::string block(piece.size() * 3 + 64, '\x5A');
        const int32_t n = cp936::ToUtf8(piece.data(), static_cast<int32_t>(piece.size()),
                                        block.data(), static_cast<int32_t>(piece.size() * 3));
        ASSERT_EQ(ToHex(block.substr(0, static_cast<size_t>(n))), ToHex(expected));
        ASSERT_EQ(block.compare(piece.size() * 3, 64, std::string(64, '\x5A')), 0);
      }
    }
  }
}

// A zero byte ends the result wherever it falls in a block, also as the trail of a lead byte
// and as the first byte after a block; nothing after it is converted.
TEST(Cp936ToUtf8Blocks, ZeroByteEndsTheResultAtEveryPlace) {
  std::mt19937 random(20);
  const std::string text = MakeText(random, 120, 10);
  for (size_t at = 0; at < 100; ++at) {
    for (bool leadBefore : {false, true}) {
      std::string piece = text;
      piece[at] = '\0';
      // A lead byte right before the zero byte: "?" and the end, when it starts a character.
      if (leadBefore && at > 0) piece[at - 1] = '\xD6';
      const std::string expected = PlainRule(piece);
      // Exactly the room (the step gives way early) and plenty (the step meets the zero).
      for (size_t room : {expected.size() + 2, piece.size() * 3 + 2}) {
        bool guard = false;
        ASSERT_EQ(ToHex(WithSlack(piece, room, guard)), ToHex(expected)) << at << " " << room;
        ASSERT_TRUE(guard);
      }
    }
  }
}

// Long texts of each mix, so the step runs many blocks and hands over to the character loops
// near the end of the room.
TEST(Cp936ToUtf8Blocks, LongTextsMatchThePlainRule) {
  std::mt19937 random(7);
  for (unsigned rate : {0u, 1u, 5u, 30u, 100u}) {
    for (size_t length : {4096u, 65537u}) {
      const std::string text = MakeText(random, length, rate);
      const std::string expected = PlainRule(text);
      bool guard = false;
      ASSERT_EQ(WithSlack(text, expected.size() + 2, guard), expected) << rate << " " << length;
      ASSERT_TRUE(guard);
      ASSERT_EQ(WithSlack(text, (text.size() * 3 + 1) / 2 + 2, guard),
                expected.size() + 2 <= (text.size() * 3 + 1) / 2 + 2 ? expected : "");
      ASSERT_TRUE(guard);
    }
  }
}

// Runs 澄砾ANSI转UTF8 on `text` under `budget` bytes in this (child) process and exits 0 when
// the result equals `expected` and the budget held.
[[noreturn]] void ConvertWithinBudget(const std::string& text, const std::string& expected,
                                      size_t budget) {
  prisk_test::HostSession session;
  eplhost::Host& host = *session.Host();
  const int index = *host.FindCommand("澄砾ANSI转UTF8");
  prisk::HostValue arg{};
  arg.type = prisk::SDT_TEXT;
  arg.text = const_cast<char*>(text.c_str());
  std::vector<prisk::HostValue> args = {arg};
  prisk_test::MemoryBudget memory(budget);
  prisk::HostValue result{};
  host.Invoke(index, result, args);
  const bool right = result.text != nullptr && std::strlen(result.text) == expected.size() &&
                     std::memcmp(result.text, expected.data(), expected.size()) == 0;
  std::string report;
  const bool kept = memory.Kept(report);
  std::fprintf(stderr, "%s, %s\n", right ? "right result" : "wrong result", report.c_str());
  std::fflush(stderr);
  std::_Exit(right && kept ? 0 : 1);
}

// The result is written once, into the host block of half as much again as the text, with no
// buffer of the whole text beside it (the DLL's conversion is Windows' own, through a buffer of
// units, which its budget allows for).
TEST(Cp936ToUtf8Blocks, LargeTextWritesOnlyItsBlock) {
  std::mt19937 random(50);
  const std::string text = MakeText(random, size_t{32} << 20, 2);
  const std::string expected = PlainRule(text);
  size_t budget = text.size() * 3 / 2 + text.size() / 8 + (size_t{16} << 20);
#ifdef _WIN32
  budget += text.size() * 2;
#endif
  EXPECT_EXIT(ConvertWithinBudget(text, expected, budget), ::testing::ExitedWithCode(0), "");
}

}  // namespace
