// The hand-over between a waiting thread and its worker when both are quick: tasks that end
// within microseconds, one after another (a worker thread kept for the next task, a wait that
// watches for the end before it sleeps), and input that arrives while the wait watches.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/worker.h"

namespace {

using namespace std::chrono_literals;
namespace platform = prisk::platform;

// Every quick task is taken up, runs once, and is seen to end before its wait returns, with
// what it wrote visible to the waiting thread. A hand-over lost between the threads would leave
// a wait to run into its limit (kGaveUp) instead.
TEST(WorkerHandover, QuickTasksInARowAllEndSeen) {
  int written = 0;  // plain memory: only the end of the task, as the wait sees it, orders it
  for (int i = 1; i <= 3000; ++i) {
    const platform::WaitOutcome outcome =
        platform::RunTaskAndWait([&written, i] { written = i; }, 20000);
    ASSERT_EQ(outcome, platform::WaitOutcome::kFinished) << "task " << i;
    ASSERT_EQ(written, i);
  }
}

// Tasks of every length around the watch: some end while the wait watches, some after it has
// gone to sleep; each is seen to end, and none is taken for a wait that gave up.
TEST(WorkerHandover, TasksEndingAroundTheWatch) {
  for (int micros : {0, 50, 150, 250, 290, 310, 400, 900, 1500, 3000, 100, 0}) {
    std::atomic<bool> ended{false};
    const platform::WaitOutcome outcome = platform::RunTaskAndWait(
        [&ended, micros] {
          std::this_thread::sleep_for(std::chrono::microseconds(micros));
          ended = true;
        },
        20000);
    EXPECT_EQ(outcome, platform::WaitOutcome::kFinished) << micros << " µs";
    EXPECT_TRUE(ended) << micros << " µs";
  }
}

#ifndef _WIN32
void MarkRunOn(void* context) {
  static_cast<std::atomic<std::thread::id>*>(context)->store(std::this_thread::get_id());
}

// Input that arrives while the wait is still watching for its worker is processed by the
// waiting thread: here the worker only ends once its posted task has run there. It posts at
// once or some microseconds into the wait, so that the input finds the wait both before and
// during its watch.
TEST(WorkerHandover, InputDuringTheWatchIsProcessed) {
  const uint64_t queue = platform::CurrentThreadQueue();
  for (int round = 0; round < 60; ++round) {
    std::atomic<std::thread::id> ranOn{};
    const auto delay = std::chrono::microseconds(round % 6 * 40);
    const platform::WaitOutcome outcome = platform::RunTaskAndWait(
        [queue, &ranOn, delay] {
          const auto postAt = std::chrono::steady_clock::now() + delay;
          while (std::chrono::steady_clock::now() < postAt) {
          }
          ASSERT_TRUE(platform::PostThreadTask(queue, &MarkRunOn, &ranOn));
          const auto until = std::chrono::steady_clock::now() + 10s;
          while (ranOn.load() == std::thread::id{} && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
          }
        },
        20000);
    ASSERT_EQ(outcome, platform::WaitOutcome::kFinished);
    ASSERT_EQ(ranOn.load(), std::this_thread::get_id()) << "round " << round;
  }
}
#endif

}  // namespace
