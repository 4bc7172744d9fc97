// The type methods, assignment from an EPL value and the four getters of the whole value.
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"
#include "json/value/json_convert.h"
#include "json/value/json_instance.h"

namespace prisk::commands {

using json::JsonInstance;
using json::JsonInstanceOf;
using json::JsonType;

namespace {

// The value of the object in record 0, or null without an object.
const json::JsonValue* WholeValue(const HostValue* args) {
  const JsonInstance* object = JsonInstanceOf(args[0]);
  return object != nullptr ? &object->value : nullptr;
}

}  // namespace

PRISK_DEFINE_METHOD(SetType) {
  JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return;
  const int32_t code = ReadInt(args[1]);
  object->value.ResetToType(code >= 0 && code <= 7 ? static_cast<JsonType>(code) : JsonType::Null);
}

PRISK_DEFINE_METHOD(GetType) {
  const JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return;
  result->intValue = static_cast<int32_t>(object->value.Type());
}

PRISK_DEFINE_METHOD(SetValue) {
  JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return;
  // The conversion copies first, so assigning the object to itself is safe.
  std::optional<json::JsonValue> value = json::JsonValueFromArg(args[1]);
  if (value) object->value.AssignKeepingComments(std::move(*value));
}

PRISK_DEFINE_METHOD(GetStringValue) { json::PutTextResult(result, WholeValue(args)); }

PRISK_DEFINE_METHOD(GetIntValue) { json::PutIntResult(result, WholeValue(args)); }

PRISK_DEFINE_METHOD(GetDoubleValue) { json::PutDoubleResult(result, WholeValue(args)); }

PRISK_DEFINE_METHOD(GetBoolValue) { json::PutBoolResult(result, WholeValue(args)); }

}  // namespace prisk::commands
