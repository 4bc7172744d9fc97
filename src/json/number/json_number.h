// Numbers in JSON text: the real rule and integers for the writers, the "%lf" rule and the
// integer-token rule for the reader. Same bytes on every build, whatever the C library does.
#pragma once

#include <cstdint>
#include <string>

namespace prisk::json {

// Appends a double by the real rule: "%#.16g" (16 significant digits, correctly rounded, always
// a decimal point, exponent form below 1e-4 or from 1e16, exponent with sign and three digits),
// then trailing zeros cut so that one zero stays after the last non-zero digit when only digits
// stand between it and the decimal point; a text ending in the point (16 integer digits, 1e15
// among them) gets a "0" after it, so that every text is a JSON number. Infinities and NaNs
// are written as the Windows C library writes them ("1.#INF00000000000", "-1.#INF00000000000",
// "1.#QNAN0000000000", "-1.#IND00000000000").
void AppendJsonReal(std::string& out, double value);

// The same through the C++ library's correctly rounded formatter only: the reference the fast
// path of AppendJsonReal must equal (used by tests).
void AppendJsonRealReference(std::string& out, double value);

void AppendJsonInt(std::string& out, int32_t value);
void AppendJsonUInt(std::string& out, uint32_t value);

// Reads a number token as "%lf" scanning does: the longest leading part of the form
// [-+]digits[.digits][(e|E)[-+]digits] with at least one mantissa digit, correctly rounded
// (out of range: an infinity or a zero of the token's sign). False when no such part exists.
bool ScanJsonReal(const char* begin, const char* end, double& out);

}  // namespace prisk::json
