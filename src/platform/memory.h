// Hints to the platform about memory the library is about to fill.
#pragma once

#include <cstddef>

namespace prisk::platform {

// A block of many megabytes about to be filled front to back: where the platform has large
// pages on request (Linux's transparent huge pages in "madvise" mode), asks for them, so that
// filling it costs a few hundred page faults instead of one per 4 KB. No effect elsewhere.
void AdviseLargeBlock(void* data, size_t size);

// The size from which AdviseLargeBlock is worth a system call.
inline constexpr size_t kLargeBlockSize = size_t{8} << 20;

}  // namespace prisk::platform
