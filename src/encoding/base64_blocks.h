// The wide Base64 paths: twelve bytes encoded, or sixteen alphabet characters decoded, at a time
// in vector registers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace prisk {

// Decodes sixteen-character blocks of `text` while every character of a block is in the
// alphabet (no "=", line break or other byte), each into twelve bytes at `out`, and returns
// how many characters it decoded (a multiple of 16). A block is only started while `limit`
// characters leave room for it; each block stores sixteen bytes, so `out` needs four spare bytes
// behind the last twelve. Returns 0 at once where the processor lacks SSSE3.
size_t DecodeBase64CleanBlocks(const uint8_t* text, size_t limit, uint8_t* out);

// Whether DecodeBase64CleanBlocks decodes anything on this processor.
bool Base64CleanBlocksAvailable();

// Encodes groups of twelve bytes while sixteen bytes of `data` can be read from the group's
// start, each into sixteen characters at `out`, and returns how many bytes it encoded (a
// multiple of 12; 0 where the processor lacks SSSE3).
size_t EncodeBase64Blocks(const uint8_t* data, size_t length, char* out);

}  // namespace prisk
