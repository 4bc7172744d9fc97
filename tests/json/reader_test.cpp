// The reader: value types of number tokens, strings and escapes, member order, comments as
// white space, every error text with its locations, the partial value a failure leaves, the
// nesting bound and the USC2 option.
#include <gtest/gtest.h>

#include <string>

#include "json/reader/json_reader.h"
#include "json/text/json_text_forms.h"
#include "json/value/json_value.h"

namespace {

using prisk::json::CompactText;
using prisk::json::JsonType;
using prisk::json::JsonValue;
using prisk::json::ParseJsonText;

struct Parsed {
  bool ok;
  std::string error;
  JsonValue value;
};

Parsed Parse(std::string_view text, bool usc2 = false) {
  Parsed p;
  p.ok = ParseJsonText(text, usc2, p.value, p.error);
  return p;
}

TEST(Reader, NumberTokensGiveIntegerUnsignedOrReal) {
  const struct {
    const char* text;
    JsonType type;
    const char* compact;
  } cases[] = {
      {"0", JsonType::Int, "0"},
      {"007", JsonType::Int, "7"},
      {"-0", JsonType::Int, "0"},
      {"-", JsonType::Int, "0"},  // a lone minus sign is an integer token without digits
      {"2147483647", JsonType::Int, "2147483647"},
      {"2147483648", JsonType::UInt, "2147483648"},
      {"4294967289", JsonType::UInt, "4294967289"},
      {"4294967290", JsonType::Real, "4294967290.0"},
      {"4294967295", JsonType::Real, "4294967295.0"},
      {"12345678901", JsonType::Real, "12345678901.0"},
      {"-2147483639", JsonType::Int, "-2147483639"},
      {"-2147483640", JsonType::Real, "-2147483640.0"},
      {"-2147483648", JsonType::Real, "-2147483648.0"},
      {"1.5", JsonType::Real, "1.50"},
      {"1e2", JsonType::Real, "100.0"},
      {"1E+2", JsonType::Real, "100.0"},
      {"2.5e-3", JsonType::Real, "0.00250"},
      {"1-2", JsonType::Real, "1.0"},
      {"1.2.3", JsonType::Real, "1.20"},
      {"-5e", JsonType::Real, "-5.0"},
      {"1e400", JsonType::Real, "1.#INF00000000000"},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.text);
    ASSERT_TRUE(p.ok) << c.text << "\n" << p.error;
    EXPECT_EQ(p.value.Type(), c.type) << c.text;
    EXPECT_EQ(CompactText(p.value), std::string(c.compact) + "\n") << c.text;
  }
}

TEST(Reader, StringEscapesAndBytes) {
  const struct {
    const char* text;
    std::string bytes;
  } cases[] = {
      {R"("abc")", "abc"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u4E2D")", "A\xC3\xA9\xE4\xB8\xAD"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},     // a surrogate pair: one code point
      {R"("\uD800\u0041")", "\xF0\x90\x81\x81"},     // any second escape is combined
      {R"("\uDC00")", "\xED\xB0\x80"},               // a lone low surrogate as it is
      {R"("a\u0000bc")", "a"},                       // code point 0 ends the string
      {"\"\xD6\xD0\xCE\xC4\"", "\xD6\xD0\xCE\xC4"},  // ANSI bytes unchanged
      {"\"\x95\\\\\"", "\x95\\"},                    // a GBK lead byte before an escaped backslash
      {"\"tab\there\"", "tab\there"},                // raw control bytes are kept
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.text);
    ASSERT_TRUE(p.ok) << c.text << "\n" << p.error;
    ASSERT_EQ(p.value.Type(), JsonType::String) << c.text;
    EXPECT_EQ(p.value.StringValue(), c.bytes) << c.text;
  }
}

