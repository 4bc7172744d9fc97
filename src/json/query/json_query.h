// The path query: finding a node by a slash-separated path, read-only.
#pragma once

#include <string_view>

#include "json/value/json_value.h"

namespace prisk::json {

// The node the path leads to from root, or null when it leads nowhere. Name steps apply to
// objects, index steps to arrays; any other combination, a missing member or an index not below
// the count ends in null. Nothing is added or changed.
const JsonValue* ResolveQueryPath(const JsonValue& root, std::string_view path);

}  // namespace prisk::json
