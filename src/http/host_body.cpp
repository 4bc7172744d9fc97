// HostBody: the block's allocation on the waiting thread and the gate its writes pass.
#include "http/host_body.h"

#include <functional>

#include "host/host_calls.h"
#include "platform/worker.h"

namespace prisk::http {

bool HostBody::Allocate(int32_t length) {
  if (length <= 0 || length > INT32_MAX - kHostBytesHeader || block_ != nullptr) return false;
  // Stored by the waiting thread itself: should the wait give up right after the call, the
  // block is already where that thread takes it back from.
  const std::function<void()> call = [this, length] {
    block_ = static_cast<HostBytes*>(HostAlloc(length + kHostBytesHeader));
    capacity_ = block_ == nullptr ? 0 : length;
  };
  return platform::CallOnWaitingThread(call) && block_ != nullptr;
}

bool HostBody::Enter() {
  int open = kOpen;
  return state_.compare_exchange_strong(open, kWriting, std::memory_order_acquire);
}

void HostBody::Leave() { state_.store(kOpen, std::memory_order_release); }

void HostBody::Revoke() {
  // A write under way is one short copy (a piece of a read), so the wait for it is brief.
  for (;;) {
    int open = kOpen;
    if (state_.compare_exchange_weak(open, kRevoked, std::memory_order_acq_rel) ||
        open == kRevoked) {
      return;
    }
  }
}

HostBytes* HostBody::Take() {
  HostBytes* block = block_;
  block_ = nullptr;
  capacity_ = 0;
  return block;
}

HostBytes* FinishHostBody(HostBytes* block, int32_t capacity, int32_t length) {
  if (block == nullptr) return nullptr;
  if (length <= 0) {
    HostFree(block);
    return nullptr;
  }
  // A Content-Length that overstated the body leaves the tail unused: kept while it is small, as
  // copying the body would cost more than the room.
  const bool keep = capacity - length <= capacity / 8;
  return AdoptHostBytes(block, length, keep);
}

}  // namespace prisk::http
