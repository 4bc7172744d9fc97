// ShowJsonViewer: what the viewer window shows of a JSON value (caption and text), handed to
// the platform's viewer window.
#pragma once

#include <string>

#include "json/value/json_value.h"

namespace prisk::json {

// "JSON查看 - " and the member name of the value's type in 澄砾JSON类型 (ANSI).
std::string JsonViewerCaption(JsonType type);

// Takes the caption and the indented text of `value`, then shows them and returns when the
// window is closed. `value` is not touched once the window is up: handlers that run while it is
// open may change or release the object it belongs to.
void ShowJsonViewer(const JsonValue& value);

}  // namespace prisk::json
