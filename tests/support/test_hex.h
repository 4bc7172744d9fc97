// Hexadecimal forms of bytes, UTF-16 units and host answers, as the suites write their expected
// values.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace prisk_test {

std::string ToHex(std::string_view bytes);  // upper-case hex, no spaces
std::string FromHex(std::string_view hex);  // a test failure (and "") for malformed hex

// Each unit as four upper-case digits and a space: u"\u4E2DA" gives "4E2D 0041 ".
std::string UnitsHex(std::u16string_view units);

// The exact bytes of a call's result: the "hex" of a text or the "bytes_hex" of a byte set, or
// "null" for an empty result.
std::string ResultHex(const nlohmann::json& answer);

}  // namespace prisk_test
