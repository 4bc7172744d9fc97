// The element methods: append, remove, count, replace and read array elements.
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"
#include "json/value/json_convert.h"
#include "json/value/json_instance.h"

namespace prisk::commands {

using json::JsonInstance;
using json::JsonInstanceOf;
using json::JsonValue;

namespace {

// The element at index when the value is an array and 0 <= index < count; null otherwise.
JsonValue* ElementAt(JsonValue& value, int32_t index) {
  if (!value.IsArray() || index < 0 || static_cast<uint32_t>(index) >= value.Size()) return nullptr;
  return &value.At(static_cast<uint32_t>(index));
}

// The element an index argument names, or null (no object, not an array, out of range).
const JsonValue* IndexedElement(const HostValue* args) {
  JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return nullptr;
  return ElementAt(object->value, ReadInt(args[1]));
}

}  // namespace

// The only method that takes any number of arguments: every record after the object, up to the
// count, is appended in turn.
PRISK_DEFINE_METHOD(AddElement) {
  JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return;
  for (int32_t at = 1; at < argCount; ++at) {
    json::ArgMiss miss;
    std::optional<JsonValue> element = json::JsonValueFromArg(args[at], &miss);
    if (!element) {
      // A 澄砾JSON without an object ends the list; anything else that gives no value (an
      // empty byte set, a type the conversion does not take) is passed over.
      if (miss == json::ArgMiss::kAbsentObject) return;
      continue;
    }
    // Appending to an object, string, number or bool would damage it: they stay unchanged. A
    // null value becomes an array.
    if (!object->value.IsNull() && !object->value.IsArray()) return;
    // Into a null slot first, so the element arrives as an assignment: the content without the
    // source's own marks.
    object->value.AppendNull().AssignKeepingComments(std::move(*element));
  }
}

PRISK_DEFINE_METHOD(DeleteElement) {
  JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return;
  // Later elements move down by one; an index out of range, or a value that is no array,
  // changes nothing.
  const int32_t index = ReadInt(args[1]);
  if (ElementAt(object->value, index) == nullptr) return;
  object->value.EraseAt(static_cast<uint32_t>(index));
}

PRISK_DEFINE_METHOD(GetElementCount) {
  const JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return;
  // 0 for any type but an array.
  result->intValue = object->value.IsArray() ? static_cast<int32_t>(object->value.Size()) : 0;
}

PRISK_DEFINE_METHOD(SetElement) {
  JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return;
  JsonValue* element = ElementAt(object->value, ReadInt(args[1]));
  if (element == nullptr) return;
  // Converted (and so copied) before the element changes: the argument may be this object.
  std::optional<JsonValue> value = json::JsonValueFromArg(args[2]);
  if (value) element->AssignKeepingComments(std::move(*value));
}

PRISK_DEFINE_METHOD(GetElement) {
  // The new object is the result whatever follows: null-valued unless the element exists.
  JsonInstance* copy = json::NewResultInstance(result);
  const JsonValue* element = IndexedElement(args);
  if (copy == nullptr || element == nullptr) return;
  copy->value.AssignKeepingComments(*element);
}

PRISK_DEFINE_METHOD(GetStringElement) { json::PutTextResult(result, IndexedElement(args)); }

PRISK_DEFINE_METHOD(GetIntElement) { json::PutIntResult(result, IndexedElement(args)); }

PRISK_DEFINE_METHOD(GetDoubleElement) { json::PutDoubleResult(result, IndexedElement(args)); }

PRISK_DEFINE_METHOD(GetBoolElement) { json::PutBoolResult(result, IndexedElement(args)); }

}  // namespace prisk::commands
