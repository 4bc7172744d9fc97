// The USC2 escape decoder over UTF-16 units, and its ANSI entry that JSON parsing calls.
#include "encoding/usc2.h"

#include "encoding/codepage_converter.h"
#include "encoding/hex_reader.h"

namespace prisk {
namespace {

// Whether "\u" occurs before the source's first zero unit.
bool ContainsBackslashU(const char16_t* s) {
  for (; s[0] != 0; ++s)
    if (s[0] == u'\\' && s[1] == u'u') return true;
  return false;
}

bool FourHexDigits(const char16_t* s) {
  for (int i = 0; i < 4; ++i) {
    if (HexDigitValue(s[i]) < 0) return false;
  }
  return true;
}

// The decoder; without a watcher it appends the units alone.
bool DecodeUnits(const char16_t* s, int32_t n, std::u16string& out, Usc2Watcher* watcher) {
  if (s == nullptr || n < 1) return false;
  // One escape character per text: a text holding "\u" is JSON-like, and there "%" is an
  // ordinary character; otherwise it is "%u" escapes, and the backslash is ordinary.
  const char16_t escape = ContainsBackslashU(s) ? u'\\' : u'%';
  int32_t last = 0;  // the last decoded value: a failed parse leaves it as it was
  out.reserve(out.size() + static_cast<size_t>(n) + 1);
  auto put = [&](char16_t unit) {
    out.push_back(unit);
    if (watcher != nullptr) watcher->Appended(unit);
  };
  int32_t i = 0;
  while (i < n) {
    if (s[i] != escape) {
      put(s[i]);
      ++i;
    } else if (i + 1 == n) {
      break;  // a trailing escape character is dropped
    } else if (s[i + 1] != u'u') {
      // Passes other escapes (\\, \", \n ...) through whole, so "\\u" stays as it is.
      put(s[i]);
      put(s[i + 1]);
      i += 2;
    } else if (i + 5 < n) {
      ReadHexAfter0x(s + i + 2, 4, last);
      const auto unit = static_cast<char16_t>(last & 0xFFFF);
      if (watcher != nullptr && FourHexDigits(s + i + 2) && watcher->KeepsEscape(unit)) {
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
  return true;
}

}  // namespace

bool DecodeUsc2Units(const char16_t* s, int32_t n, std::u16string& out) {
  return DecodeUnits(s, n, out, nullptr);
}

bool DecodeUsc2Units(const char16_t* s, int32_t n, std::u16string& out, Usc2Watcher& watcher) {
  return DecodeUnits(s, n, out, &watcher);
}

bool DecodeUsc2(const char* ansiText, int32_t length, std::u16string& out) {
  if (ansiText == nullptr || length <= 0) return false;
  CodePageConverter converter;
  const char16_t* units = converter.AnsiToUtf16(ansiText, -1);
  if (units == nullptr) return false;
  return DecodeUsc2Units(units, converter.utf16Length(), out);
}

}  // namespace prisk