TEST(Reader, ObjectsArraysLiteralsCommentsAndTrailingText) {
  const struct {
    const char* text;
    const char* compact;
  } cases[] = {
      {R"({"b":1,"a":2,"B":3,"a":4})", R"({"B":3,"a":4,"b":1})"},  // name order, last one wins
      {R"({"a\u0000x":1,"a":2})", R"({"a":2})"},                   // names stop at code point 0
      {"[]", "[]"},
      {"{}", "{}"},
      {" \t\r\n[ 1 , [ ] , { } ,true,false,null ] ", "[1,[],{},true,false,null]"},
      {"{} xyz", "{}"},
      {"123abc", "123"},
      {"\"abc\" \"def", "\"abc\""},
      {"true false", "true"},
      {"/* a */ [ /* b */ 1 /* c */ , // d\n 2 // e\n ] // f", "[1,2]"},
      {"{ /*a*/ \"k\" /*b*/ : /*c*/ 1 /*d*/ , /*e*/ \"l\" : 2 /*f*/ }", R"({"k":1,"l":2})"},
      {"[ /* nothing */ ]", "[]"},
      {"{ // nothing\n }", "{}"},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.text);
    ASSERT_TRUE(p.ok) << c.text << "\n" << p.error;
    EXPECT_EQ(CompactText(p.value), std::string(c.compact) + "\n") << c.text;
  }
}

// Sibling objects are sorted by what their names are, whatever order an earlier object with
// as many members had: names that differ only after their eighth byte, names that are
// prefixes of others, repeated names and nested objects of other sizes in between.
TEST(Reader, SiblingObjectsEachGetTheirOwnNameOrder) {
  const struct {
    const char* text;
    const char* compact;
  } cases[] = {
      {R"([{"b":1,"a":2},{"b":3,"a":4},{"a":5,"b":6},{"b":7,"c":8},{"bb":9,"a":0}])",
       R"([{"a":2,"b":1},{"a":4,"b":3},{"a":5,"b":6},{"b":7,"c":8},{"a":0,"bb":9}])"},
      {R"([{"abcdefghiZ":1,"abcdefghiA":2},{"abcdefghiZ":3,"abcdefghiB":4},{"abcdefghiB":5,"abcdefghiZ":6}])",
       R"([{"abcdefghiA":2,"abcdefghiZ":1},{"abcdefghiB":4,"abcdefghiZ":3},{"abcdefghiB":5,"abcdefghiZ":6}])"},
      {R"([{"abcdefgh":1,"abcdefg":2},{"abcdefgh":3,"abcdefghi":4},{"abcdefghi":5,"abcdefgh":6}])",
       R"([{"abcdefg":2,"abcdefgh":1},{"abcdefgh":3,"abcdefghi":4},{"abcdefgh":6,"abcdefghi":5}])"},
      {R"([{"b":1,"a":2},{"b":1,"a":2,"b":3},{"b":4,"a":5}])",
       R"([{"a":2,"b":1},{"a":2,"b":3},{"a":5,"b":4}])"},
      {R"([{"z":{"y":1,"x":2},"a":0,"m":{"x":3,"y":4}},{"z":{"y":5,"x":6},"a":1,"m":{"y":7,"x":8}}])",
       R"([{"a":0,"m":{"x":3,"y":4},"z":{"x":2,"y":1}},{"a":1,"m":{"x":8,"y":7},"z":{"x":6,"y":5}}])"},
      {"[{\"\xB0\xA1\":1,\"a\":2},{\"\xB0\xA1\":3,\"a\":4}]",
       "[{\"a\":2,\"\xB0\xA1\":1},{\"a\":4,\"\xB0\xA1\":3}]"},  // bytes from 80 sort last
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.text);
    ASSERT_TRUE(p.ok) << c.text << p.error;
    EXPECT_EQ(CompactText(p.value), std::string(c.compact) + "\n") << c.text;
  }
}

