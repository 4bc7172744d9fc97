// Code page 936 straight to UTF-8 on its word-store loop, against the two steps it stands for
// (code page 936 to UTF-16, then UTF-16 up to the first zero unit to UTF-8), over generated
// texts of every kind of character, at every length and at room just large enough, one byte
// short and plenty, with a guard behind the room that must stay untouched.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/posix/codepage/cp936_codec.h"
#include "platform/posix/codepage/utf8_codec.h"
#include "support/test_hex.h"

namespace {

namespace cp936 = prisk::cp936;
using prisk_test::ToHex;

std::string ByTwoSteps(const std::string& bytes) {
  std::vector<char16_t> units(bytes.size() + 1);
  const int32_t n = cp936::ToWide(bytes.data(), static_cast<int32_t>(bytes.size()), units.data(),
                                  static_cast<int32_t>(units.size()));
  int32_t upTo = 0;
  while (upTo < n && units[upTo] != 0) ++upTo;
  std::string out(static_cast<size_t>(upTo) * 3 + 1, '\0');
  const int32_t m =
      prisk::utf8::FromWide(units.data(), upTo, out.data(), static_cast<int32_t>(out.size()));
  out.resize(static_cast<size_t>(m));
  return out;
}

// The conversion into `room` bytes followed by a guard; the guard must stay as it was.
std::string Convert(bool slack, const std::string& bytes, size_t room, bool& guardKept) {
  std::string block(room + 16, '\x5A');
  const int32_t n = slack ? cp936::ToUtf8WithSlack(bytes.data(), static_cast<int32_t>(bytes.size()),
                                                   block.data(), static_cast<int32_t>(room))
                          : cp936::ToUtf8(bytes.data(), static_cast<int32_t>(bytes.size()),
                                          block.data(), static_cast<int32_t>(room));
  guardKept = block.compare(room, 16, std::string(16, '\x5A')) == 0;
  return n <= 0 ? std::string() : block.substr(0, static_cast<size_t>(n));
}

// Chinese pairs, ASCII runs and single ASCII bytes, lone 80 and FF (three bytes each), a lead
// byte before a zero or at the end, pairs Windows leaves undefined.
std::string MakeText(std::mt19937& random, size_t pieces) {
  const std::vector<std::string> kinds = {
      "\xD6\xD0", "\xCE\xC4", "\xA3\xAC", "abcdefghij", "a",        " ",       "\r\n",
      "\x80",     "\xFF",     "\x81\x30", "\xFE\xFE",   "\xA1\x7F", "12345678"};
  std::string text;
  for (size_t i = 0; i < pieces; ++i) text += kinds[random() % kinds.size()];
  if (random() % 7 == 0) text.insert(random() % (text.size() + 1), std::string("\x81\0", 2));
  if (random() % 5 == 0) text += '\xB0';
  return text;
}

TEST(Cp936ToUtf8Fast, MatchesTheTwoStepsAtEveryRoom) {
  std::mt19937 random(12);
  for (int round = 0; round < 1500; ++round) {
    const std::string text = MakeText(random, 1 + random() % 40);
    const std::string expected = ByTwoSteps(text);
    const size_t need = expected.size();
    bool guard = false;
    // With slack: the result and two bytes fit; one byte less does not.
    ASSERT_EQ(ToHex(Convert(true, text, need + 2, guard)), ToHex(expected)) << ToHex(text);
    ASSERT_TRUE(guard) << ToHex(text);
    if (need > 0) {
      ASSERT_EQ(Convert(true, text, need + 1, guard), "") << ToHex(text);
      ASSERT_TRUE(guard);
    }
    ASSERT_EQ(ToHex(Convert(true, text, text.size() * 3 + 2, guard)), ToHex(expected));
    ASSERT_TRUE(guard);
    // Without slack: exactly the result's room, and three bytes per byte.
    ASSERT_EQ(ToHex(Convert(false, text, need, guard)), ToHex(expected)) << ToHex(text);
    ASSERT_TRUE(guard);
    ASSERT_EQ(ToHex(Convert(false, text, text.size() * 3, guard)), ToHex(expected));
    ASSERT_TRUE(guard);
  }
}

// Every prefix of a long text, so the switch from word stores to the byte-exact tail falls on
// every kind of character.
TEST(Cp936ToUtf8Fast, EveryPrefixOfALongText) {
  std::mt19937 random(13);
  const std::string text = MakeText(random, 120);
  for (size_t length = 1; length <= text.size(); ++length) {
    const std::string piece = text.substr(0, length);
    const std::string expected = ByTwoSteps(piece);
    bool guard = false;
    ASSERT_EQ(ToHex(Convert(true, piece, expected.size() + 2, guard)), ToHex(expected)) << length;
    ASSERT_TRUE(guard) << length;
  }
}

}  // namespace
