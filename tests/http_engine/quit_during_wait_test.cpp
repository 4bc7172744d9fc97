// A quit message posted while a request waits (the program's main window closed meanwhile) is
// handed on when the wait ends, so the program's own loop still ends. Windows only: the Linux
// stand-in has no quit message.
#include <gtest/gtest.h>

#ifdef _WIN32

#include <chrono>
#include <thread>

#include "platform/worker.h"
#include "support/windows_api.h"

namespace {

using namespace std::chrono_literals;
namespace platform = prisk::platform;

constexpr int kExitCode = 7;
int timerCalls = 0;

// A program's window procedure would do this on WM_DESTROY; a thread timer runs it from the
// wait's own message drain.
void CALLBACK PostQuitFromTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  ++timerCalls;
  PostQuitMessage(kExitCode);
}

// What the program's loop finds once the command returns: the exit code of a quit message, or
// -1 when none is waiting (the loop would then wait for ever).
int PendingQuitCode() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
    DispatchMessageA(&message);
  }
  return -1;
}

TEST(QuitDuringWait, TheProgramsLoopStillSeesIt) {
  PendingQuitCode();  // nothing of an earlier test left over
  timerCalls = 0;
  ASSERT_NE(SetTimer(nullptr, 0, 50, PostQuitFromTimer), 0u);
  const platform::WaitOutcome outcome =
      platform::RunTaskAndWait([] { std::this_thread::sleep_for(600ms); }, 20000);
  EXPECT_EQ(outcome, platform::WaitOutcome::kFinished);
  EXPECT_EQ(timerCalls, 1);
  EXPECT_EQ(PendingQuitCode(), kExitCode);
}

// Posted inside a wait nested in another (a window procedure that ran a request while the
// program's request waited), it passes through both and arrives once.
platform::WaitOutcome innerOutcome = platform::WaitOutcome::kNotStarted;

void CALLBACK RunNestedWait(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  innerOutcome = platform::RunTaskAndWait([] { std::this_thread::sleep_for(400ms); }, 20000);
}

TEST(QuitDuringWait, PassesThroughNestedWaits) {
  PendingQuitCode();
  timerCalls = 0;
  ASSERT_NE(SetTimer(nullptr, 0, 50, PostQuitFromTimer), 0u);
  innerOutcome = platform::WaitOutcome::kNotStarted;
  // The inner wait starts from the outer wait's drain, before the quit timer fires.
  ASSERT_NE(SetTimer(nullptr, 0, 10, RunNestedWait), 0u);
  const platform::WaitOutcome outer =
      platform::RunTaskAndWait([] { std::this_thread::sleep_for(900ms); }, 20000);
  EXPECT_EQ(outer, platform::WaitOutcome::kFinished);
  EXPECT_EQ(innerOutcome, platform::WaitOutcome::kFinished);
  EXPECT_EQ(timerCalls, 1);
  EXPECT_EQ(PendingQuitCode(), kExitCode);
  EXPECT_EQ(PendingQuitCode(), -1);
}

}  // namespace

#endif  // _WIN32