TEST(Reader, EveryErrorTextWithItsLocations) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "* Line 1, Column 1\n  Syntax error: value, object or array expected.\n"},
      {"   ", "* Line 1, Column 4\n  Syntax error: value, object or array expected.\n"},
      {"xyz", "* Line 1, Column 1\n  Syntax error: value, object or array expected.\n"},
      {"tru", "* Line 1, Column 1\n  Syntax error: value, object or array expected.\n"},
      {"\"abc", "* Line 1, Column 1\n  Syntax error: value, object or array expected.\n"},
      {"/* open", "* Line 1, Column 1\n  Syntax error: value, object or array expected.\n"},
      {"[1,]", "* Line 1, Column 4\n  Syntax error: value, object or array expected.\n"},
      {"{\n  \"a\": tru\n}",
       "* Line 2, Column 8\n  Syntax error: value, object or array expected.\n"},
      {"[1 2]", "* Line 1, Column 4\n  Missing ',' or ']' in array declaration\n"},
      {"[1,\r\n2,\r3\n x]", "* Line 4, Column 2\n  Missing ',' or ']' in array declaration\n"},
      {"[1", "* Line 1, Column 3\n  Missing ',' or ']' in array declaration\n"},
      {"{1:2}", "* Line 1, Column 2\n  Missing '}' or object member name\n"},
      {R"({"a":1,})", "* Line 1, Column 8\n  Missing '}' or object member name\n"},
      {R"({"a" 1})", "* Line 1, Column 6\n  Missing ':' after object member name\n"},
      {R"({"a")", "* Line 1, Column 5\n  Missing ':' after object member name\n"},
      {R"({"a":1 "b":2})", "* Line 1, Column 8\n  Missing ',' or '}' in object declaration\n"},
      {R"({"a":1])", "* Line 1, Column 7\n  Missing ',' or '}' in object declaration\n"},
      {"--1", "* Line 1, Column 1\n  '--1' is not a number.\n"},
      {"[0, -.e1]", "* Line 1, Column 5\n  '-.e1' is not a number.\n"},
      {R"("a\qb")",
       "* Line 1, Column 1\n  Bad escape sequence in string\nSee Line 1, Column 5 for detail.\n"},
      {R"({"k\x":1})",
       "* Line 1, Column 2\n  Bad escape sequence in string\nSee Line 1, Column 6 for detail.\n"},
      {R"("\u12")",
       "* Line 1, Column 1\n  Bad unicode escape sequence in string: four digits expected.\n"
       "See Line 1, Column 4 for detail.\n"},
      {R"("\u12G4")",
       "* Line 1, Column 1\n  Bad unicode escape sequence in string: hexadecimal digit expected.\n"
       "See Line 1, Column 7 for detail.\n"},
      {R"("\uD800")",
       "* Line 1, Column 1\n  additional six characters expected to parse unicode surrogate pair.\n"
       "See Line 1, Column 8 for detail.\n"},
      {R"("\uD800abcdef")",
       "* Line 1, Column 1\n  expecting another \\u token to begin the second half of a unicode "
       "surrogate pair\nSee Line 1, Column 9 for detail.\n"},
      {R"("\uD800\nabcd")",
       "* Line 1, Column 1\n  expecting another \\u token to begin the second half of a unicode "
       "surrogate pair\nSee Line 1, Column 10 for detail.\n"},
      {R"("\uD800\uDZ00")",
       "* Line 1, Column 1\n  Bad unicode escape sequence in string: hexadecimal digit expected.\n"
       "See Line 1, Column 12 for detail.\n"},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.text);
    EXPECT_FALSE(p.ok) << c.text;
    EXPECT_EQ(p.error, c.error) << c.text;
  }
}

TEST(Reader, SuccessEmptiesTheErrorText) {
  Parsed p;
  p.error = "stale";
  EXPECT_TRUE(ParseJsonText("1", false, p.value, p.error));
  EXPECT_EQ(p.error, "");
}

// A failure leaves what the reader had stored: containers opened so far with their members,
// the slot being read as null, and an earlier member of the same name with its content.
TEST(Reader, FailureKeepsWhatWasStored) {
  const struct {
    const char* text;
    const char* compact;
  } cases[] = {
      {R"({"a":1,"b":})", R"({"a":1,"b":null})"},
      {"[1,2,", "[1,2,null]"},
      {"[1,2 x", "[1,2]"},
      {R"({"b":[1,{"c":tru)", R"({"b":[1,{"c":null}]})"},
      {R"({"a":1,"a":)", R"({"a":1})"},
      {R"({"a":1,"a":[2,)", R"({"a":[2,null]})"},
      {R"({"z":1,"a")", R"({"z":1})"},
      {R"(["x\q"])", "[null]"},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.text);
    EXPECT_FALSE(p.ok) << c.text;
    EXPECT_EQ(CompactText(p.value), std::string(c.compact) + "\n") << c.text;
  }
}

TEST(Reader, TargetBeforeTheFirstStoredValue) {
  JsonValue scalar = JsonValue::MakeInt(5);
  std::string error;
  EXPECT_FALSE(ParseJsonText("xyz", false, scalar, error));
  EXPECT_EQ(CompactText(scalar), "5\n");
  EXPECT_FALSE(ParseJsonText("", false, scalar, error));
  EXPECT_EQ(CompactText(scalar), "5\n");

  JsonValue array;
  array.Append(JsonValue::MakeInt(1));
  EXPECT_FALSE(ParseJsonText("xyz", false, array, error));
  EXPECT_EQ(CompactText(array), "[]\n");  // emptied, type kept

  JsonValue object;
  object.FindOrInsertNull("a");
  EXPECT_TRUE(ParseJsonText("\"s\"", false, object, error));
  EXPECT_EQ(CompactText(object), "\"s\"\n");
}

