// The worker wait on Linux: a worker thread for the task and a per-thread task queue that the
// waiting thread drains as Windows drains its message queue.
#include "platform/worker.h"

#include "platform/posix/worker_spin.h"
#include "platform/posix/worker_threads.h"

// <chrono> itself holds a u8 literal that -fexec-charset=GBK cannot take; the clocks and
// durations come with <condition_variable> and <thread>.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace prisk::platform {
namespace {

struct PostedTask {
  ThreadTask task;
  void* context;
};

// One thread's queue. Its mutex also guards the completion flags of the workers the thread
// waits for, so that a worker ending and a task arriving wake the same wait without a race.
struct ThreadQueue {
  uint64_t id = 0;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<PostedTask> tasks;
  // Counts every wake-up cause (a task posted, a worker ended or asking for a call), so that a
  // wait watching for one without the lock sees it change.
  std::atomic<uint64_t> signals{0};
};

// The waiting thread's part of a wake-up, under the queue's mutex: a thread watching the queue
// sees the count move; a sleeping one is woken (outside the lock by the caller).
void Signal(ThreadQueue& queue) { queue.signals.fetch_add(1, std::memory_order_release); }

// How long a wait watches for its worker before it sleeps, and up to which length of the last
// wait on the thread it does: a request to a nearby server answers within the watch, and being
// woken would add a good part of its time again; a wait for a distant one sleeps at once, as
// the wake-up is little beside it and the watch would only burn the processor.
constexpr auto kWaitSpin = std::chrono::microseconds(300);
constexpr auto kSpinAfterWaitsUpTo = std::chrono::milliseconds(1);

class QueueRegistry {
 public:
  std::shared_ptr<ThreadQueue> Create() {
    auto queue = std::make_shared<ThreadQueue>();
    std::lock_guard<std::mutex> lock(mutex_);
    queue->id = ++lastId_;
    queues_[queue->id] = queue;
    return queue;
  }
  void Remove(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    queues_.erase(id);
  }
  std::shared_ptr<ThreadQueue> Find(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = queues_.find(id);
    return found == queues_.end() ? nullptr : found->second.lock();
  }

 private:
  std::mutex mutex_;
  uint64_t lastId_ = 0;
  std::unordered_map<uint64_t, std::weak_ptr<ThreadQueue>> queues_;
};

// Never destroyed: worker threads may outlive static destruction at process exit.
QueueRegistry& Registry() {
  static QueueRegistry* registry = new QueueRegistry;
  return *registry;
}

// The calling thread's queue, made on first use and unregistered when the thread ends.
struct QueueOwner {
  std::shared_ptr<ThreadQueue> queue = Registry().Create();
  ~QueueOwner() { Registry().Remove(queue->id); }
};

std::shared_ptr<ThreadQueue> MyQueue() {
  thread_local QueueOwner owner;
  return owner.queue;
}

// What a wait and its worker share, guarded by the waiting thread's queue mutex: the end of the
// task, and a call the task hands to the waiting thread (CallOnWaitingThread).
struct WaitLink {
  bool done = false;   // the task has ended
  bool ended = false;  // the wait has returned: no call is taken any more
  const std::function<void()>* call = nullptr;
  bool served = false;
  std::condition_variable servedWake;
};

// The wait the task running on this thread belongs to; empty outside such a task.
struct CurrentWait {
  std::shared_ptr<ThreadQueue> queue;
  std::shared_ptr<WaitLink> link;
};
thread_local CurrentWait currentWait;

// The wait is over: a call still waiting for its turn is refused.
void EndWait(WaitLink& link) {
  link.ended = true;
  if (link.call != nullptr) {
    link.call = nullptr;
    link.served = false;
    link.servedWake.notify_all();
  }
}

}  // namespace

uint64_t CurrentThreadQueue() { return MyQueue()->id; }

