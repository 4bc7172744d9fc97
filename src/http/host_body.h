// HostBody: a response body the worker reads straight into a host block, which the calling
// thread allocates at the worker's request (the host is only ever called there) and takes back,
// finished or not, when the wait ends.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/abi.h"
#include "platform/inet.h"

namespace prisk::http {

// Shared by the calling thread and its worker. The block's writes pass the gate; once the
// calling thread has revoked it, the worker never touches the block again, so a wait that gives
// up can hand the block back to the host at once.
class HostBody final : public inet::WriteGate {
 public:
  // Worker: asks the waiting thread for a block with room for `length` body bytes. False when
  // none came (the host had no memory, or the wait is over).
  bool Allocate(int32_t length);
  uint8_t* data() const { return block_ == nullptr ? nullptr : block_->data; }
  int32_t capacity() const { return capacity_; }
  bool Enter() override;
  void Leave() override;

  // Calling thread, after the wait: no write reaches the block once this returns.
  void Revoke();
  // Calling thread: the block, now the caller's to finish or free; null when none was made.
  HostBytes* Take();

 private:
  enum State : int { kOpen, kWriting, kRevoked };
  std::atomic<int> state_{kOpen};
  HostBytes* block_ = nullptr;  // written on the waiting thread while the worker waits for it
  int32_t capacity_ = 0;
};

// The result from a block the worker filled with `length` bytes: the block itself when little
// of it is left over, else a block of the body's own size (none for an empty body).
HostBytes* FinishHostBody(HostBytes* block, int32_t capacity, int32_t length);

}  // namespace prisk::http
