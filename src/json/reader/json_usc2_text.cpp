// DecodeUsc2ForJson: the USC2 escape decoder with the place in the JSON text followed along,
// so that the escapes a string needs to stay one string are left for the reader.
#include "json/reader/json_usc2_text.h"

#include <cstdint>

#include "encoding/codepage_converter.h"
#include "encoding/usc2.h"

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

// Follows the decoded text and keeps the escapes a string needs.
class StringEscapes final : public Usc2Watcher {
 public:
  void Appended(char16_t unit) override { place_ = After(place_, unit); }
  bool KeepsEscape(char16_t unit) override {
    return place_ == Place::kString && StaysEscapedInString(unit);
  }

 private:
  Place place_ = Place::kValue;
};

}  // namespace

std::string DecodeUsc2ForJson(std::string_view text) {
  const std::string source(text.substr(0, text.find('\0')));
  if (source.empty()) return {};
  CodePageConverter converter;
  const char16_t* s = converter.AnsiToUtf16(source.c_str(), -1);
  if (s == nullptr) return {};
  std::u16string out;
  StringEscapes escapes;
  if (!DecodeUsc2Units(s, converter.utf16Length(), out, escapes)) return {};
  const char* ansi = converter.Utf16ToAnsi(out.data(), -1);
  return ansi == nullptr ? std::string() : std::string(ansi, converter.ansiLength());
}

}  // namespace prisk::json
