// Byte counts as short texts with the unit B, KB, MB or GB.
#pragma once

#include <cstdint>
#include <string>

namespace prisk {

// "%d B" below 1024 (the low 32 bits, so negatives too), otherwise the quotient by the largest
// power of 1024 not above v with two decimals, an exact half rounding up: 1152 -> "1.13 KB".
std::string FormatSize(int64_t v);

}  // namespace prisk
