// The two text forms of a JSON value: compact (ToString, the text getters of containers) and
// indented (ToFormatString, the viewer). Reals follow the real rule of json_number.h.
#pragma once

#include <string>

#include "json/text/json_text_buffer.h"
#include "json/value/json_value.h"

namespace prisk::json {

// The compact form, ending with one LF, appended to `out`. Iterative: any depth.
void WriteCompactText(TextBuffer& out, const JsonValue& value);
std::string CompactText(const JsonValue& value);

// The indented form: CR LF line breaks, three-space indentation, arrays of short scalars on
// one line, comment marks written as empty comments; ends with CR LF. Written into an empty
// `out`. Iterative: any depth.
void WriteStyledText(TextBuffer& out, const JsonValue& value);
std::string StyledText(const JsonValue& value);

}  // namespace prisk::json
