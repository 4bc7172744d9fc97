// Element operations on array values.
#include "json/json_array.h"

#include <utility>

namespace prisk::json {

bool AppendElement(JsonValue& array, JsonValue&& element) {
  if (!array.IsNull() && !array.IsArray()) return false;
  // Into a null slot first, so the element arrives as an assignment: the content without the
  // source's own marks.
  array.AppendNull().AssignKeepingComments(std::move(element));
  return true;
}

void DeleteElement(JsonValue& array, int32_t index) {
  if (ElementAt(array, index) == nullptr) return;
  array.EraseAt(static_cast<uint32_t>(index));
}

int32_t ElementCount(const JsonValue& value) {
  return value.IsArray() ? static_cast<int32_t>(value.Size()) : 0;
}

const JsonValue* ElementAt(const JsonValue& value, int32_t index) {
  if (!value.IsArray() || index < 0 || static_cast<uint32_t>(index) >= value.Size()) return nullptr;
  return &value.At(static_cast<uint32_t>(index));
}

JsonValue* ElementAt(JsonValue& value, int32_t index) {
  return const_cast<JsonValue*>(ElementAt(std::as_const(value), index));
}

}  // namespace prisk::json
