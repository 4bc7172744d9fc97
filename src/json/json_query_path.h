// The steps of a slash-separated node path, as the path query reads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace prisk {

struct QueryStep {
  bool isIndex;
  uint32_t index;    // an index step: the element number
  std::string name;  // a name step: the member name, byte for byte
};

// Rewrites a slash path into the dotted form ("/" becomes ".") and splits it into steps:
// "." separates, "[digits" is an index step whose closing character is skipped whatever it is,
// "%" outside brackets is skipped, anything else starts a name that runs to the next "[" or ".".
std::vector<QueryStep> ParseQueryPath(std::string_view path);

}  // namespace prisk
