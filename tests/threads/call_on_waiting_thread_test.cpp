// CallOnWaitingThread: a worker's call runs on the thread waiting for it, is refused once that
// wait is over, and is no input: a worker calling again and again does not keep a silent wait
// from giving up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/worker.h"

namespace {

using namespace std::chrono_literals;
namespace platform = prisk::platform;

TEST(CallOnWaitingThread, RunsOnTheWaitingThread) {
  const std::thread::id waiter = std::this_thread::get_id();
  auto ranOn = std::make_shared<std::thread::id>();
  auto answered = std::make_shared<int>(0);
  const platform::WaitOutcome outcome = platform::RunTaskAndWait(
      [ranOn, answered] {
        for (int i = 0; i < 3; ++i) {
          if (platform::CallOnWaitingThread([ranOn] { *ranOn = std::this_thread::get_id(); })) {
            ++*answered;
          }
        }
      },
      20000);
  EXPECT_EQ(outcome, platform::WaitOutcome::kFinished);
  EXPECT_EQ(*answered, 3);
  EXPECT_EQ(*ranOn, waiter);
}

TEST(CallOnWaitingThread, RefusedOutsideATaskAndAfterTheWaitGaveUp) {
  bool ran = false;
  EXPECT_FALSE(platform::CallOnWaitingThread([&ran] { ran = true; }));
  EXPECT_FALSE(ran);

  struct Shared {
    std::atomic<bool> ran{false};
    std::atomic<int> answer{-1};
  };
  auto shared = std::make_shared<Shared>();
  const platform::WaitOutcome outcome = platform::RunTaskAndWait(
      [shared] {
        std::this_thread::sleep_for(400ms);
        shared->answer = platform::CallOnWaitingThread([shared] { shared->ran = true; }) ? 1 : 0;
      },
      100);
  EXPECT_EQ(outcome, platform::WaitOutcome::kGaveUp);
  while (shared->answer.load() < 0) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(shared->answer.load(), 0);
  EXPECT_FALSE(shared->ran.load());
}

// Calls every 10 ms for far longer than the silence limit: were they input, the wait would last
// until the task ended.
TEST(CallOnWaitingThread, CallsAreNoInput) {
  auto stop = std::make_shared<std::atomic<bool>>(false);
  const platform::WaitOutcome outcome = platform::RunTaskAndWait(
      [stop] {
        for (int i = 0; i < 300 && !stop->load(); ++i) {
          if (!platform::CallOnWaitingThread([] {})) break;
          std::this_thread::sleep_for(10ms);
        }
      },
      200);
  stop->store(true);
  EXPECT_EQ(outcome, platform::WaitOutcome::kGaveUp);
}

}  // namespace
