// The member methods: set, list and read the members (properties) of an object value.
#include <string>
#include <vector>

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

// The member lookup of the property methods: a null value first becomes an empty object, and
// an absent name is added holding null, so reading a name leaves it in the object. Values of
// any other type are left unchanged and give null.
JsonValue* LookupMember(JsonValue& object, std::string_view name) {
  if (!object.IsNull() && !object.IsObject()) return nullptr;
  return &object.FindOrInsertNull(name);
}

// The member the name argument names, after the lookup that adds it (holding null) when it is
// absent; null without an object or on a value that is neither null nor an object.
JsonValue* NamedMember(const HostValue* args) {
  JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return nullptr;
  return LookupMember(object->value, ReadText(args[1]));
}

// The member names of the object in `self`; none without an object, and none when collecting
// them fails.
std::vector<std::string> MemberNames(const HostValue& self) noexcept {
  try {
    const JsonInstance* object = JsonInstanceOf(self);
    if (object == nullptr) return {};
    std::vector<std::string> names;
    names.reserve(object->value.MemberCount());
    for (const json::JsonMember& member : object->value.Members())
      names.emplace_back(member.Name());
    return names;
  } catch (...) {
    return {};
  }
}

}  // namespace

PRISK_DEFINE_METHOD(SetProperty) {
  JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return;
  // Converted (and so copied) before the member changes: the argument may be this object.
  std::optional<JsonValue> member = json::JsonValueFromArg(args[2]);
  if (!member) return;
  // Added when absent, replaced when present.
  JsonValue* slot = LookupMember(object->value, ReadText(args[1]));
  if (slot != nullptr) slot->AssignKeepingComments(std::move(*member));
}

// Host memory is taken only once the names are collected, so a failure leaks no text: it gives
// the empty array.
PRISK_DEFINE_METHOD(GetPropertyNames) {
  const std::vector<std::string> names = MemberNames(args[0]);
  HostArray* array = MakeHostArray(static_cast<int32_t>(names.size()));
  // A name the host has no memory for makes the answer the empty array: a list with a hole in
  // it would read as a member named "".
  for (int32_t at = 0; array != nullptr && at < array->count; ++at) {
    HostText text = MakeHostText(std::string_view(names[at]));
    if (text == nullptr && !names[at].empty()) {
      for (int32_t done = 0; done < at; ++done) {
        if (array->elements[done] != 0) HostFree(reinterpret_cast<void*>(array->elements[done]));
      }
      HostFree(array);
      array = nullptr;
      break;
    }
    array->elements[at] = reinterpret_cast<uintptr_t>(text);
  }
  if (array == nullptr) array = MakeHostArray(0);
  if (array == nullptr) return;
  result->array = array;
}

PRISK_DEFINE_METHOD(GetProperty) {
  // The new object is the result whatever follows; the lookup then adds an absent name.
  JsonInstance* copy = json::NewResultInstance(result);
  const JsonValue* member = NamedMember(args);
  if (copy == nullptr || member == nullptr) return;
  copy->value.AssignKeepingComments(*member);
}

PRISK_DEFINE_METHOD(GetStringProperty) { json::PutTextResult(result, NamedMember(args)); }

PRISK_DEFINE_METHOD(GetIntProperty) { json::PutIntResult(result, NamedMember(args)); }

PRISK_DEFINE_METHOD(GettDoubleProperty) { json::PutDoubleResult(result, NamedMember(args)); }

PRISK_DEFINE_METHOD(GetBoolProperty) { json::PutBoolResult(result, NamedMember(args)); }

}  // namespace prisk::commands
