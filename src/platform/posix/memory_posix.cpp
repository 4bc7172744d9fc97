// Large-page advice on Linux: madvise(MADV_HUGEPAGE) over the 2 MB-aligned interior of a block.
#include <sys/mman.h>

#include <cstdint>

#include "platform/memory.h"

namespace prisk::platform {

void AdviseLargeBlock(void* data, size_t size) {
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (start + size) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace prisk::platform