TEST(Reader, NestingIsBoundedAtAThousandLevels) {
  std::string fine = std::string(1000, '[') + std::string(1000, ']');
  Parsed ok = Parse(fine);
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(CompactText(ok.value), fine + "\n");

  Parsed tooDeep = Parse(std::string(1001, '['));
  EXPECT_FALSE(tooDeep.ok);
  EXPECT_EQ(
      tooDeep.error,
      "* Line 1, Column 1001\n  Nesting too deep: more than 1000 levels of arrays and objects.\n");
  // The thousand levels read before the failure stay, the innermost with the slot being read.
  EXPECT_EQ(CompactText(tooDeep.value),
            std::string(1000, '[') + "null" + std::string(1000, ']') + "\n");

  // A nesting bomb: megabytes of brackets fail fast and free cleanly.
  Parsed bomb = Parse(std::string(4 << 20, '['));
  EXPECT_FALSE(bomb.ok);
  Parsed objectBomb = Parse([] {
    std::string s;
    for (int i = 0; i < 200000; ++i) s += "{\"a\":";
    return s;
  }());
  EXPECT_FALSE(objectBomb.ok);
  EXPECT_NE(objectBomb.error.find("Nesting too deep"), std::string::npos);
}

TEST(Reader, TextEndsAtItsFirstZeroByte) {
  Parsed p = Parse(std::string("[1]\0garbage", 11));
  EXPECT_TRUE(p.ok);
  Parsed q = Parse(std::string("[1,\0 2]", 7));
  EXPECT_FALSE(q.ok);
  EXPECT_EQ(q.error, "* Line 1, Column 4\n  Syntax error: value, object or array expected.\n");
}

// With the option, escapes are decoded to ANSI (code page 936) before the text is read.
TEST(Reader, Usc2OptionDecodesEscapesToAnsiFirst) {
  Parsed off = Parse(R"(["\u4E2D"])");
  ASSERT_TRUE(off.ok);
  EXPECT_EQ(off.value.At(0).StringValue(), "\xE4\xB8\xAD");
  Parsed on = Parse(R"(["\u4E2D"])", true);
  ASSERT_TRUE(on.ok) << on.error;
  EXPECT_EQ(on.value.At(0).StringValue(), "\xD6\xD0");
  Parsed percent = Parse(R"(["%u4E2D"])", true);  // no "\u" anywhere: "%u" escapes
  ASSERT_TRUE(percent.ok) << percent.error;
  EXPECT_EQ(percent.value.At(0).StringValue(), "\xD6\xD0");
  Parsed quote = Parse(R"({"k":"\u0022"})", true);  // kept an escape inside the string
  ASSERT_TRUE(quote.ok) << quote.error;
  EXPECT_EQ(quote.value.Find("k")->StringValue(), "\"");
  Parsed empty = Parse("", true);
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.error, "* Line 1, Column 1\n  Syntax error: value, object or array expected.\n");
}

// parse -> compact -> parse gives the same compact text (and the same value).
TEST(Reader, CompactTextRoundTrips) {
  const char* documents[] = {
      R"({"name":"\u4E2D\u6587","list":[1,-2,3000000000,1.25,1e-7,1e300,true,null,[],{}],"o":{"x":{"y":[[[]]]}}})",
      "\"\x95\\\\ \xB0\xA1 \\u001F \\\\ \\\" /\"",  // GBK with a 5C second byte, control escapes
      "[0.1,0.2,0.30000000000000004,123456789.123,-0.0,4294967295,2147483647]",
      R"({"":0,"a":{"":[{"":""}]},"\u00ff":1,"\u0080":2})",
  };
  for (const char* document : documents) {
    Parsed first = Parse(document);
    ASSERT_TRUE(first.ok) << document << "\n" << first.error;
    std::string text = CompactText(first.value);
    Parsed second = Parse(text);
    ASSERT_TRUE(second.ok) << text << "\n" << second.error;
    EXPECT_EQ(CompactText(second.value), text);
  }
  Parsed gbk = Parse("\"\x95\\\\\"");
  EXPECT_EQ(CompactText(gbk.value), "\"\x95\\\\\"\n");
}

}  // namespace
