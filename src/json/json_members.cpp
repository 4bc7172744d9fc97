// Member lookup and replacement on object values.
#include "json/json_members.h"

#include <utility>

namespace prisk::json {

// Both functions share one lookup, so setting and reading treat null values and absent names
// alike.
JsonValue* LookupMember(JsonValue& object, std::string_view name) {
  if (!object.IsNull() && !object.IsObject()) return nullptr;
  return &object.FindOrInsertNull(name);
}

void SetMember(JsonValue& object, std::string_view name, JsonValue&& member) {
  JsonValue* slot = LookupMember(object, name);
  // A null slot means another type; member is then not moved from.
  if (slot != nullptr) slot->AssignKeepingComments(std::move(member));
}

}  // namespace prisk::json
