// A bounded busy wait for the hand-overs between a calling thread and its worker: on this kind
// of machine a thread put to sleep takes tens of microseconds to run again once woken, about as
// long as a whole request to a local server, so a thread expecting the other's answer shortly
// watches for it a little while before it sleeps.
#pragma once

// <chrono> itself holds a u8 literal that -fexec-charset=GBK cannot take; the clocks come with
// <condition_variable>.
#include <condition_variable>
#include <thread>

namespace prisk::platform::posix {

// Calls `ready` until it returns true or `until` has passed; true when it did. The clock is read
// every few rounds only, as reading it costs more than a round. Between those it gives way to
// any thread waiting for this processor: the scheduler likes to put a thread just woken (the
// worker handed a task, the server handed a request) on the processor of the thread that woke
// it, expecting that one to sleep, and a watch that kept the processor would hold up the very
// answer it watches for.
template <typename Ready>
bool SpinUntil(std::chrono::steady_clock::time_point until, Ready ready) {
  for (;;) {
    for (int round = 0; round < 64; ++round) {
      if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    if (std::chrono::steady_clock::now() >= until) return ready();
    std::this_thread::yield();
  }
}

}  // namespace prisk::platform::posix
