// The wide parts of the URL encoder: counting the bytes that stay, escaping runs of bytes that
// all need escapes, and encoding blocks that mix kept bytes and escapes, sixteen at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace prisk {

// Counts the ASCII letters and digits among the first `done` bytes, where `done` (stored) is the
// largest multiple of 16 the wide count covers (0 where the processor has no SSE2).
size_t CountAlnumBlocks(const uint8_t* bytes, size_t count, size_t& done);

// The length of a text up to its zero byte (stored in `length`) and the number of ASCII letters
// and digits before it, in one pass; false where the processor has no wide path for it.
bool KeptBeforeZero(const char* text, size_t& length, size_t& kept);

// Escapes sixteen-byte blocks while every byte of a block needs an escape (all bytes with
// `force`, else all but ASCII letters and digits), writing 48 characters each to `out`, and
// returns how many bytes it escaped (a multiple of 16; 0 where the processor lacks SSSE3).
size_t EscapeBlocks(const uint8_t* bytes, size_t count, bool force, char* out);

// Encodes sixteen-byte blocks of any mix of kept bytes (ASCII letters and digits) and escapes
// while 48 bytes remain, adding the characters written to `written`, and returns how many bytes
// it encoded (a multiple of 16; 0 where the processor lacks SSSE3). The output must have room
// for the whole encoding of the `count` bytes: a block's stores may run up to 16 characters past
// its own, into room the bytes after it fill.
size_t EncodeBlocks(const uint8_t* bytes, size_t count, char* out, size_t& written);

// EncodeBlocks on one vector path (AVX2, or SSSE3 without it), for tests that hold each path to
// the plain rule; 0 where the processor lacks it.
size_t EncodeBlocksOn(bool avx2, const uint8_t* bytes, size_t count, char* out, size_t& written);

// Whether EscapeBlocks and EncodeBlocks encode anything on this processor.
bool EscapeBlocksAvailable();

}  // namespace prisk
