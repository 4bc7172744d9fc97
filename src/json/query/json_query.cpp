// The path query: splitting a node path into name and index steps, and resolving it against a
// value.
#include "json/query/json_query.h"

#include <cstdint>
#include <string>
#include <vector>

namespace prisk::json {

namespace {

struct QueryStep {
  bool isIndex;
  uint32_t index;    // an index step: the element number
  std::string name;  // a name step: the member name, byte for byte
};

// Rewrites a slash path into the dotted form ("/" becomes ".") and splits it into steps:
// "." separates, "[digits" is an index step whose closing character is skipped whatever it is,
// "%" outside brackets is skipped, anything else starts a name that runs to the next "[" or ".".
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

}  // namespace

const JsonValue* ResolveQueryPath(const JsonValue& root, std::string_view path) {
  const JsonValue* node = &root;
  for (const QueryStep& step : ParseQueryPath(path)) {
    if (step.isIndex) {
      if (!node->IsArray() || step.index >= node->Size()) return nullptr;
      node = &node->At(step.index);
    } else {
      node = node->Find(step.name);  // null for a missing member and for every non-object
      if (node == nullptr) return nullptr;
    }
  }
  return node;
}

}  // namespace prisk::json
