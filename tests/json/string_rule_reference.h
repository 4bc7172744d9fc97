// The string rule one byte at a time: the reference the writers' word-at-a-time and
// piece-by-piece paths must reproduce.
#pragma once

#include <cstdio>
#include <string>

namespace prisk_test {

inline std::string QuotedByteByByte(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    static const char* const kShort[] = {"b", "t", "n", nullptr, "f", "r"};
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 8 && c <= 13 && kShort[c - 8] != nullptr) {
      out += std::string("\\") + kShort[c - 8];
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace prisk_test
