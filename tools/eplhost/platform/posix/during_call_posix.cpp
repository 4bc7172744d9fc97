// Work during a call on Linux: a timer thread posts a task to the library's queue for the
// calling thread (notify messages NL_PRISK_CURRENT_THREAD_QUEUE and NL_PRISK_POST_THREAD_TASK).
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "during_call.h"

namespace eplhost {

// A post outlives its DuringCall when the call returned before the library ran the task: the
// task then finds no owner, and frees the post when it runs at the next wait on this thread.
struct PendingPost {
  prisk::ThreadTaskPost record{};
  DuringCall::Impl* owner = nullptr;
};

struct DuringCall::Impl {
  Host& host;
  uint64_t queue = 0;
  std::function<void()> work;
  std::mutex mutex;
  std::condition_variable cancel;
  bool cancelled = false;
  bool posted = false;  // guarded by mutex
  bool ran = false;
  PendingPost* pending = nullptr;
  std::thread timer;

  Impl(Host& h, std::function<void()> w) : host(h), work(std::move(w)) {}

  static void PRISK_CDECL RunPosted(void* context) {
    auto* post = static_cast<PendingPost*>(context);
    Impl* owner = post->owner;
    delete post;
    if (owner == nullptr) return;
    owner->pending = nullptr;
    owner->ran = true;
    owner->work();
  }
};

DuringCall::DuringCall(Host& host, uint32_t delayMs, std::function<void()> work)
    : impl_(std::make_unique<Impl>(host, std::move(work))) {
  prisk::HostWord queue = host.Notify(prisk::NL_PRISK_CURRENT_THREAD_QUEUE, 0, 0);
  if (queue == -1) throw std::runtime_error("the library offers no thread queue");
  impl_->queue = static_cast<uint64_t>(queue);
  auto* post = new PendingPost;
  post->record.task = &Impl::RunPosted;
  post->record.context = post;
  post->owner = impl_.get();
  impl_->pending = post;
  Impl* impl = impl_.get();
  impl->timer = std::thread([impl, post, delayMs] {
    std::unique_lock<std::mutex> lock(impl->mutex);
    if (impl->cancel.wait_for(lock, std::chrono::milliseconds(delayMs),
                              [impl] { return impl->cancelled; })) {
      return;
    }
    impl->posted = true;
    impl->host.Notify(prisk::NL_PRISK_POST_THREAD_TASK, impl->queue,
                      reinterpret_cast<prisk::HostParam>(&post->record));
  });
}

DuringCall::~DuringCall() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->cancelled = true;
  }
  impl_->cancel.notify_all();
  impl_->timer.join();
  if (impl_->pending != nullptr) {
    if (impl_->posted) {
      impl_->pending->owner = nullptr;  // queued in the library: the task frees it
    } else {
      delete impl_->pending;
    }
  }
}

bool DuringCall::Ran() const { return impl_->ran; }

}  // namespace eplhost
