// Idle worker threads kept for a while for the next task.
#include "platform/posix/worker_threads.h"

// <chrono> itself holds a u8 literal that -fexec-charset=GBK cannot take; the clocks and
// durations come with <condition_variable>.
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

class WorkerThreads {
 public:
  bool Start(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Each queued task has an idle thread of its own waiting to take it.
      if (idle_ > queued_.size()) {
        queued_.push_back(std::move(task));
        wake_.notify_one();
        return true;
      }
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
      wake_.wait_for(lock, kIdleLifetime, [this] { return !queued_.empty(); });
      --idle_;
      if (queued_.empty()) return;
      task = std::move(queued_.front());
      queued_.pop_front();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  size_t idle_ = 0;
  std::deque<std::function<void()>> queued_;
};

// Never destroyed: its threads may still wait when the process exits.
WorkerThreads& Threads() {
  static WorkerThreads* threads = new WorkerThreads;
  return *threads;
}

}  // namespace

bool StartOnWorkerThread(std::function<void()> task) { return Threads().Start(std::move(task)); }

}  // namespace prisk::platform::posix
