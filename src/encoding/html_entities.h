// HTML character references: every character written as a decimal reference, and decoding of
// decimal references and the named entities of the markup and Latin-1 sets back to ANSI.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace prisk {

// The UTF-16 unit a reference name stands for, 0 when it stands for none. A name beginning with
// "#" is a decimal number (leading white space and one sign allowed, digits up to the first
// non-digit, none giving 0) taken modulo 65536; any other name must match an entry of the
// named-entity table exactly, case included.
uint16_t LookupEntity(std::string_view name);

// Every UTF-16 unit of the ANSI text as "&#N;"; empty for an empty text.
std::string EncodeHtmlEntities(std::string_view ansi);

// Replaces each "&name;" by the ANSI form of its unit (nothing for an unknown name or unit 0).
// An "&" without a ";" before the next double quote, "&", apostrophe, "<" or ">" (or the end)
// stays as it is. The output is never decoded again.
std::string DecodeHtmlEntities(std::string_view ansi);

}  // namespace prisk
