// Parse with the USC2 option on generated documents. Valid JSON, escapes of every unit below
// 0x80 and of Chinese characters in strings, in both escape forms ("\u" and, in texts without
// it, "%u"), between comments that hold quotes: read as the same text with the non-ASCII
// escapes written as their ANSI bytes and read without the option (the JSON meaning). And
// texts that also use escapes outside strings (white space, brackets, an opening quote), as the
// option always took them: whenever the whole-text decoding of before reads, the same value.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "encoding/codepage_converter.h"
#include "encoding/usc2.h"
#include "json/reader/json_reader.h"
#include "json/text/json_text_forms.h"
#include "json/value/json_value.h"

namespace {

using prisk::json::CompactText;
using prisk::json::JsonValue;
using prisk::json::ParseJsonText;

std::string Ansi(char16_t unit) {
  prisk::CodePageConverter converter;
  const char16_t units[] = {unit, 0};
  const char* ansi = converter.Utf16ToAnsi(units, -1);
  return ansi == nullptr ? std::string() : std::string(ansi, converter.ansiLength());
}

// The option as it was: the whole text decoded, then read.
bool ParseDecodedWhole(const std::string& text, JsonValue& value, std::string& error) {
  std::u16string units;
  std::string decoded;
  if (prisk::DecodeUsc2(text.c_str(), static_cast<int32_t>(text.size()), units)) {
    prisk::CodePageConverter converter;
    const char* ansi = converter.Utf16ToAnsi(units.data(), -1);
    if (ansi != nullptr) decoded.assign(ansi, converter.ansiLength());
  }
  return ParseJsonText(decoded, false, value, error);
}

struct Generated {
  std::string text;       // with escapes, for the option
  std::string reference;  // the JSON meaning, read without the option
};

class DocumentMaker {
 public:
  DocumentMaker(uint32_t seed, bool percent, bool escapesOutsideStrings, bool quoteEscapes)
      : random_(seed),
        percent_(percent),
        outside_(escapesOutsideStrings),
        quoteEscapes_(quoteEscapes) {}

  Generated Make() {
    out_ = {};
    Value(0);
    Gap();
    return out_;
  }

 private:
  unsigned Pick(unsigned n) { return static_cast<unsigned>(random_() % n); }
  void Both(const std::string& s) {
    out_.text += s;
    out_.reference += s;
  }
  std::string Escape(char16_t unit) {
    static const char kHex[] = "0123456789abcdef0123456789ABCDEF";
    const int upper = Pick(2) * 16;
    std::string e = percent_ ? "%u" : "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) e += kHex[upper + ((unit >> shift) & 15)];
    return e;
  }

  // White space and comments; escapes of white space too when allowed.
  void Gap() {
    switch (Pick(8)) {
      case 0:
        Both(" ");
        break;
      case 1:
        Both("\r\n\t");
        break;
      case 2:
        Both("/* \"one \" quote\" */");
        break;
      case 3:
        Both("// \" a line comment\n");
        break;
      case 4:
        if (outside_) {
          out_.text += Escape(u"\n \t\r"[Pick(4)]);
          out_.reference += " ";
        }
        break;
      default:
        break;
    }
  }

  // Outside strings a structural character may come as its escape (the option decodes it).
  void Structure(char c) {
    if (outside_ && Pick(3) == 0) {
      out_.text += Escape(static_cast<char16_t>(c));
      out_.reference += c;
    } else {
      Both(std::string(1, c));
    }
  }

