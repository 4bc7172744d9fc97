// The host's allocation registry and the callback through which the library reaches it.
#include "allocation_registry.h"

#include <atomic>
#include <cstdlib>

namespace eplhost {
namespace {

// The registry a call made current on its own thread, so that hosts on two threads each serve
// their own calls; a thread that never made one current (a worker of the library, which must
// not call the host) reaches the registry made current last, which counts the call as foreign.
thread_local AllocationRegistry* t_current = nullptr;
std::atomic<AllocationRegistry*> g_current{nullptr};

AllocationRegistry* CurrentRegistry() {
  return t_current != nullptr ? t_current : g_current.load();
}

}  // namespace

AllocationRegistry::AllocationRegistry() : owner_(std::this_thread::get_id()) {}

AllocationRegistry::~AllocationRegistry() {
  AllocationRegistry* self = this;
  g_current.compare_exchange_strong(self, nullptr);
  if (t_current == this) t_current = nullptr;
  for (auto& [address, block] : live_) std::free(reinterpret_cast<void*>(address));
}

void AllocationRegistry::MakeCurrent() {
  t_current = this;
  g_current.store(this);
}

void AllocationRegistry::NoteThread() {
  if (std::this_thread::get_id() != owner_) ++foreignThreadCalls_;
}

void* AllocationRegistry::Allocate(int64_t size, bool forLibrary) {
  std::lock_guard lock(mutex_);
  NoteThread();
  if (size < 0 || static_cast<uint64_t>(size) > SIZE_MAX / 2) return nullptr;
  void* block = std::calloc(1, size == 0 ? 1 : static_cast<size_t>(size));
  if (block == nullptr) return nullptr;
  const auto address = reinterpret_cast<uintptr_t>(block);
  live_[address] = Block{static_cast<size_t>(size), forLibrary, false};
  // The address may have been released before: it is a fresh block now.
  released_.erase(address);
  if (forLibrary) {
    ++counts_.allocs;
  } else {
    ++ownLive_;
  }
  return block;
}

void AllocationRegistry::Free(void* block) {
  std::lock_guard lock(mutex_);
  NoteThread();
  const auto address = reinterpret_cast<uintptr_t>(block);
  auto it = live_.find(address);
  if (it == live_.end()) {
    if (released_.count(address) != 0) {
      ++counts_.doubleFrees;
    } else {
      ++counts_.unknownFrees;
    }
    return;
  }
  if (!it->second.forLibrary) {
    --ownLive_;
  } else {
    ++counts_.frees;
    if (it->second.takenOver) --takenLive_;
  }
  live_.erase(it);
  released_[address] = ++releases_;
  releaseOrder_.emplace_back(address, releases_);
  if (releaseOrder_.size() > kRememberedReleases) {
    const auto [oldest, number] = releaseOrder_.front();
    releaseOrder_.pop_front();
    auto entry = released_.find(oldest);
    if (entry != released_.end() && entry->second == number) released_.erase(entry);
  }
  std::free(block);
}

bool AllocationRegistry::TakeArmedFailure() {
  std::lock_guard lock(mutex_);
  if (failCountdown_ == 0 || --failCountdown_ != 0) return false;
  NoteThread();
  ++counts_.failedAllocs;
  return true;
}

void AllocationRegistry::FailAllocationNumber(int64_t n) {
  std::lock_guard lock(mutex_);
  failCountdown_ = n > 0 ? n : 0;
}

void AllocationRegistry::TakeOver(const void* block) {
  std::lock_guard lock(mutex_);
  auto it = live_.find(reinterpret_cast<uintptr_t>(block));
  if (it == live_.end() || !it->second.forLibrary || it->second.takenOver) return;
  it->second.takenOver = true;
  ++takenLive_;
}

bool AllocationRegistry::IsLive(const void* block) const {
  std::lock_guard lock(mutex_);
  return live_.count(reinterpret_cast<uintptr_t>(block)) != 0;
}

std::optional<size_t> AllocationRegistry::BlockSize(const void* block) const {
  std::lock_guard lock(mutex_);
  auto it = live_.find(reinterpret_cast<uintptr_t>(block));
  if (it == live_.end()) return std::nullopt;
  return it->second.size;
}

AuditReport AllocationRegistry::Report() const {
  std::lock_guard lock(mutex_);
  AuditReport report = counts_;
  report.liveBlocks = static_cast<int64_t>(live_.size()) - ownLive_ - takenLive_;
  return report;
}

int64_t AllocationRegistry::OwnLiveBlocks() const {
  std::lock_guard lock(mutex_);
  return ownLive_ + takenLive_;
}

size_t AllocationRegistry::RememberedReleases() const {
  std::lock_guard lock(mutex_);
  return released_.size();
}

int64_t AllocationRegistry::ForeignThreadCalls() const {
  std::lock_guard lock(mutex_);
  return foreignThreadCalls_;
}

int64_t AllocationRegistry::OtherMessages() const {
  std::lock_guard lock(mutex_);
  return otherMessages_;
}

prisk::HostWord PRISK_STDCALL AllocationRegistry::Callback(int32_t message, prisk::HostParam first,
                                                           prisk::HostParam /*second*/) {
  AllocationRegistry* registry = CurrentRegistry();
  if (registry == nullptr) return 0;
  switch (message) {
    case prisk::NRS_MALLOC:
      if (registry->TakeArmedFailure()) return 0;
      // The size travels as a 32-bit signed value, as the host's own callback reads it.
      return reinterpret_cast<prisk::HostWord>(
          registry->Allocate(static_cast<int32_t>(static_cast<uint32_t>(first)), true));
    case prisk::NRS_MFREE:
      registry->Free(reinterpret_cast<void*>(first));
      return 0;
    default: {
      std::lock_guard lock(registry->mutex_);
      registry->NoteThread();
      ++registry->otherMessages_;
      return 0;
    }
  }
}

}  // namespace eplhost
