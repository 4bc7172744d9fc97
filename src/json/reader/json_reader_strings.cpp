// String tokens to bytes: the escapes, "\u" code points (surrogate pairs included) as UTF-8,
// and the exact errors of a bad escape.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "json/reader/json_reader_internal.h"

namespace prisk::json::detail {

namespace {

// Picks the shortest UTF-8 form for `cp`: 0x20AC, for example, goes out as E2 82 AC. Zero is
// appended as a real zero byte, which DecodeEscapedString later searches for.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp <= 0x7F) {
    out += static_cast<char>(cp);
  } else if (cp <= 0x7FF) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// Copies the runs between backslashes whole and translates each escape into `scratch_`. `out` is
// set only on success and views `scratch_`, so it holds only until that buffer next changes.
bool Reader::DecodeEscapedString(const Token& token, std::string_view& out) {
  const char* current = token.start + 1;
  const char* end = token.end - 1;  // the closing quote
  scratch_.clear();
  bool hasZero = false;
  while (current != end) {
    const char* backslash = static_cast<const char*>(std::memchr(current, '\\', end - current));
    if (backslash == nullptr) {
      scratch_.append(current, end);
      break;
    }
    scratch_.append(current, backslash);
    current = backslash + 1;
    // Must come before the read below, which would otherwise take the closing quote as the escape
    // character.
    if (current == end) return Fail("Empty escape sequence in string", token.start, current);
    char escape = *current++;
    switch (escape) {
      case '"':
        scratch_ += '"';
        break;
      case '/':
        scratch_ += '/';
        break;
      case '\\':
        scratch_ += '\\';
        break;
      case 'b':
        scratch_ += '\b';
        break;
      case 'f':
        scratch_ += '\f';
        break;
      case 'n':
        scratch_ += '\n';
        break;
      case 'r':
        scratch_ += '\r';
        break;
      case 't':
        scratch_ += '\t';
        break;
      case 'u': {
        uint32_t cp = 0;
        if (!DecodeCodePoint(token, current, end, cp)) return false;
        if (cp == 0) hasZero = true;  // the string ends there; later escapes are still checked
        AppendUtf8(scratch_, cp);
        break;
      }
      default:
        return Fail("Bad escape sequence in string", token.start, current);
    }
  }
  out = scratch_;
  if (hasZero) out = out.substr(0, out.find('\0'));
  return true;
}

// Expects `current` just after the "u" and leaves it after the last digit used, which for a high
// surrogate is the end of the second escape.
bool Reader::DecodeCodePoint(const Token& token, const char*& current, const char* end,
                             uint32_t& cp) {
  if (!DecodeEscapeDigits(token, current, end, cp)) return false;
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    // Six characters are the backslash, the "u" and four digits, so the two reads below need no
    // bounds check of their own.
    if (end - current < 6) {
      return Fail("additional six characters expected to parse unicode surrogate pair.",
                  token.start, current);
    }
    if (*current++ == '\\' && *current++ == 'u') {
      uint32_t low = 0;
      if (!DecodeEscapeDigits(token, current, end, low)) return false;
      // Each half gives ten bits: D83D and DE00 make 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // largest result is 0x10FFFF, the last value AppendUtf8 encodes.
      cp = 0x10000 + ((cp & 0x3FF) << 10) + (low & 0x3FF);
    } else {
      return Fail(
          "expecting another \\u token to begin the second half of a unicode surrogate pair",
          token.start, current);
    }
  }
  return true;
}

bool Reader::DecodeEscapeDigits(const Token& token, const char*& current, const char* end,
                                uint32_t& cp) {
  // Checked once for all four reads in the loop; `end` is the closing quote, so a short escape
  // cannot run into it.
  if (end - current < 4) {
    return Fail("Bad unicode escape sequence in string: four digits expected.", token.start,
                current);
  }
  cp = 0;
  for (int i = 0; i < 4; ++i) {
    char c = *current++;
    cp *= 16;
    if (c >= '0' && c <= '9') {
      cp += c - '0';
    } else if (c >= 'a' && c <= 'f') {
      cp += c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      cp += c - 'A' + 10;
    } else {
      // `current` already stands one past the offending character when it is passed on.
      return Fail("Bad unicode escape sequence in string: hexadecimal digit expected.", token.start,
                  current);
    }
  }
  return true;
}

}  // namespace prisk::json::detail
