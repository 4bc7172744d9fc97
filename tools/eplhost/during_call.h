// Work that runs on the calling thread while a command called from that thread waits, as a
// window procedure runs while an HTTP command pumps its messages: on Windows a message posted to
// a window of this thread, on Linux a task posted to the library's queue for this thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "host.h"

namespace eplhost {

class DuringCall {
 public:
  // `delayMs` after construction the work is posted; it runs when a wait of the library
  // dispatches it on this thread. Throws std::runtime_error when it cannot be arranged.
  DuringCall(Host& host, uint32_t delayMs, std::function<void()> work);
  // Stops the timer; work that has not run by now never runs.
  ~DuringCall();
  DuringCall(const DuringCall&) = delete;
  DuringCall& operator=(const DuringCall&) = delete;

  bool Ran() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eplhost
