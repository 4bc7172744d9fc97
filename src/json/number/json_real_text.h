// The real rule of the text forms written into a caller's buffer: the 16 correctly rounded
// digits come from one multiplication by a 128-bit power of ten, and from the C++ library's
// formatter in the rare cases that product cannot decide the rounding.
#pragma once

#include <cstddef>

namespace prisk::json {

// The room the writer needs at `out`: the text is at most 23 bytes ("-1.234567890123456e-308"),
// but the digits are moved in fixed-size copies that may write up to 34 bytes.
constexpr size_t kRealTextRoom = 40;

// Writes `value` by the real rule (see AppendJsonReal in json_number.h) at `out`, which has
// kRealTextRoom bytes of room; returns the end of the text.
char* WriteJsonReal(char* out, double value);

// The same with every digit from the C++ library's correctly rounded formatter: the reference
// the fast digits must equal (tests and the fuzz target compare the two).
char* WriteJsonRealReference(char* out, double value);

}  // namespace prisk::json
