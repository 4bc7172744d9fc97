// The worker wait on Windows: a suspended thread, a duplicate of its handle for the wait, and
// MsgWaitForMultipleObjects with a message drain, as the host's UI thread must keep running.
#include "platform/worker.h"

#include <memory>
#include <utility>

#include "platform/win32/windows_api.h"

namespace prisk::platform {
namespace {

// Every kind of input wakes the wait (QS_ALLEVENTS).
constexpr DWORD kWakeOnAllInput = 0x04BF;

struct WorkerStart {
  std::function<void()> task;
  HANDLE self = nullptr;  // the thread's own handle, closed by the thread when it ends
  bool cancelled = false;
};

DWORD WINAPI WorkerProc(void* parameter) {
  std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(parameter));
  if (!start->cancelled) {
    try {
      start->task();
    } catch (...) {
    }
  }
  HANDLE self = start->self;
  start.reset();
  if (self != nullptr) CloseHandle(self);
  return 0;
}

// The quit message a wait took off the queue: the program asked to end while the request ran.
// It is handed on when the wait ends, so that the loop the wait is nested in (the program's own,
// or the viewer's) sees it; dropped, the program would never end.
struct TakenQuit {
  bool taken = false;
  WPARAM exitCode = 0;
};

void DrainMessages(TakenQuit& quit) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit.taken = true;
      quit.exitCode = message.wParam;
      continue;
    }
    DispatchMessageA(&message);
    TranslateMessage(&message);
  }
}

}  // namespace

uint64_t CurrentThreadQueue() { return 0; }
bool PostThreadTask(uint64_t, ThreadTask, void*) { return false; }
void DispatchThreadTasks() {}

WaitOutcome RunTaskAndWait(std::function<void()> task, uint32_t silenceMs) {
  auto* start = new (std::nothrow) WorkerStart;
  if (start == nullptr) return WaitOutcome::kNotStarted;
  start->task = std::move(task);
  HANDLE thread = CreateThread(nullptr, 0, WorkerProc, start, CREATE_SUSPENDED, nullptr);
  if (thread == nullptr) {
    delete start;
    return WaitOutcome::kNotStarted;
  }
  // The duplicate is taken while the thread is still suspended, so the worker cannot end (and
  // close its own handle) first; it stays valid after the thread and its object are gone.
  HANDLE watched = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &watched, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    // Without a handle of its own the wait cannot tell when the worker ends: the task does not
    // run, and the thread is let go only to end at once.
    start->cancelled = true;
    ResumeThread(thread);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return WaitOutcome::kNotStarted;
  }
  start->self = thread;
  ResumeThread(thread);
  TakenQuit quit;
  for (;;) {
    // A wait that fails outright gives up rather than spin through empty drains.
    DWORD woken = MsgWaitForMultipleObjects(1, &watched, FALSE, silenceMs, kWakeOnAllInput);
    if (woken == WAIT_OBJECT_0 || woken == WAIT_TIMEOUT || woken == WAIT_FAILED) {
      CloseHandle(watched);
      if (quit.taken) PostQuitMessage(static_cast<int>(quit.exitCode));
      return woken == WAIT_OBJECT_0 ? WaitOutcome::kFinished : WaitOutcome::kGaveUp;
    }
    DrainMessages(quit);
    Sleep(10);
  }
}

}  // namespace prisk::platform
