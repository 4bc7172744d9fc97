// The scalar pieces both text forms write: quoted strings by the string rule and the text of a
// null, boolean, integer, real or string value.
#pragma once

#include <string_view>

#include "json/text/json_text_buffer.h"
#include "json/value/json_value.h"

namespace prisk::json {

// The bytes between double quotes; quote, backslash and the bytes 01-1F escaped (\b \f \n \r \t,
// the others as \u00XX in upper case); every other byte, 7F and 80-FF included, unchanged.
void WriteQuotedString(TextBuffer& out, std::string_view bytes);

// A non-container value's text; containers are the callers' business (an empty one is written
// as [] or {}).
void WriteScalarText(TextBuffer& out, const JsonValue& value);

}  // namespace prisk::json
