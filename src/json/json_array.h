// Element operations of the class on an array value.
#pragma once

#include <cstdint>

#include "json/json_value.h"

namespace prisk::json {

// Appends to an array (a null value first becomes an empty array). Any other type is left
// unchanged and false is returned. The new element takes the content, without comment marks.
bool AppendElement(JsonValue& array, JsonValue&& element);

// Removes the element at index when the value is an array and 0 <= index < count; later
// elements move down by one. Anything else changes nothing.
void DeleteElement(JsonValue& array, int32_t index);

// Element count of an array, 0 for any other type.
int32_t ElementCount(const JsonValue& value);

// The element at index when the value is an array and 0 <= index < count; null otherwise.
const JsonValue* ElementAt(const JsonValue& value, int32_t index);
JsonValue* ElementAt(JsonValue& value, int32_t index);

}  // namespace prisk::json
