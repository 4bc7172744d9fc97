// Idle worker threads kept for a while for the next task.
#include "platform/posix/worker_threads.h"

#include "platform/posix/worker_spin.h"

// <chrono> itself holds a u8 literal that -fexec-charset=GBK cannot take; the clocks and
// durations come with <condition_variable>.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace prisk::platform::posix {
namespace {

// How long an idle thread waits for another task, and how many may wait at once.
constexpr auto kIdleLifetime = std::chrono::seconds(5);
constexpr size_t kMaxIdleThreads = 4;
// How long a thread that has just finished a task watches for the next before it sleeps: a
// program making requests in a row hands over the next one within a few microseconds, and a
// sleeping thread would take longer to wake than the watch costs.
constexpr auto kIdleSpin = std::chrono::microseconds(50);

class WorkerThreads {
 public:
  bool Start(std::function<void()> task) {
    bool handed = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Each queued task has an idle thread of its own waiting to take it.
      if (idle_ > queued_.size()) {
        queued_.push_back(std::move(task));
        queuedCount_.fetch_add(1, std::memory_order_release);
        handed = true;
      }
    }
    if (handed) {
      // Outside the lock, so that the woken thread does not at once wait for it.
      wake_.notify_one();
      return true;
    }
    try {
      std::thread([this, first = std::move(task)]() mutable { Serve(std::move(first)); }).detach();
    } catch (...) {
      return false;
    }
    return true;
  }

 private:
  void Serve(std::function<void()> task) {
    for (;;) {
      try {
        task();
      } catch (...) {
      }
      task = nullptr;
      std::unique_lock<std::mutex> lock(mutex_);
      if (idle_ >= kMaxIdleThreads) return;
      ++idle_;
      if (queued_.empty()) {
        lock.unlock();
        SpinUntil(std::chrono::steady_clock::now() + kIdleSpin,
                  [this] { return queuedCount_.load(std::memory_order_acquire) != 0; });
        lock.lock();
      }
      wake_.wait_for(lock, kIdleLifetime, [this] { return !queued_.empty(); });
      --idle_;
      if (queued_.empty()) return;
      task = std::move(queued_.front());
      queued_.pop_front();
      queuedCount_.fetch_sub(1, std::memory_order_relaxed);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  size_t idle_ = 0;
  std::deque<std::function<void()>> queued_;
  // queued_.size(), readable without the lock by a thread watching for work.
  std::atomic<size_t> queuedCount_{0};
};

// Never destroyed: its threads may still wait when the process exits.
WorkerThreads& Threads() {
  static WorkerThreads* threads = new WorkerThreads;
  return *threads;
}

}  // namespace

bool StartOnWorkerThread(std::function<void()> task) { return Threads().Start(std::move(task)); }

}  // namespace prisk::platform::posix
