// Host memory as the host stand-in hands it out: every block the library asks for with
// NRS_MALLOC is tracked until it comes back with NRS_MFREE, so leaks, double frees and frees of
// addresses the host never gave out are counted instead of corrupting the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "host/abi.h"

namespace eplhost {

// The counts of blocks are those of the blocks the library asked for (NRS_MALLOC): what the
// stand-in allocates for itself (arguments, the data blocks of class variables) is its own
// business and never shows up as the library's leak, and neither does a block of the library's
// that the host took over (a result, an output variable's text, a returned object's data block).
struct AuditReport {
  int64_t liveBlocks = 0;  // blocks the library asked for and still holds: not released, not
                           // taken over by the host
  int64_t allocs = 0;
  int64_t frees = 0;  // of the library's blocks, by whoever released them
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
  // gives a distinct address. `forLibrary`: asked for by the library (the callback), else the
  // stand-in's own.
  void* Allocate(int64_t size, bool forLibrary = false);
  // Releases a live block. A block already released, or an address never handed out (null
  // included), is counted and otherwise left alone.
  void Free(void* block);

  // Makes the n-th NRS_MALLOC of the library from now on (1 the next one) fail as a host out of
  // memory would: the callback answers null. The stand-in's own blocks (arguments, variables)
  // are not counted. The switch then disarms itself; 0 disarms it at once.
  void FailAllocationNumber(int64_t n);

  // The host takes over a live block the library handed to it (nothing for any other address):
  // from now on it is the host's to release, and no longer counted as the library's.
  void TakeOver(const void* block);

  bool IsLive(const void* block) const;
  // The size the block was asked for; nothing when it is not a live block.
  std::optional<size_t> BlockSize(const void* block) const;
  AuditReport Report() const;
  // The live blocks the host holds (not in the report): its own and those it took over.
  int64_t OwnLiveBlocks() const;
  // Released addresses remembered for catching double frees: the most recent ones, at most
  // kRememberedReleases, so that a long session's record stays bounded.
  static constexpr size_t kRememberedReleases = 1 << 16;
  size_t RememberedReleases() const;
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
  struct Block {
    size_t size;
    bool forLibrary;  // asked for by the library
    bool takenOver;   // and then taken over by the host
  };
  // Addresses as numbers: a released address is remembered, never dereferenced.
  std::unordered_map<uintptr_t, Block> live_;
  // Released address -> the number of its release; the order of releases, oldest first, for
  // forgetting the oldest (an entry whose number no longer matches was taken again since).
  std::unordered_map<uintptr_t, uint64_t> released_;
  std::deque<std::pair<uintptr_t, uint64_t>> releaseOrder_;
  uint64_t releases_ = 0;
  int64_t ownLive_ = 0;    // live blocks of the stand-in's own
  int64_t takenLive_ = 0;  // live blocks of the library's that the host took over
  AuditReport counts_;
  int64_t failCountdown_ = 0;  // allocations left until the failing one; 0 when disarmed
  int64_t foreignThreadCalls_ = 0;
  int64_t otherMessages_ = 0;
};

}  // namespace eplhost
