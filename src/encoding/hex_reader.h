// The hexadecimal reader of the URL and USC2 decoders: what StrToIntEx with STIF_SUPPORT_HEX
// does with "0x" followed by a few characters, the same on every build.
#pragma once

#include <cstdint>

namespace prisk {

// Value of an ASCII hexadecimal digit (either case), or -1. Only ASCII counts: Windows reads
// no other character as a digit behind "0x". (Wine's StrToIntExA/W also accept many bytes
// above 0x7F and thousands of other UTF-16 units, with meaningless values; that is a fault of
// its character classification, not something to reproduce.)
constexpr int HexDigitValue(uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  c |= 0x20;
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return -1;
}

// Reads the hexadecimal digits at the start of `chars[0..count)` up to the first character that
// is not one, as StrToIntExA/W read the characters behind "0x". With at least one digit, stores
// their value in `value` and returns true. When the first character is not a hexadecimal digit
// the call fails and `value` keeps what it held: that is what the Windows call does (it returns
// before it writes its output), so a malformed escape repeats the previously decoded value.
template <class Char>
inline bool ReadHexAfter0x(const Char* chars, int count, int32_t& value) {
  int first = count > 0 ? HexDigitValue(static_cast<uint32_t>(chars[0]) & 0xFFFFu) : -1;
  if (first < 0) return false;
  uint32_t v = static_cast<uint32_t>(first);
  for (int i = 1; i < count; ++i) {
    int d = HexDigitValue(static_cast<uint32_t>(chars[i]) & 0xFFFFu);
    if (d < 0) break;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace prisk
