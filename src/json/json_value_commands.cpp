// The type methods, assignment from an EPL value and the four getters of the whole value.
#include "host/commands.h"
#include "host/host_calls.h"
#include "json/json_convert.h"
#include "json/json_instance.h"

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

PRISK_COMMAND(SetType) {
  (void)result;
  (void)argCount;
  json::RunJsonMethod([&] {
    JsonInstance* object = JsonInstanceOf(args[0]);
    if (object == nullptr) return;
    const int32_t code = ReadInt(args[1]);
    object->value.ResetToType(code >= 0 && code <= 7 ? static_cast<JsonType>(code)
                                                     : JsonType::Null);
  });
}

PRISK_COMMAND(GetType) {
  (void)argCount;
  json::RunJsonMethod([&] {
    const JsonInstance* object = JsonInstanceOf(args[0]);
    if (object == nullptr) return;
    result->intValue = static_cast<int32_t>(object->value.Type());
  });
}

PRISK_COMMAND(SetValue) {
  (void)result;
  (void)argCount;
  json::RunJsonMethod([&] {
    JsonInstance* object = JsonInstanceOf(args[0]);
    if (object == nullptr) return;
    // The conversion copies first, so assigning the object to itself is safe.
    std::optional<json::JsonValue> value = json::JsonValueFromArg(args[1]);
    if (value) object->value.AssignKeepingComments(std::move(*value));
  });
}

PRISK_COMMAND(GetStringValue) {
  (void)argCount;
  json::RunJsonMethod([&] { json::PutTextResult(result, WholeValue(args)); });
}

PRISK_COMMAND(GetIntValue) {
  (void)argCount;
  json::RunJsonMethod([&] { json::PutIntResult(result, WholeValue(args)); });
}

PRISK_COMMAND(GetDoubleValue) {
  (void)argCount;
  json::RunJsonMethod([&] { json::PutDoubleResult(result, WholeValue(args)); });
}

PRISK_COMMAND(GetBoolValue) {
  (void)argCount;
  json::RunJsonMethod([&] { json::PutBoolResult(result, WholeValue(args)); });
}

}  // namespace prisk::commands
