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

// What a wait and its worker share for CallOnWaitingThread: a call handed to the waiting thread,
// signalled by `request`, answered through `answered`.
struct WaitLink {
  WaitLink() {
    InitializeCriticalSection(&lock);
    request = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    answered = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  }
  ~WaitLink() {
    if (request != nullptr) CloseHandle(request);
    if (answered != nullptr) CloseHandle(answered);
    DeleteCriticalSection(&lock);
  }
  WaitLink(const WaitLink&) = delete;
  WaitLink& operator=(const WaitLink&) = delete;

  CRITICAL_SECTION lock;
  HANDLE request = nullptr;
  HANDLE answered = nullptr;
  const std::function<void()>* call = nullptr;  // the rest guarded by `lock`
  bool served = false;
  bool ended = false;  // the wait has returned: no call is taken any more
};

// The link of the wait the task on this thread belongs to; null outside such a task.
thread_local WaitLink* currentLink = nullptr;

// Runs the call the worker handed over, if it is still there, and answers it.
void ServeCall(WaitLink& link) {
  EnterCriticalSection(&link.lock);
  const std::function<void()>* call = link.call;
  LeaveCriticalSection(&link.lock);
  if (call == nullptr) return;
  try {
    (*call)();
  } catch (...) {
  }
  EnterCriticalSection(&link.lock);
  link.call = nullptr;
  link.served = true;
  SetEvent(link.answered);
  LeaveCriticalSection(&link.lock);
}

// The wait is over: a call still waiting for its turn is refused.
void EndWait(WaitLink& link) {
  EnterCriticalSection(&link.lock);
  link.ended = true;
  if (link.call != nullptr) {
    link.call = nullptr;
    link.served = false;
    SetEvent(link.answered);
  }
  LeaveCriticalSection(&link.lock);
}

struct WorkerStart {
  std::function<void()> task;
  std::shared_ptr<WaitLink> link;
  HANDLE self = nullptr;  // the thread's own handle, closed by the thread when it ends
  bool cancelled = false;
};

DWORD WINAPI WorkerProc(void* parameter) {
  std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(parameter));
  if (!start->cancelled) {
    currentLink = start->link.get();
    try {
      start->task();
    } catch (...) {
    }
    currentLink = nullptr;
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

bool CallOnWaitingThread(const std::function<void()>& call) {
  WaitLink* link = currentLink;
  if (link == nullptr) return false;
  EnterCriticalSection(&link->lock);
  if (link->ended) {
    LeaveCriticalSection(&link->lock);
    return false;
  }
  link->call = &call;
  link->served = false;
  SetEvent(link->request);
  LeaveCriticalSection(&link->lock);
  WaitForSingleObject(link->answered, INFINITE);
  EnterCriticalSection(&link->lock);
  const bool ran = link->served;
  link->served = false;
  LeaveCriticalSection(&link->lock);
  return ran;
}

WaitOutcome RunTaskAndWait(std::function<void()> task, uint32_t silenceMs) {
  auto* start = new (std::nothrow) WorkerStart;
  if (start == nullptr) return WaitOutcome::kNotStarted;
  start->task = std::move(task);
  try {
    start->link = std::make_shared<WaitLink>();
  } catch (...) {
    delete start;
    return WaitOutcome::kNotStarted;
  }
  std::shared_ptr<WaitLink> link = start->link;
  if (link->request == nullptr || link->answered == nullptr) {
    delete start;
    return WaitOutcome::kNotStarted;
  }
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
  HANDLE handles[2] = {watched, link->request};
  ULONGLONG batchEnd = GetTickCount64();
  for (;;) {
    // A call from the worker is no input: the silence since the last batch runs on.
    ULONGLONG quiet = GetTickCount64() - batchEnd;
    DWORD left = quiet >= silenceMs ? 0 : static_cast<DWORD>(silenceMs - quiet);
    // A wait that fails outright gives up rather than spin through empty drains.
    DWORD woken = MsgWaitForMultipleObjects(2, handles, FALSE, left, kWakeOnAllInput);
    if (woken == WAIT_OBJECT_0 + 1) {
      ServeCall(*link);
      continue;
    }
    if (woken == WAIT_OBJECT_0 || woken == WAIT_TIMEOUT || woken == WAIT_FAILED) {
      EndWait(*link);
      CloseHandle(watched);
      if (quit.taken) PostQuitMessage(static_cast<int>(quit.exitCode));
      return woken == WAIT_OBJECT_0 ? WaitOutcome::kFinished : WaitOutcome::kGaveUp;
    }
    DrainMessages(quit);
    Sleep(10);
    batchEnd = GetTickCount64();
  }
}

}  // namespace prisk::platform
