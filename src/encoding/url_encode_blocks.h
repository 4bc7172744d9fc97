// The wide parts of the URL encoder: counting the bytes that stay, and escaping runs of bytes
// that all need escapes sixteen at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace prisk {

// Counts the ASCII letters and digits among the first `done` bytes, where `done` (stored) is the
// largest multiple of 16 the wide count covers (0 where the processor has no SSE2).
size_t CountAlnumBlocks(const uint8_t* bytes, size_t count, size_t& done);

// Escapes sixteen-byte blocks while every byte of a block needs an escape (all bytes with
// `force`, else all but ASCII letters and digits), writing 48 characters each to `out`, and
// returns how many bytes it escaped (a multiple of 16; 0 where the processor lacks SSSE3).
size_t EscapeBlocks(const uint8_t* bytes, size_t count, bool force, char* out);

// Whether EscapeBlocks escapes anything on this processor.
bool EscapeBlocksAvailable();

}  // namespace prisk
