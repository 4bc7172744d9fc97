// The JSON type of requests and answers: objects keep the order in which their members were
// written, so answers read in the documented order ({"ok":..,"result":..,"outs":..}).
#pragma once

#include <nlohmann/json.hpp>

namespace eplhost {

using Json = nlohmann::ordered_json;

}  // namespace eplhost
