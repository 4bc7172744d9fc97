// Resolving a node path against a value.
#include "json/json_query.h"

#include "json/json_query_path.h"

namespace prisk::json {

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
