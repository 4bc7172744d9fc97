// DecodeUsc2ForJson: the USC2 escape decoding with the place in the JSON text followed along,
// so that the escapes a string needs to stay one string are left for the reader.
#include "json/reader/json_usc2_text.h"

#include <cstdint>

#include "encoding/codepage_converter.h"
#include "encoding/hex_reader.h"

namespace prisk::json {

namespace {

// Where a unit of the decoded text stands, as the reader will see it.
enum class Place : uint8_t {
  kValue,             // between tokens or in a literal
  kString,            // inside a string
  kStringEscape,      // after a backslash inside a string
  kSlash,             // after a "/" between tokens
  kLineComment,       // "//" to the end of the line
  kBlockComment,      // "/*" ... "*/"
  kBlockCommentStar,  // a "*" inside a block comment
};

Place After(Place place, char16_t unit) {
  switch (place) {
    case Place::kSlash:
      if (unit == u'/') return Place::kLineComment;
      if (unit == u'*') return Place::kBlockComment;
      [[fallthrough]];
    case Place::kValue:
      if (unit == u'"') return Place::kString;
      if (unit == u'/') return Place::kSlash;
      return Place::kValue;
    case Place::kString:
      if (unit == u'\\') return Place::kStringEscape;
      if (unit == u'"') return Place::kValue;
      return Place::kString;
    case Place::kStringEscape:
      return Place::kString;
    case Place::kLineComment:
      return unit == u'\n' || unit == u'\r' ? Place::kValue : Place::kLineComment;
    case Place::kBlockComment:
      return unit == u'*' ? Place::kBlockCommentStar : Place::kBlockComment;
    case Place::kBlockCommentStar:
      if (unit == u'/') return Place::kValue;
      return unit == u'*' ? Place::kBlockCommentStar : Place::kBlockComment;
  }
  return place;
}

// The units that, bare inside a string, would end it, start an escape or (below 0x20) differ
// from what their escape means to a strict reader.
bool StaysEscapedInString(char16_t unit) { return unit == u'"' || unit == u'\\' || unit < 0x20; }

bool FourHexDigits(const char16_t* s) {
  for (int i = 0; i < 4; ++i) {
    if (HexDigitValue(s[i]) < 0) return false;
  }
  return true;
}

bool ContainsBackslashU(const char16_t* s) {
  for (; s[0] != 0; ++s) {
    if (s[0] == u'\\' && s[1] == u'u') return true;
  }
  return false;
}

}  // namespace

std::string DecodeUsc2ForJson(std::string_view text) {
  const std::string source(text.substr(0, text.find('\0')));
  if (source.empty()) return {};
  CodePageConverter converter;
  const char16_t* s = converter.AnsiToUtf16(source.c_str(), -1);
  if (s == nullptr) return {};
  const int32_t n = converter.utf16Length();
  const char16_t escape = ContainsBackslashU(s) ? u'\\' : u'%';

  std::u16string out;
  out.reserve(static_cast<size_t>(n) + 1);
  Place place = Place::kValue;
  auto put = [&](char16_t unit) {
    out.push_back(unit);
    place = After(place, unit);
  };
  int32_t last = 0;  // the last decoded value: a failed hex read leaves it as it was
  int32_t i = 0;
  while (i < n) {
    if (s[i] != escape) {
      put(s[i]);
      ++i;
    } else if (i + 1 == n) {
      break;  // a trailing escape character is dropped
    } else if (s[i + 1] != u'u') {
      put(s[i]);
      put(s[i + 1]);
      i += 2;
    } else if (i + 5 < n) {
      ReadHexAfter0x(s + i + 2, 4, last);
      const char16_t unit = static_cast<char16_t>(last & 0xFFFF);
      if (place == Place::kString && StaysEscapedInString(unit) && FourHexDigits(s + i + 2)) {
        out += u"\\u";
        out.append(s + i + 2, 4);
      } else {
        put(unit);
      }
      i += 6;
    } else {
      i += 2;  // too short: only the escape character and "u" are lost
    }
  }
  out.push_back(0);
  const char* ansi = converter.Utf16ToAnsi(out.data(), -1);
  return ansi == nullptr ? std::string() : std::string(ansi, converter.ansiLength());
}

}  // namespace prisk::json
