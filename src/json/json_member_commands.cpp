// The member methods: set, list and read the members (properties) of an object value.
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/host_calls.h"
#include "json/json_convert.h"
#include "json/json_members.h"
#include "json/json_instance.h"

namespace prisk::commands {

using json::JsonInstance;
using json::JsonInstanceOf;
using json::JsonValue;

namespace {

// The member the name argument names, after the lookup that adds it (holding null) when it is
// absent; null without an object or on a value that is neither null nor an object.
JsonValue* NamedMember(const HostValue* args) {
  JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return nullptr;
  return json::LookupMember(object->value, ReadText(args[1]));
}

}  // namespace

PRISK_COMMAND(SetProperty) {
  (void)result;
  (void)argCount;
  json::RunJsonMethod([&] {
    JsonInstance* object = JsonInstanceOf(args[0]);
    if (object == nullptr) return;
    // Converted (and so copied) before the member changes: the argument may be this object.
    std::optional<JsonValue> member = json::JsonValueFromArg(args[2]);
    if (member) json::SetMember(object->value, ReadText(args[1]), std::move(*member));
  });
}

PRISK_COMMAND(GetPropertyNames) {
  (void)argCount;
  std::vector<std::string> names;
  json::RunJsonMethod([&] {
    const JsonInstance* object = JsonInstanceOf(args[0]);
    if (object == nullptr) return;
    std::vector<std::string> collected;
    collected.reserve(object->value.MemberCount());
    for (const json::JsonMember& member : object->value.Members())
      collected.emplace_back(member.Name());
    names = std::move(collected);
  });
  // Host memory is taken only once nothing can fail any more, so a failure leaks no text: it
  // gives the empty array.
  HostArray* array = MakeHostArray(static_cast<int32_t>(names.size()));
  if (array == nullptr) array = MakeHostArray(0);
  if (array == nullptr) return;
  for (int32_t at = 0; at < array->count; ++at)
    array->elements[at] = reinterpret_cast<uintptr_t>(MakeHostText(std::string_view(names[at])));
  result->array = array;
}

PRISK_COMMAND(GetProperty) {
  (void)argCount;
  json::RunJsonMethod([&] {
    // The new object is the result whatever follows; the lookup then adds an absent name.
    JsonInstance* copy = json::NewResultInstance(result);
    const JsonValue* member = NamedMember(args);
    if (copy == nullptr || member == nullptr) return;
    copy->value.AssignKeepingComments(*member);
  });
}

PRISK_COMMAND(GetStringProperty) {
  (void)argCount;
  json::RunJsonMethod([&] { json::PutTextResult(result, NamedMember(args)); });
}

PRISK_COMMAND(GetIntProperty) {
  (void)argCount;
  json::RunJsonMethod([&] { json::PutIntResult(result, NamedMember(args)); });
}

PRISK_COMMAND(GettDoubleProperty) {
  (void)argCount;
  json::RunJsonMethod([&] { json::PutDoubleResult(result, NamedMember(args)); });
}

PRISK_COMMAND(GetBoolProperty) {
  (void)argCount;
  json::RunJsonMethod([&] { json::PutBoolResult(result, NamedMember(args)); });
}

}  // namespace prisk::commands
