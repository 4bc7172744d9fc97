// Running a task on a worker thread while the calling thread waits and keeps processing its
// input: window messages on Windows, the thread's task queue on Linux (which plays the message
// queue there, so that re-entry and the silence rule behave the same on both builds).
#pragma once

#include <cstdint>
#include <functional>

namespace prisk::platform {

enum class WaitOutcome {
  kFinished,    // the task ended before the wait returned
  kGaveUp,      // `silenceMs` passed without input for the calling thread; the task runs on
  kNotStarted,  // no thread could be started; the task never ran
};

// Starts `task` on a new thread and waits for it. While it waits, the calling thread takes
// every message (task) that arrives for it and dispatches it, then sleeps 10 ms before waiting
// again; the limit restarts after each batch, so it bounds a stretch of silence. The task must
// own everything it touches: after kGaveUp it keeps running on its own.
WaitOutcome RunTaskAndWait(std::function<void()> task, uint32_t silenceMs);

// From inside a task that RunTaskAndWait started: runs `call` on the thread waiting for it (the
// only thread that may call the host) and returns once it has run. The waiting thread takes the
// call at once, between its input batches; it is not input, so the silence limit runs on. False,
// and `call` never runs, when the wait has already ended (given up) or the caller is no such
// task.
bool CallOnWaitingThread(const std::function<void()>& call);

// The Linux stand-in for posting a message to a thread. A queue belongs to one thread; a task
// posted to it runs on that thread the next time the thread waits in RunTaskAndWait. Windows
// uses real messages and has no such queue (PostThreadTask then returns false).
using ThreadTask = void (*)(void* context);
uint64_t CurrentThreadQueue();
bool PostThreadTask(uint64_t queue, ThreadTask task, void* context);
// Runs the tasks waiting in the calling thread's queue, as a message loop of the thread
// dispatches its posted messages (the viewer's loop on Linux calls it). Nothing on Windows.
void DispatchThreadTasks();

}  // namespace prisk::platform
