// Hexadecimal forms of byte strings, as the CLI and the JSON lines write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eplhost {

// Upper-case pairs, no separators.
std::string ToHex(std::string_view bytes);
// Accepts either case; no separators. Nothing for an odd length or a non-hex character.
std::optional<std::string> FromHex(std::string_view hex);

}  // namespace eplhost
