// The JSON reader: JSON text (bytes) into a JsonValue, with the formatted error text of a
// failure and the optional decoding of "\u" / "%u" escapes to ANSI before reading.
#pragma once

#include <string>
#include <string_view>

#include "json/value/json_value.h"

namespace prisk::json {

// Nesting of arrays and objects deeper than this fails the parse (a document can never
// overflow the stack).
inline constexpr int kMaxJsonDepth = 1000;

// Reads `text` (up to its first zero byte) into `target`, the whole Parse of the class:
// - with decodeUsc2, the text is first replaced by its USC2-decoded form converted to ANSI;
// - an array or object target is emptied first (keeping its type); other targets keep their
//   value until the reader stores something;
// - on failure `target` keeps what the reader had stored before it stopped, and `errorText`
//   receives the formatted error lines ("* Line %d, Column %d" ...); on success it is emptied.
// Comment marks found by the reader are added to the values (the target's own marks are kept).
// Returns true when the text was read without error. May throw std::bad_alloc.
bool ParseJsonText(std::string_view text, bool decodeUsc2, JsonValue& target,
                   std::string& errorText);

}  // namespace prisk::json
