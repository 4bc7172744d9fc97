// Splitting a node path into name and index steps.
#include "json/json_query_path.h"

namespace prisk {

std::vector<QueryStep> ParseQueryPath(std::string_view path) {
  // Slashes and dots are the same separator, and separators only split, so the rewriting to
  // the dotted form (including the leading dot) needs no copy: a "/" is simply read as ".".
  std::vector<QueryStep> steps;
  const size_t end = path.size();
  size_t at = 0;
  auto isSeparator = [](char c) { return c == '.' || c == '/'; };
  while (at < end) {
    const char c = path[at];
    if (c == '[') {
      ++at;
      if (at < end && path[at] == '%') {
        // The placeholder of a substituted argument; this command supplies none, so the step
        // is dropped together with its closing character.
        at += 2;
        continue;
      }
      uint32_t index = 0;
      while (at < end && path[at] >= '0' && path[at] <= '9') {
        index = index * 10u + static_cast<uint32_t>(path[at] - '0');
        ++at;
      }
      steps.push_back({true, index, {}});
      ++at;  // the closing bracket, or whatever stands in its place
    } else if (isSeparator(c) || c == '%') {
      ++at;
    } else {
      const size_t begin = at;
      while (at < end && path[at] != '[' && !isSeparator(path[at])) ++at;
      steps.push_back({false, 0, std::string(path.substr(begin, at - begin))});
    }
  }
  return steps;
}

}  // namespace prisk