  void String() {
    if (outside_ && Pick(3) == 0) {
      out_.text += Escape(u'"');  // an opening quote, decoded before reading as always
      out_.reference += '"';
    } else {
      Both("\"");
    }
    for (unsigned pieces = Pick(8); pieces > 0; --pieces) {
      switch (Pick(6)) {
        case 0: {  // plain bytes, a raw GBK character among them ("u" only in "\u" texts)
          static const char* const kPlain[] = {"ab", "x y", "/*", "\xD6\xD0", "7", "%", "u"};
          const std::string plain = kPlain[Pick(percent_ ? 5 : 7)];
          Both(plain);
          break;
        }
        case 1: {  // the reader's own escapes
          static const char* const kJson[] = {"\\\"", "\\\\", "\\/", "\\n", "\\t", "\\b"};
          Both(kJson[Pick(6)]);
          break;
        }
        case 2: {  // Chinese
          const char16_t unit = u"\u4E2D\u6587\u00E9"[Pick(3)];
          out_.text += Escape(unit);
          out_.reference += Ansi(unit);
          break;
        }
        default: {  // any unit below 0x80
          char16_t unit = static_cast<char16_t>(Pick(0x80));
          if (!quoteEscapes_ && (unit == u'"' || unit == u'\\')) unit = u'q';
          if (unit == 0) unit = 1;  // code point 0 would end the old whole-text decoding
          out_.text += Escape(unit);
          if (percent_ && unit >= 0x20 && unit != u'"' && unit != u'\\') {
            out_.reference += static_cast<char>(unit);
          } else {
            out_.reference += "\\u" + Escape(unit).substr(2);
          }
          break;
        }
      }
    }
    Both("\"");
  }

  void Value(int depth) {
    Gap();
    const unsigned kind = depth >= 3 ? 2 + Pick(2) : Pick(5);
    if (kind == 0) {
      Structure('[');
      for (unsigned n = Pick(4), i = 0; i < n; ++i) {
        if (i > 0) Structure(',');
        Value(depth + 1);
        Gap();
      }
      Structure(']');
    } else if (kind == 1) {
      Structure('{');
      for (unsigned n = Pick(4), i = 0; i < n; ++i) {
        if (i > 0) Structure(',');
        Gap();
        String();
        Gap();
        Structure(':');
        Value(depth + 1);
        Gap();
      }
      Structure('}');
    } else if (kind == 2) {
      String();
    } else {
      static const char* const kScalars[] = {"1", "-25", "true", "null", "2.5e3"};
      Both(kScalars[Pick(5)]);
    }
  }

  std::mt19937 random_;
  bool percent_;
  bool outside_;
  bool quoteEscapes_;
  Generated out_;
};

TEST(ReaderUsc2Option, ValidJsonKeepsItsMeaning) {
  for (bool percent : {false, true}) {
    DocumentMaker maker(percent ? 11 : 12, percent, false, true);
    for (int i = 0; i < 20000; ++i) {
      const Generated doc = maker.Make();
      // The escape form is the text's: "%u" only in texts without "\u".
      const bool backslashForm = doc.text.find("\\u") != std::string::npos;
      if (percent == backslashForm && doc.text.find('%') != std::string::npos) continue;
      JsonValue expected, got;
      std::string expectedError, error;
      ASSERT_TRUE(ParseJsonText(doc.reference, false, expected, expectedError))
          << doc.reference << "\n"
          << expectedError;
      ASSERT_TRUE(ParseJsonText(doc.text, true, got, error)) << doc.text << "\n" << error;
      ASSERT_EQ(CompactText(got), CompactText(expected)) << doc.text;
    }
  }
}

TEST(ReaderUsc2Option, TextsThatReadBeforeGiveTheSameValues) {
  int readBefore = 0;
  for (bool percent : {false, true}) {
    DocumentMaker maker(percent ? 21 : 22, percent, true, false);
    for (int i = 0; i < 20000; ++i) {
      const Generated doc = maker.Make();
      JsonValue before, now;
      std::string beforeError, error;
      if (!ParseDecodedWhole(doc.text, before, beforeError)) continue;
      ++readBefore;
      ASSERT_TRUE(ParseJsonText(doc.text, true, now, error)) << doc.text << "\n" << error;
      ASSERT_EQ(CompactText(now), CompactText(before)) << doc.text;
    }
  }
  EXPECT_GT(readBefore, 20000);  // the generator makes texts the old decoding read
}

}  // namespace
