// The request header list of the libcurl backend. WinINet replaces an earlier line by a later
// one of the same name where the later one stands; libcurl would send both, and adds Accept,
// Expect and a form Content-Type of its own, so the list is built to leave the wire as WinINet's.
#include "platform/posix/inet_curl/inet_curl_request_headers.h"

#include <strings.h>

namespace prisk::inet::curl_backend {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

struct Line {
  std::string_view name;
  std::string_view value;
};

}  // namespace

std::vector<std::string> RequestHeaderLines(std::string_view block, bool post) {
  std::vector<Line> lines;
  while (!block.empty()) {
    size_t end = block.find('\n');
    std::string_view line = block.substr(0, end);
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = Trim(line.substr(0, colon));
    if (name.empty()) continue;
    lines.push_back({name, Trim(line.substr(colon + 1))});
  }

  std::vector<std::string> out;
  out.reserve(lines.size() + 3);
  bool has_accept = false, has_content_type = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool replaced = false;
    for (size_t j = i + 1; j < lines.size() && !replaced; ++j) {
      replaced = SameName(lines[i].name, lines[j].name);
    }
    if (replaced) continue;
    const Line& line = lines[i];
    has_accept = has_accept || SameName(line.name, "Accept");
    has_content_type = has_content_type || SameName(line.name, "Content-Type");
    std::string text(line.name);
    if (line.value.empty()) {
      text += ';';
    } else {
      text += ": ";
      text += line.value;
    }
    out.push_back(std::move(text));
  }
  if (!has_accept) out.emplace_back("Accept:");
  out.emplace_back("Expect:");
  if (post && !has_content_type) out.emplace_back("Content-Type:");
  return out;
}

}  // namespace prisk::inet::curl_backend