bool PostThreadTask(uint64_t queueId, ThreadTask task, void* context) {
  std::shared_ptr<ThreadQueue> queue = Registry().Find(queueId);
  if (queue == nullptr || task == nullptr) return false;
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->tasks.push_back({task, context});
    Signal(*queue);
  }
  queue->wake.notify_all();
  return true;
}

namespace {

// Like the message drain on Windows: takes tasks until the queue is empty, those that the tasks
// themselves post included. Each runs with the queue unlocked.
void DrainTasks(ThreadQueue& queue, std::unique_lock<std::mutex>& lock) {
  while (!queue.tasks.empty()) {
    PostedTask posted = queue.tasks.front();
    queue.tasks.pop_front();
    lock.unlock();
    posted.task(posted.context);
    lock.lock();
  }
}

}  // namespace

void DispatchThreadTasks() {
  std::shared_ptr<ThreadQueue> queue = MyQueue();
  std::unique_lock<std::mutex> lock(queue->mutex);
  DrainTasks(*queue, lock);
}

bool CallOnWaitingThread(const std::function<void()>& call) {
  CurrentWait& current = currentWait;
  if (current.link == nullptr) return false;
  WaitLink& link = *current.link;
  std::unique_lock<std::mutex> lock(current.queue->mutex);
  if (link.ended) return false;
  link.served = false;
  link.call = &call;
  Signal(*current.queue);
  current.queue->wake.notify_all();
  link.servedWake.wait(lock, [&] { return link.served || link.call == nullptr; });
  const bool ran = link.served;
  link.served = false;
  return ran;
}

WaitOutcome RunTaskAndWait(std::function<void()> task, uint32_t silenceMs) {
  std::shared_ptr<ThreadQueue> queue = MyQueue();
  auto link = std::make_shared<WaitLink>();
  const bool started =
      posix::StartOnWorkerThread([queue, link, task = std::move(task)]() mutable {
        currentWait = CurrentWait{queue, link};
        try {
          task();
        } catch (...) {
        }
        task = nullptr;  // whatever the task owns goes before the waiter hears of the end
        currentWait = CurrentWait{};
        {
          std::lock_guard<std::mutex> lock(queue->mutex);
          link->done = true;
          Signal(*queue);
        }
        queue->wake.notify_all();
      });
  if (!started) return WaitOutcome::kNotStarted;

  thread_local std::chrono::steady_clock::duration lastWait{};
  const auto waitStart = std::chrono::steady_clock::now();
  // The watch is spent once per wait, and only while this thread's waits have been short.
  const auto spinUntil = lastWait <= kSpinAfterWaitsUpTo ? waitStart + kWaitSpin : waitStart;
  struct WaitTimer {
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::duration& last;
    ~WaitTimer() { last = std::chrono::steady_clock::now() - start; }
  } timer{waitStart, lastWait};

  std::unique_lock<std::mutex> lock(queue->mutex);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(silenceMs);
  auto ready = [&] { return link->done || link->call != nullptr || !queue->tasks.empty(); };
  for (;;) {
    if (!ready() && std::chrono::steady_clock::now() < spinUntil) {
      const uint64_t seen = queue->signals.load(std::memory_order_acquire);
      lock.unlock();
      posix::SpinUntil(spinUntil,
                       [&] { return queue->signals.load(std::memory_order_acquire) != seen; });
      lock.lock();
    }
    bool woken = queue->wake.wait_until(lock, deadline, ready);
    if (link->done) {
      EndWait(*link);
      return WaitOutcome::kFinished;
    }
    if (link->call != nullptr) {
      // The worker waits for this call: served at once, without the pause after input.
      const std::function<void()>* call = link->call;
      lock.unlock();
      try {
        (*call)();
      } catch (...) {
      }
      lock.lock();
      link->call = nullptr;
      link->served = true;
      link->servedWake.notify_all();
      continue;
    }
    if (!woken) {
      EndWait(*link);
      return WaitOutcome::kGaveUp;
    }
    DrainTasks(*queue, lock);
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lock.lock();
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(silenceMs);
  }
}

}  // namespace prisk::platform
