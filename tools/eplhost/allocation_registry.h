// Host memory as the host stand-in hands it out: every block the library asks for with
// NRS_MALLOC is tracked until it comes back with NRS_MFREE, so leaks, double frees and frees of
// addresses the host never gave out are counted instead of corrupting the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "host/abi.h"

namespace eplhost {

struct AuditReport {
  int64_t liveBlocks = 0;
  int64_t allocs = 0;
  int64_t frees = 0;
  int64_t doubleFrees = 0;
  int64_t unknownFrees = 0;
  int64_t failedAllocs = 0;  // allocations refused by FailAllocationNumber
  int64_t BadFrees() const { return doubleFrees + unknownFrees; }
};

class AllocationRegistry {
 public:
  AllocationRegistry();
  ~AllocationRegistry();  // releases whatever is still live
  AllocationRegistry(const AllocationRegistry&) = delete;
  AllocationRegistry& operator=(const AllocationRegistry&) = delete;

  // A zero-filled block; null for a negative size or when memory runs out. A size of 0 still
  // gives a distinct address.
  void* Allocate(int64_t size);
  // Releases a live block. A block already released, or an address never handed out (null
  // included), is counted and otherwise left alone.
  void Free(void* block);

  // Makes the n-th NRS_MALLOC of the library from now on (1 the next one) fail as a host out of
  // memory would: the callback answers null. The stand-in's own blocks (arguments, variables)
  // are not counted. The switch then disarms itself; 0 disarms it at once.
  void FailAllocationNumber(int64_t n);

  bool IsLive(const void* block) const;
  // The size the block was asked for; nothing when it is not a live block.
  std::optional<size_t> BlockSize(const void* block) const;
  AuditReport Report() const;
  // Host calls made on a thread other than the one that created the registry (the library must
  // call the host only on the calling thread).
  int64_t ForeignThreadCalls() const;
  // Host callback messages other than allocation and release (the runtime-error message, say).
  int64_t OtherMessages() const;

  // The callback handed to the library with notify message 1. It serves the registry made
  // current with MakeCurrent on the calling thread (or, on a thread that made none current, the
  // one made current last); with none it answers 0 (no memory).
  static prisk::HostWord PRISK_STDCALL Callback(int32_t message, prisk::HostParam first,
                                                prisk::HostParam second);
  void MakeCurrent();

 private:
  void NoteThread();
  // True when the armed failure is due now (counting this allocation).
  bool TakeArmedFailure();

  mutable std::mutex mutex_;
  std::thread::id owner_;
  // Addresses as numbers: a released address is remembered, never dereferenced.
  std::unordered_map<uintptr_t, size_t> live_;
  std::unordered_set<uintptr_t> released_;
  AuditReport counts_;
  int64_t failCountdown_ = 0;  // allocations left until the failing one; 0 when disarmed
  int64_t foreignThreadCalls_ = 0;
  int64_t otherMessages_ = 0;
};

}  // namespace eplhost
