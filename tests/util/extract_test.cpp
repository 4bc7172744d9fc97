// Keyword extraction through the host: keywords, positions, escapes, case folding on code page
// 936 character boundaries, trimming, and walking a page by feeding the end position back.
#include <gtest/gtest.h>

#include <optional>

#include "support/host_session.h"

// The case tables are laid out by hand, one case per line.
// clang-format off

namespace {

using nlohmann::json;
using prisk_test::HostSession;

// Text is written here as UTF-8, but the positions in the tables count code page 936 bytes:
// 前ＡＢ内容ＣＤ is seven characters of two bytes each, so a match ending there reports 14.
json Text(const std::string& utf8) { return {{"text", utf8}}; }
// Gives the text as raw bytes, for sequences such as 81 41 where the test depends on exactly how
// bytes pair up into characters.
json Hex(const std::string& hex) { return {{"text_hex", hex}}; }

// One call and its outcome. The row's fields are positional, so a new field must be added to every
// row of every table.
struct Case {
  const char* what;
  json text;
  std::string start1;
  // Unset and empty differ: unset calls the command without this argument, while an empty string
  // still calls the Ex command and must behave as if no second keyword were asked for.
  std::optional<std::string> start2;  // set: 澄砾取代码片段Ex
  std::string end;
  // Kept as json rather than an int so that a row can also leave the argument out with {"omit",
  // true}.
  json start;  // the start position argument
  // Where the search fails or has no end keyword, position must equal this value, which proves the
  // variable was left alone.
  int init;    // the end-position variable before the call
  bool caseSensitive, escapes, trim;
  // An empty piece also comes back as the null text, so only the position tells it from a failed
  // search: "[b][/b]" gives null but moves the variable from 0 to 7.
  const char* expected;  // null: the null text
  // The offset just behind the end keyword, counted from the start of the text and not from the
  // start position: "[b]Hello[/b]" gives 3 + 5 + 4 = 12.
  int position;          // the variable after the call
};

// Arguments are matched by order, so the optional second start keyword has to go in between the
// first one and the end keyword; everything after it shifts by one place.
json Extract(HostSession& host, const Case& c) {
  json args = json::array({c.text, Text(c.start1)});
  if (c.start2) args.push_back(Text(*c.start2));
  args.push_back(Text(c.end));
  args.push_back(c.start);
  // The name given here is the key under which ExpectCases reads the variable back from "outs".
  args.push_back({{"out_int", "position"}, {"init", c.init}});
  args.push_back({{"bool", c.caseSensitive}});
  args.push_back({{"bool", c.escapes}});
  args.push_back({{"bool", c.trim}});
  return host.Call(c.start2 ? "澄砾取代码片段Ex" : "澄砾取代码片段", args);
}

// Runs a whole table in one host session. The checks are EXPECT, not ASSERT, so one failing row
// doesn't hide the rows behind it; c.what names the row.
void ExpectCases(const std::vector<Case>& cases) {
  HostSession host;
  for (const Case& c : cases) {
    json answer = Extract(host, c);
    // A null pointer can't be compared as a string, so the null text needs its own branch.
    if (c.expected == nullptr) {
      EXPECT_TRUE(answer["result"]["text"].is_null()) << c.what << " -> " << answer.dump();
    } else {
      EXPECT_EQ(answer["result"]["text"], c.expected) << c.what;
    }
    // Checked for failed searches too, since those must leave the initial value in place.
    EXPECT_EQ(answer["outs"]["position"]["int"], c.position) << c.what;
  }
  host.ExpectCleanAudit();
}

const json kFromStart = {{"int", 0}};
json At(int position) { return {{"int", position}}; }

// Besides the plain case, these rows fix the limits: a negative or omitted start counts as 0, and
// a start of 1 skips the "[b]" at offset 0 and finds the one at 8. The second start keyword is
// searched for behind the first, so in "<b>1<a><b>2</b>" the "<b>" at 0 is ignored and the piece
// is "2". Without an end keyword the rest is returned as it stands, even with trimming on.
TEST(ExtractBetweenKeywords, FindsPiecesAndReportsTheEndPosition) {
  ExpectCases({
      {"plain", Text("[b]Hello[/b]"), "[b]", {}, "[/b]", kFromStart, -1, false, false, false, "Hello", 12},
      {"start at the end", Text("[b]Hello[/b]"), "[b]", {}, "[/b]", At(12), 7, false, false, false, nullptr, 7},
      // Far beyond the text: finds nothing and never reads past it (the sanitizer build would
      // report a read outside the host block).
      {"start beyond the end", Text("[b]Hello[/b]"), "[b]", {}, "[/b]", At(13), 7, false, false, false, nullptr, 7},
      {"start far beyond the end", Text("[b]Hello[/b]"), "[b]", {}, "", At(1 << 30), 7, true, false, false, nullptr, 7},
      {"negative start searches from 0", Text("[b]Hello[/b]"), "[b]", {}, "[/b]", At(-5), 0, false, false, false, "Hello", 12},
      {"start position left out", Text("x[b]Hi[/b]"), "[b]", {}, "[/b]", {{"omit", true}}, 0, false, false, false, "Hi", 10},
      {"start inside the first match", Text("[b]1[/b][b]2[/b]"), "[b]", {}, "[/b]", At(1), 0, true, false, false, "2", 16},
      {"empty piece still moves the position", Text("[b][/b]"), "[b]", {}, "[/b]", kFromStart, 0, false, false, false, nullptr, 7},
      {"end keyword missing", Text("[b]Hello"), "[b]", {}, "[/b]", kFromStart, 4, false, false, false, nullptr, 4},
      {"start keyword missing", Text("Hello[/b]"), "[b]", {}, "[/b]", kFromStart, 4, false, false, false, nullptr, 4},
      {"no end keyword: the rest", Text("key=value"), "key=", {}, "", kFromStart, 3, false, false, false, "value", 3},
      {"no end keyword: the rest is not trimmed", Text("key= v \r\n"), "key=", {}, "", kFromStart, 3, false, false, true, " v \r\n", 3},
      {"empty text", Text(""), "[b]", {}, "[/b]", kFromStart, 2, false, false, false, nullptr, 2},
      {"empty start keyword", Text("[b]x[/b]"), "", {}, "[/b]", kFromStart, 2, false, false, false, nullptr, 2},
      {"second start keyword", Text("<a><b>x</b></a>"), "<a>", std::string("<b>"), "</b>", kFromStart, 0, false, false, false, "x", 11},
      {"second start keyword missing", Text("<a>x</b>"), "<a>", std::string("<b>"), "</b>", kFromStart, 5, false, false, false, nullptr, 5},
      {"empty second start keyword", Text("[b]Hello[/b]"), "[b]", std::string(""), "[/b]", kFromStart, -1, false, false, false, "Hello", 12},
      {"second keyword found only behind the first", Text("<b>1<a><b>2</b>"), "<a>", std::string("<b>"), "</b>", kFromStart, 0, true, false, false, "2", 15},
  });
}

// Folding applies to the text and the keyword alike, so either side may hold the capitals, but the
// piece is cut from the unfolded text. In the 81 41 rows the match is the later "a=" or "A=" at
// offset 5, which puts the end at 9.
TEST(ExtractBetweenKeywords, FoldsCaseCharacterByCharacter) {
  ExpectCases({
      {"ignoring case", Text("ab[B]x[/B]"), "[b]", {}, "[/b]", kFromStart, 0, false, false, false, "x", 10},
      {"case-sensitive", Text("ab[B]x[/B]"), "[b]", {}, "[/b]", kFromStart, 0, true, false, false, nullptr, 0},
      {"result keeps its case", Text("[div]Ab[/div]"), "[DIV]", {}, "[/DIV]", kFromStart, 0, false, false, false, "Ab", 13},
      // Full-width capitals fold to full-width small letters, a double-byte character whole.
      {"full-width letters", Text("前ＡＢ内容ＣＤ后"), "ａｂ", {}, "ｃｄ", kFromStart, 0, false, false, false, "内容", 14},
      {"full-width, case-sensitive", Text("前ＡＢ内容ＣＤ后"), "ａｂ", {}, "ｃｄ", kFromStart, 0, true, false, false, nullptr, 0},
      {"Greek capitals", Text("<ΑΒ>γ</αβ>"), "<αβ>", {}, "</ΑΒ>", kFromStart, 0, false, false, false, "γ", 15},
      // 81 41 is one character: its second byte "A" is no letter of its own and matches neither
      // "a" nor "A".
      {"second byte is not a letter", Hex("81413D313B613D323B"), "a=", {}, ";", kFromStart, 0, false, false, false, "2", 9},
      {"second byte is not a letter, case-sensitive", Hex("81413D313B413D323B"), "A=", {}, ";", kFromStart, 0, true, false, false, "2", 9},
  });
}

// The start position is taken as a character boundary without looking at the byte before it. Hence
// the same bytes 81 5B 62 5D give nothing from 0, where 81 5B pair up, but match "[b]" from 1.
TEST(ExtractBetweenKeywords, MatchesOnlyOnCharacterBoundaries) {
  ExpectCases({
      // "\x81[" is one character, so "[b]" at offset 1 is inside it when stepping from 0...
      {"inside a character", Hex("815B625D415B2F625D"), "[b]", {}, "[/b]", kFromStart, 0, true, false, false, nullptr, 0},
      {"inside a character, ignoring case", Hex("815B625D415B2F625D"), "[B]", {}, "[/B]", kFromStart, 0, false, false, false, nullptr, 0},
      // ...but stepping starts at the start position.
      {"stepping from the start position", Hex("815B625D415B2F625D"), "[b]", {}, "[/b]", At(1), 0, true, false, false, "A", 9},
      // The end keyword 5D ("]") occurs as the second byte of B15D before the real one.
      {"end keyword inside a character", Hex("3CB15D5D"), "<", {}, "]", kFromStart, 0, true, false, false, "盷", 4},
      {"double-byte keyword", Text("甲乙丙丁"), "乙", {}, "丁", kFromStart, 0, true, false, false, "丙", 8},
  });
}

// Rows with the flag off show that a keyword is then taken literally: "\r\n" written as four
// characters matches the same four characters in the text, so the end lies at 10 instead of 8.
TEST(ExtractBetweenKeywords, ReplacesEscapesInKeywords) {
  ExpectCases({
      {"#引号", Text("say \"hi\" now"), "#引号", {}, "#引号", kFromStart, 0, false, true, false, "hi", 8},
      {"#引号 without escapes", Text("say \"hi\" now"), "#引号", {}, "#引号", kFromStart, 0, false, false, false, nullptr, 0},
      {"backslash r n", Text("Xa\r\nb=1;"), "a\\r\\nb=", {}, ";", kFromStart, 0, false, true, false, "1", 8},
      {"backslash r n without escapes", Text("Xa\\r\\nb=1;"), "a\\r\\nb=", {}, ";", kFromStart, 0, false, false, false, "1", 10},
      {"#换行符", Text("L1\r\nL2\r\n"), "#换行符", {}, "#换行符", kFromStart, 0, false, true, false, "L2", 8},
      {"backslash t", Text("k\tv;"), "k\\t", {}, ";", kFromStart, 0, true, true, false, "v", 4},
      {"in the second start keyword", Text("<a>\t<b>x</b>"), "<a>", std::string("\\t<b>"), "</b>", kFromStart, 0, false, true, false, "x", 12},
  });
}

// Trimming strips blanks at both ends, drops line breaks anywhere and turns an inner tab into a
// blank. It changes only the piece: the position still counts the untrimmed text, so
// "<p>a\rb\nc\r\nd</p>" gives "abcd" and 15. A piece of nothing but blanks becomes null, yet the
// position moves.
TEST(ExtractBetweenKeywords, TrimsPiecesCutBetweenKeywords) {
  ExpectCases({
      {"breaks, tabs and blanks", Text("<p> \r\n  x\ty \r\n</p>"), "<p>", {}, "</p>", kFromStart, 0, false, false, true, "x y", 18},
      {"untrimmed", Text("<p> x\r\ny </p>"), "<p>", {}, "</p>", kFromStart, 0, false, false, false, " x\r\ny ", 13},
      {"breaks inside go", Text("<p>a\rb\nc\r\nd</p>"), "<p>", {}, "</p>", kFromStart, 0, false, false, true, "abcd", 15},
      {"blanks only", Text("<p> \t\r\n\v\f</p>"), "<p>", {}, "</p>", kFromStart, 0, false, false, true, nullptr, 13},
      {"full-width space stays", Text("<p>\u3000x\u3000</p>"), "<p>", {}, "</p>", kFromStart, 0, false, false, true, "\u3000x\u3000", 12},
  });
}

// Each round starts where the last one ended, which works because the position lies behind the end
// keyword and so the same item can't be found twice.
TEST(ExtractBetweenKeywords, WalksAPageByFeedingBackTheEndPosition) {
  HostSession host;
  const json page = Text("<li>一</li> <LI>Two</LI>\r\n<li>三</li>tail");
  std::vector<std::string> found;
  std::vector<int> positions;
  int position = 0;
  // The loop normally leaves through the break on its fourth round; the limit keeps a position
  // that fails to advance from looping forever.
  for (int round = 0; round < 10; ++round) {
    // Takes the same arguments as the command without a second start keyword. Case sensitivity is
    // off, which lets "<li>" find the "<LI>" item.
    json answer = host.Call("PriskMidCode",
                            json::array({page, Text("<li>"), Text("</li>"), At(position),
                                         {{"out_int", "at"}, {"init", position}},
                                         {{"bool", false}}, {{"bool", false}}, {{"bool", false}}}));
    // Null can stand for the end of the page only because no item here is empty; an empty item
    // would stop the walk as well.
    if (answer["result"]["text"].is_null()) {
      EXPECT_EQ(answer["outs"]["at"]["int"], position) << "a failed search keeps the position";
      break;
    }
    found.push_back(answer["result"]["text"]);
    position = answer["outs"]["at"]["int"];
    positions.push_back(position);
  }
  EXPECT_EQ(found, (std::vector<std::string>{"一", "Two", "三"}));
  // The first item takes 4 + 2 + 5 = 11 bytes. A blank and 12 bytes lead to 24, then a line break
  // of 2 and another 11 to 37.
  EXPECT_EQ(positions, (std::vector<int>{11, 24, 37}));
  host.ExpectCleanAudit();
}

// The piece must come back even when there is nowhere to store the position. Start position and
// the three flags are left out as well, so this also covers their defaults.
TEST(ExtractBetweenKeywords, EndPositionVariableMayBeLeftOut) {
  HostSession host;
  // Two ways of giving no variable: the argument omitted altogether, and an argument passed as a
  // null one.
  for (json variable : {json{{"omit", true}}, json{{"out_int_null", true}}}) {
    json answer = host.Call("澄砾取代码片段Ex",
                            json::array({Text("<a><b>x</b>"), Text("<a>"), Text("<b>"), Text("</b>"),
                                         {{"omit", true}}, variable, {{"omit", true}},
                                         {{"omit", true}}, {{"omit", true}}}));
    EXPECT_EQ(answer["result"]["text"], "x") << variable.dump();
  }
  host.ExpectCleanAudit();
}

}  // namespace
// clang-format on
