// HTML reference encoding and decoding over the ANSI code page's UTF-16 conversions.
#include "encoding/html_entities.h"

#include "encoding/codepage_converter.h"

namespace prisk {
namespace {

bool EndsEntityName(char c) { return c == '"' || c == '&' || c == '\'' || c == '<' || c == '>'; }

void AppendDecimal(std::string& out, uint32_t value) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out += digits[--count];
}

}  // namespace

std::string EncodeHtmlEntities(std::string_view ansi) {
  std::string out;
  if (ansi.empty()) return out;
  CodePageConverter converter;
  const char16_t* units = converter.AnsiToUtf16(ansi.data(), static_cast<int32_t>(ansi.size()));
  if (units == nullptr) return out;
  const int32_t count = converter.utf16Length();
  out.reserve(static_cast<size_t>(count) * 8);
  for (int32_t i = 0; i < count; ++i) {
    out += "&#";
    AppendDecimal(out, units[i]);
    out += ';';
  }
  return out;
}

std::string DecodeHtmlEntities(std::string_view s) {
  std::string out;
  if (s.empty()) return out;
  out.reserve(s.size());
  CodePageConverter converter;
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    if (s[i] != '&') {
      // Plain stretches are copied whole.
      size_t next = s.find('&', i);
      if (next == std::string_view::npos) next = n;
      out.append(s, i, next - i);
      i = next;
      continue;
    }
    const size_t a = i;
    size_t j = a + 1;
    while (j < n && s[j] != ';' && !EndsEntityName(s[j])) ++j;
    if (j == n) {
      out.append(s, a, n - a);
      break;
    }
    if (s[j] != ';') {
      // The terminator starts over in the outer loop (a second "&" begins a new reference).
      out.append(s, a, j - a);
      i = j;
      continue;
    }
    std::string_view name = s.substr(a + 1, j - a - 1);
    if (!name.empty()) {
      const char16_t unit = LookupEntity(name);
      if (unit < 0x80) {
        // The ANSI code page keeps ASCII as it is; unit 0 stands for nothing.
        if (unit != 0) out += static_cast<char>(unit);
      } else if (const char* bytes = converter.Utf16ToAnsi(&unit, 1)) {
        out.append(bytes, static_cast<size_t>(converter.ansiLength()));
      }
    }
    i = j + 1;
  }
  return out;
}

}  // namespace prisk
