// Work during a call on Windows: a timer thread posts a message to a message-only window of the
// calling thread; the library's wait dispatches it to the window procedure, which runs the work.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "during_call.h"
#include "platform/win32/eplhost_windows_api.h"

namespace eplhost {
namespace {

// Runs a piece of work once on the thread that constructs the object, while that thread is busy in
// a call that pumps messages. The timer thread never touches the work; it only posts, and the
// window procedure finds the Impl through the window's user data. The destructor belongs on the
// constructing thread too, since Windows lets only the creating thread destroy a window.
constexpr UINT kRunWork = WM_APP + 0x51;
constexpr char kWindowClass[] = "eplhost.during-call";

}  // namespace

struct DuringCall::Impl {
  std::function<void()> work;
  HWND window = nullptr;
  std::mutex mutex;
  std::condition_variable cancel;
  bool cancelled = false;
  bool ran = false;
  std::thread timer;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunWork) {
      auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
      // Set before the work starts, so a message loop inside the work cannot start it again.
      if (impl != nullptr && !impl->ran) {
        impl->ran = true;
        impl->work();
      }
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
};

DuringCall::DuringCall(Host&, uint32_t delayMs, std::function<void()> work)
    : impl_(std::make_unique<Impl>()) {
  impl_->work = std::move(work);
  // A class name can be registered only once per process, so all instances share this result,
  // including a failed 0.
  static const ATOM windowClass = [] {
    WNDCLASSA description{};
    description.lpfnWndProc = &Impl::WindowProc;
    description.hInstance = GetModuleHandleA(nullptr);
    description.lpszClassName = kWindowClass;
    return RegisterClassA(&description);
  }();
  if (windowClass == 0) throw std::runtime_error("cannot register the during-call window class");
  impl_->window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
  if (impl_->window == nullptr) throw std::runtime_error("cannot create the during-call window");
  SetWindowLongPtrA(impl_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl_.get()));
  Impl* impl = impl_.get();
  HWND window = impl_->window;
  impl_->timer = std::thread([impl, window, delayMs] {
    std::unique_lock<std::mutex> lock(impl->mutex);
    // True means cancelled: with a delay of 500 ms and destruction after 200 ms, nothing is
    // posted. The predicate also catches a cancel made before the wait began.
    if (impl->cancel.wait_for(lock, std::chrono::milliseconds(delayMs),
                              [impl] { return impl->cancelled; })) {
      return;
    }
    PostMessageA(window, kRunWork, 0, 0);
  });
}

DuringCall::~DuringCall() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->cancelled = true;
  }
  impl_->cancel.notify_all();
  // After the join no post can follow, so the window can go.
  impl_->timer.join();
  // A message still queued for the window is dropped with it.
  SetWindowLongPtrA(impl_->window, GWLP_USERDATA, 0);
  DestroyWindow(impl_->window);
}

bool DuringCall::Ran() const { return impl_->ran; }

}  // namespace eplhost
