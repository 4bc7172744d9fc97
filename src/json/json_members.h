// Member operations of the class on an object value.
#pragma once

#include <string_view>

#include "json/json_value.h"

namespace prisk::json {

// The member lookup of the property getters: a null value first becomes an empty object, and
// an absent name is added holding null, so reading a name leaves it in the object. Values of
// any other type are left unchanged and give null.
JsonValue* LookupMember(JsonValue& object, std::string_view name);

// Sets the member (added when absent, replaced when present; a null value first becomes an
// empty object). Any other type is left unchanged.
void SetMember(JsonValue& object, std::string_view name, JsonValue&& member);

}  // namespace prisk::json
