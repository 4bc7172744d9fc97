// The threads workers run on, on Linux: a thread that has run its task waits a few seconds for
// another before it ends, so that a program making many short requests in a row does not pay
// for a new thread (and its stack, arena and library state) each time.
#pragma once

#include <functional>

namespace prisk::platform::posix {

// Runs `task` on an idle thread, or on a new one when none is idle. False when no thread could
// be started; the task then never runs.
bool StartOnWorkerThread(std::function<void()> task);

}  // namespace prisk::platform::posix
