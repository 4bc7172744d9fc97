// Keyword extraction against a plain reference written from its rule, on generated texts full
// of lead bytes, letters of both widths, markup, escape words and blanks, at every start
// position: escapes, the folded copy made character by character from the text's first byte,
// the search stepping one character at a time from the start position, the end position and
// the trimmed piece. Run on the operation itself and through the two commands.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encoding/cp936_lower.h"
#include "support/host_session.h"
#include "util/keyword_extract.h"

namespace {

using nlohmann::json;

bool IsLead(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

size_t CharLength(const std::string& s, size_t i) {
  return IsLead(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The lowercase copy: character by character from the first byte.
std::string LowerCopy(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < s.size(); i += CharLength(s, i)) {
    if (CharLength(s, i) == 2) {
      const auto ch =
          static_cast<uint16_t>(static_cast<uint8_t>(s[i]) << 8 | static_cast<uint8_t>(s[i + 1]));
      const uint16_t lower = prisk::Cp936ToLower(ch);
      out[i] = static_cast<char>(lower >> 8);
      out[i + 1] = static_cast<char>(lower & 0xFF);
    } else {
      out[i] = static_cast<char>(prisk::Cp936ToLower(static_cast<uint8_t>(s[i])));
    }
  }
  return out;
}

// The first offset at or after p, stepping one character at a time from p, where `hay` holds k.
size_t Find(const std::string& hay, const std::string& k, size_t p) {
  if (p > hay.size()) return std::string::npos;
  for (size_t i = p; i < hay.size(); i += CharLength(hay, i)) {
    if (hay.compare(i, k.size(), k) == 0) return i;
  }
  return std::string::npos;
}

// Every occurrence of `from` that the character walk meets, replaced left to right.
std::string Replace(const std::string& k, const std::string& from, const std::string& to) {
  std::string out;
  for (size_t i = 0; i < k.size();) {
    if (k.compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
    } else {
      out.append(k, i, CharLength(k, i));
      i += CharLength(k, i);
    }
  }
  return out;
}

std::string Escape(std::string k) {
  k = Replace(k, "#\xD2\xFD\xBA\xC5", "\"");            // #引号
  k = Replace(k, "#\xBB\xBB\xD0\xD0\xB7\xFB", "\r\n");  // #换行符
  k = Replace(k, "\\r", "\r");
  k = Replace(k, "\\n", "\n");
  return Replace(k, "\\t", "\t");
}

bool IsBlank(char c) { return std::string(" \t\n\v\f\r").find(c) != std::string::npos; }

// Line breaks and tabs are bytes here, wherever they stand ("anywhere in the result").
std::string ReplaceBytes(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

std::string Trim(std::string piece) {
  piece = ReplaceBytes(piece, "\r\n", "");
  piece = ReplaceBytes(piece, "\r", "");
  piece = ReplaceBytes(piece, "\n", "");
  piece = ReplaceBytes(piece, "\t", " ");
  while (!piece.empty() && IsBlank(piece.front())) piece.erase(0, 1);
  while (!piece.empty() && IsBlank(piece.back())) piece.pop_back();
  return piece;
}

struct Outcome {
  std::string piece;
  int32_t position;
};

Outcome Reference(const std::string& text, std::string k1, std::string k2, std::string end,
                  int32_t start, int32_t position, const prisk::ExtractOptions& o) {
  if (text.empty() || k1.empty()) return {"", position};
  if (o.escapes) {
    k1 = Escape(k1);
    k2 = Escape(k2);
    end = Escape(end);
  }
  const std::string hay = o.caseSensitive ? text : LowerCopy(text);
  if (!o.caseSensitive) {
    k1 = LowerCopy(k1);
    k2 = LowerCopy(k2);
    end = LowerCopy(end);
  }
  size_t m = Find(hay, k1, start < 0 ? 0 : static_cast<size_t>(start));
  if (m == std::string::npos) return {"", position};
  size_t a = m + k1.size();
  if (!k2.empty()) {
    m = Find(hay, k2, a);
    if (m == std::string::npos) return {"", position};
    a = m + k2.size();
  }
  if (end.empty()) return {text.substr(a), position};
  const size_t c = Find(hay, end, a);
  if (c == std::string::npos) return {"", position};
  std::string piece = text.substr(a, c - a);
  if (o.trim && !piece.empty()) piece = Trim(piece);
  return {piece, static_cast<int32_t>(c + end.size())};
}

// Pieces the texts and keywords are made of: lone lead-range bytes that pair with whatever
// follows, letters that are second bytes after them, full-width capitals and small letters,
// escape words and blanks.
const std::vector<std::string> kPieces = {"\x81",
                                          "\xA3",
                                          "\xC1",
                                          "\xE1",
                                          "\xFE",
                                          "\x80",
                                          "\xFF",
                                          "\xD6\xD0",
                                          "\xA3\xC1",
                                          "\xA3\xE1",
                                          "\x81\x41",
                                          "\x81\x61",
                                          "a",
                                          "A",
                                          "b",
                                          "B",
                                          "z",
                                          "Z",
                                          "<",
                                          ">",
                                          "[",
                                          "]",
                                          "=",
                                          " ",
                                          "\t",
                                          "\r",
                                          "\n",
                                          "\"",
                                          "#",
                                          "\\r",
                                          "\\n",
                                          "\\t",
                                          "#\xD2\xFD\xBA\xC5",
                                          "#\xBB\xBB\xD0\xD0\xB7\xFB"};

std::string Generate(std::mt19937& random, int most) {
  std::string s;
  const int count = static_cast<int>(random() % static_cast<unsigned>(most + 1));
  for (int i = 0; i < count; ++i) s += kPieces[random() % kPieces.size()];
  return s;
}

prisk::ExtractOptions Options(unsigned bits) {
  prisk::ExtractOptions o;
  o.caseSensitive = (bits & 1) != 0;
  o.escapes = (bits & 2) != 0;
  o.trim = (bits & 4) != 0;
  return o;
}

TEST(ExtractReference, EveryStartPositionOfGeneratedTexts) {
  std::mt19937 random(2112);
  int checked = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string text = Generate(random, 24);
    const std::string k1 = Generate(random, 2) + kPieces[random() % kPieces.size()];
    const std::string k2 = random() % 3 == 0 ? Generate(random, 2) : "";
    const std::string end = random() % 5 == 0 ? "" : Generate(random, 2);
    const prisk::ExtractOptions o = Options(static_cast<unsigned>(random()));
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t start = -1; start <= length + 1; ++start) {
      const Outcome expected = Reference(text, k1, k2, end, start, -7, o);
      int32_t position = -7;
      // An exact-size copy, so that a read past the terminator leaves the block.
      std::vector<char> exact(text.c_str(), text.c_str() + text.size() + 1);
      const std::string got =
          prisk::ExtractBetweenKeywords(exact.data(), k1, k2, end, start, &position, o);
      ASSERT_EQ(got, expected.piece) << "round " << round << " start " << start;
      ASSERT_EQ(position, expected.position) << "round " << round << " start " << start;
      ++checked;
    }
  }
  EXPECT_GT(checked, 30000);
}

// Long texts, so that the vector scans and the skipping between candidates run over many
// blocks, with lead-byte runs crossing every start position.
TEST(ExtractReference, LongTextsAtEveryStartPosition) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    std::string text;
    while (text.size() < 300) {
      text += random() % 4 == 0 ? std::string(random() % 70, '\xA3')
                                : kPieces[random() % kPieces.size()];
    }
    const std::string k1 = kPieces[random() % 16 + 8];
    const std::string end = kPieces[random() % 16 + 8];
    const prisk::ExtractOptions o = Options(static_cast<unsigned>(random()) & 1);
    for (int32_t start = 0; start <= static_cast<int32_t>(text.size()); ++start) {
      const Outcome expected = Reference(text, k1, "", end, start, -7, o);
      int32_t position = -7;
      ASSERT_EQ(prisk::ExtractBetweenKeywords(text.c_str(), k1, "", end, start, &position, o),
                expected.piece)
          << "round " << round << " start " << start;
      ASSERT_EQ(position, expected.position);
    }
  }
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Through the commands as the host calls them (its own exact-size text blocks), with the cases
// that once lowered the text from the start position on.
TEST(ExtractReference, CommandsAgreeWithTheRule) {
  prisk_test::HostSession host;
  auto call = [&](const std::string& text, const std::string& k1, const std::string* k2,
                  const std::string& end, int32_t start, unsigned bits) {
    json args = json::array({{{"text_hex", Hex(text)}}, {{"text_hex", Hex(k1)}}});
    if (k2 != nullptr) args.push_back({{"text_hex", Hex(*k2)}});
    args.push_back({{"text_hex", Hex(end)}});
    args.push_back({{"int", start}});
    args.push_back({{"out_int", "position"}, {"init", -7}});
    for (unsigned bit : {1u, 2u, 4u}) args.push_back({{"bool", (bits & bit) != 0}});
    return host.Call(k2 != nullptr ? "澄砾取代码片段Ex" : "澄砾取代码片段", args);
  };
  struct Known {
    std::string text, k1;
    const char* k2;
    std::string end;
    int32_t start;
    const char* expected;  // hex; null for the null text
  };
  const Known known[] = {
      {"\x81\x41\x62", "a", nullptr, "", 1, nullptr},
      {"\x78\x81\x41\x62", "\x78\x81", "a", "", 0, nullptr},
      {"\x81\x81\x41\x5A", "\x81\x61", nullptr, "", 1, "5A"},
  };
  for (const Known& k : known) {
    const std::string k2 = k.k2 != nullptr ? k.k2 : "";
    const json answer = call(k.text, k.k1, k.k2 != nullptr ? &k2 : nullptr, k.end, k.start, 0);
    if (k.expected == nullptr) {
      EXPECT_TRUE(answer["result"]["text"].is_null()) << answer.dump();
    } else {
      EXPECT_EQ(answer["result"]["hex"], std::string(k.expected)) << answer.dump();
    }
  }

  std::mt19937 random(99);
  for (int round = 0; round < 300; ++round) {
    const std::string text = Generate(random, 16);
    const std::string k1 = kPieces[random() % kPieces.size()];
    const std::string k2 = random() % 2 == 0 ? kPieces[random() % kPieces.size()] : "";
    const std::string end = Generate(random, 1);
    const unsigned bits = static_cast<unsigned>(random());
    const bool ex = !k2.empty();
    for (int32_t start = 0; start <= static_cast<int32_t>(text.size()); ++start) {
      const Outcome expected = Reference(text, k1, k2, end, start, -7, Options(bits));
      const json answer = call(text, k1, ex ? &k2 : nullptr, end, start, bits);
      if (expected.piece.empty()) {
        ASSERT_TRUE(answer["result"]["text"].is_null()) << round << " " << answer.dump();
      } else {
        ASSERT_EQ(answer["result"]["hex"], Hex(expected.piece)) << round << " " << start;
      }
      ASSERT_EQ(answer["outs"]["position"]["int"], expected.position) << round << " " << start;
    }
  }
  host.ExpectCleanAudit();
}

}  // namespace
