// The wide Base64 decoder: runs of sixteen alphabet characters decoded in vector registers.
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

}  // namespace prisk
