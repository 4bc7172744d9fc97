// The scalar rules of the typed getters: reading numbers out of strings, reals as integers,
// reals as "%lf" text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace prisk::json {

// The leading decimal integer of a text, as the C library's atoi reads it: optional white
// space, an optional sign, digits up to the first other character; no digits give 0 and a
// value beyond the 32-bit range gives the nearest limit.
int32_t LeadingInt32(std::string_view text);

// The leading decimal number of a text, as atof reads it: optional white space, an optional
// sign, digits with an optional decimal point and an optional exponent; none gives 0.0.
double LeadingDouble(std::string_view text);

// The low 32 bits of a real truncated toward zero to a 64-bit integer. Reals outside the 64-bit
// range (and NaN) give 0, as the x86 conversion's "integer indefinite" value does.
int32_t RealLow32(double value);

// A real in fixed notation with six decimals, as "%lf" prints it (exact digits; infinities
// and NaNs in the Windows C library's forms such as "1.#INF00").
std::string FormatFixed6(double value);

}  // namespace prisk::json
