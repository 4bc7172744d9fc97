// Set-Cookie values from the raw header block.
#include "http/set_cookie_values.h"

namespace prisk::http {
namespace {

// Only blanks: WinINet keeps tabs around a value (a value "\ta=1\t" comes back so from the
// per-index query, as tried under Wine), though HTTP counts them as white space.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool IsSetCookieName(std::string_view name) {
  constexpr std::string_view kName = "set-cookie";
  if (name.size() != kName.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kName[i]) return false;
  }
  return true;
}

}  // namespace

std::string SetCookieValues(std::string_view raw) {
  std::string cookies;
  bool first = true;
  size_t start = raw.find("\r\n");  // the status line is no header
  while (start != std::string_view::npos) {
    start += 2;
    size_t end = raw.find("\r\n", start);
    std::string_view line = raw.substr(start, end == std::string_view::npos ? end : end - start);
    if (line.empty()) break;  // the end of the block
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && IsSetCookieName(TrimBlanks(line.substr(0, colon)))) {
      if (!first) cookies.append("\r\n");
      cookies.append(TrimBlanks(line.substr(colon + 1)));
      first = false;
    }
    start = end;
  }
  return cookies;
}

}  // namespace prisk::http
