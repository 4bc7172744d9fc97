// The wide step of code page 936 to UTF-8: sixteen bytes at a time, a character a lookup,
// with no branch that depends on where in the block ASCII falls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace prisk::cp936 {

// Converts the code page 936 text at `s` (`length` bytes, starting at a character) into `out`
// from `written` on, through `utf8Code`: the UTF-8 of every character indexed by its two bytes
// as they lie in memory (first byte low), the bytes in memory order in the low 24 bits and their
// number on top. An entry whose first byte is not a lead byte holds that byte alone; one with a
// lead byte and a zero second byte holds "?".
//
// Takes pairs (a lead byte 81-FE and any byte but zero), ASCII, and the lone bytes 80, FF and a
// lead byte before a zero byte. Stops, always at a character's start, before a zero byte, where
// fewer than 32 bytes are left, or where fewer than kCp936ToUtf8BlockRoom bytes of room are left
// before `room`. Stores up to 16 bytes at a time past what it has written, never past `room`.
// Returns the input bytes converted and adds the bytes written to `written`; 0 where the
// processor has no SSE2.
size_t Cp936ToUtf8Blocks(const unsigned char* s, size_t length, const uint32_t* utf8Code, char* out,
                         int64_t room, int64_t& written);

// Room the step needs past its output to take another block.
inline constexpr int64_t kCp936ToUtf8BlockRoom = 48;

}  // namespace prisk::cp936
