// Lowercasing of one code page 936 character, the same on every build (a generated table).
#pragma once

#include <cstdint>

namespace prisk {

// `ch` is a single byte (0x00-0xFF) or a double-byte character written as (lead << 8) | trail.
// Returns the lowercase form in the same encoding: A-Z become a-z, and a double-byte character
// whose lowercase form exists in code page 936 (full-width Latin letters, Greek, Cyrillic, Roman
// numerals and so on) becomes that character. Everything else comes back unchanged.
uint16_t Cp936ToLower(uint16_t ch);

}  // namespace prisk
