// The replaceable global allocation functions of the torture program, on malloc and free, with
// the failure counter of failing_new.h. Every form is replaced, so that new and delete always
// pair up (AddressSanitizer checks that, and the MinGW build links them statically into the
// program together with the library's objects).
#include "failing_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace prisk_torture {
namespace {

// The library runs on the test's thread and on its request workers: the counters are shared.
std::atomic<int> g_libraryDepth{0};
// Allocations counted since the last arming; those outside the library or in host code are left
// out.
std::atomic<int64_t> g_counted{0};
// The number of the allocation to fail. Counting starts at 1, so 0 fails none.
std::atomic<int64_t> g_failAt{0};
std::atomic<bool> g_fired{false};
// Per thread, so host code on one thread does not exempt library allocations on another.
thread_local int t_hostDepth = 0;

// True when this allocation is the armed one.
bool ShouldFail() {
  if (g_libraryDepth.load(std::memory_order_relaxed) == 0 || t_hostDepth != 0) return false;
  // fetch_add returns the old value, hence the + 1. Armed with 3, the third counted allocation
  // reads 2, gets number 3 and fails; the fourth gets 4 and goes through, so one arming fails one
  // allocation.
  const int64_t number = g_counted.fetch_add(1, std::memory_order_relaxed) + 1;
  if (number != g_failAt.load(std::memory_order_relaxed)) return false;
  g_fired.store(true);
  return true;
}

// Null stands for the armed failure and for real exhaustion alike, so callers handle both the same
// way.
void* Allocate(std::size_t size, std::size_t alignment) {
  if (ShouldFail()) return nullptr;
  // malloc(0) may return null, which AllocateOrThrow would take for a failure.
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  void* block = nullptr;
#ifdef _WIN32
  block = _aligned_malloc(size, alignment);
#else
  // posix_memalign reports failure by its return value, and block cannot be relied on then.
  if (posix_memalign(&block, alignment, size) != 0) block = nullptr;
#endif
  return block;
}

// The alignment must be the one given to Allocate: on Windows it decides which of two incompatible
// heap functions frees the block. Elsewhere free takes both kinds.
void Release(void* block, std::size_t alignment) noexcept {
#ifdef _WIN32
  if (alignment > alignof(std::max_align_t)) {
    _aligned_free(block);
    return;
  }
#endif
  (void)alignment;
  std::free(block);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  void* block = Allocate(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

// Restarts the count, so n is relative to this call. With 0 nothing fails but allocations are
// still counted, and CountedAllocations then gives the total for a run.
void ArmPrivateFailure(int64_t n) {
  g_fired.store(false);
  g_counted.store(0);
  g_failAt.store(n);
}
// Counts as one allocation even when it only resizes. On failure the old block stays valid and
// still belongs to the caller, as with realloc.
void* CountedRealloc(void* block, std::size_t size) {
  if (ShouldFail()) return nullptr;
  return std::realloc(block, size);
}
int64_t CountedAllocations() { return g_counted.load(); }
bool PrivateFailureFired() { return g_fired.load(); }
// A depth rather than a flag, so nested or concurrent entries stay counted until the last one
// leaves.
void EnterLibrary() { g_libraryDepth.fetch_add(1); }
void LeaveLibrary() { g_libraryDepth.fetch_sub(1); }
// Scopes may nest; each must end on the thread that began it, because the depth is thread-local.
HostCodeScope::HostCodeScope() { ++t_hostDepth; }
HostCodeScope::~HostCodeScope() { --t_hostDepth; }

}  // namespace prisk_torture

using prisk_torture::AllocateOrThrow;
using prisk_torture::Release;
constexpr std::size_t kPlain = alignof(std::max_align_t);

void* operator new(std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, kPlain); }
// The throwing path is reused and its bad_alloc turned into null, so an armed failure reaches this
// form as well.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return AllocateOrThrow(size, kPlain);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& tag) noexcept {
  return operator new(size, alignment, tag);
}

void operator delete(void* block) noexcept { Release(block, kPlain); }
void operator delete[](void* block) noexcept { Release(block, kPlain); }
// The size is not needed, since free finds it itself.
void operator delete(void* block, std::size_t) noexcept { Release(block, kPlain); }
void operator delete[](void* block, std::size_t) noexcept { Release(block, kPlain); }
// The language calls this form when a constructor throws after a nothrow new.
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block, kPlain); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block, kPlain); }
// Passes on the alignment used at allocation, so that Release picks the matching free function.
void operator delete(void* block, std::align_val_t alignment) noexcept {
  Release(block, static_cast<std::size_t>(alignment));
}
void operator delete[](void* block, std::align_val_t alignment) noexcept {
  Release(block, static_cast<std::size_t>(alignment));
}
void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept {
  Release(block, static_cast<std::size_t>(alignment));
}
void operator delete[](void* block, std::size_t, std::align_val_t alignment) noexcept {
  Release(block, static_cast<std::size_t>(alignment));
}
void operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  Release(block, static_cast<std::size_t>(alignment));
}
void operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  Release(block, static_cast<std::size_t>(alignment));
}
