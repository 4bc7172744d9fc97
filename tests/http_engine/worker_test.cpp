// The worker and its wait: results handed over only from a worker seen to end, the silence
// limit, input processed while waiting, and a job given up on that runs on safely.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "fake_client.h"
#include "http/http_job.h"
#include "platform/worker.h"

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#endif

namespace {

using namespace std::chrono_literals;
using prisk::http::HttpJob;
using prisk::http::RunHttpJob;
using prisk_test::FakeClient;
namespace inet = prisk::inet;
namespace platform = prisk::platform;

// A client whose send waits until the test lets it go.
class GatedClient final : public prisk_test::ForwardingClient {
 public:
  explicit GatedClient(FakeClient& inner) : ForwardingClient(inner) {}
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    gate_.notify_all();
  }
  void WaitUntilSent() {
    std::unique_lock<std::mutex> lock(mutex_);
    gate_.wait(lock, [this] { return done_; });
  }
  bool Send(inet::Handle r, const char* h, uint32_t hl, const void* b, uint32_t bl) override {
    std::unique_lock<std::mutex> lock(mutex_);
    gate_.wait(lock, [this] { return released_; });
    bool ok = inner_.Send(r, h, hl, b, bl);
    done_ = true;
    gate_.notify_all();
    return ok;
  }
  void Close(inet::Handle h) override {
    inner_.Close(h);
    std::lock_guard<std::mutex> lock(mutex_);
    ++closed_;
    gate_.notify_all();
  }
  // The worker has closed its request, connection and session: it touches the client no more.
  void WaitUntilClosed() {
    std::unique_lock<std::mutex> lock(mutex_);
    gate_.wait(lock, [this] { return closed_ == 3; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable gate_;
  bool released_ = false;
  bool done_ = false;
  int closed_ = 0;
};

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.parts.scheme = inet::Scheme::kHttp;
    fake_.parts.host = "h";
    fake_.response.statusCode = "200";
    fake_.response.headers = {{inet::kQuerySetCookie, "k=v"}};
    fake_.response.bodyPieces = {"body"};
  }
  void TearDown() override { inet::SetClientForTesting(nullptr); }
  FakeClient fake_;
};

TEST_F(WorkerTest, FinishedWorkerHandsOverItsResults) {
  inet::SetClientForTesting(&fake_);
  HttpJob job;
  job.url = "http://h/";
  job.readBody = true;
  RunHttpJob(job, 5000);
  EXPECT_EQ(job.statusCode, 200);
  EXPECT_EQ(job.cookies, "k=v");
  ASSERT_EQ(job.responseBody.size(), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(job.responseBody.data()), 4), "body");
}

TEST_F(WorkerTest, FailedSendLeavesTheJobEmpty) {
  fake_.response.sendSucceeds = false;
  inet::SetClientForTesting(&fake_);
  HttpJob job;
  job.url = "http://h/";
  job.readBody = true;
  RunHttpJob(job, 5000);
  EXPECT_EQ(job.statusCode, 0);
  EXPECT_EQ(job.cookies, "");
  EXPECT_TRUE(job.responseBody.empty());
}

// The wait gives up after the silence limit; the worker runs on with its own copy of the POST
// data (the caller's buffer is gone by then) and its late results never reach the job.
TEST_F(WorkerTest, AbandonedJobRunsOnWithItsOwnData) {
  GatedClient gated(fake_);
  inet::SetClientForTesting(&gated);
  HttpJob job;
  job.url = "http://h/";
  job.verb = "POST";
  auto* body = new std::string("posted data");
  job.body = body->data();
  job.bodyLength = static_cast<int32_t>(body->size());
  job.readBody = true;
  auto started = std::chrono::steady_clock::now();
  RunHttpJob(job, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 190ms);
  delete body;  // the command's argument goes away with the command
  EXPECT_EQ(job.statusCode, 0);
  EXPECT_TRUE(job.responseBody.empty());
  gated.Release();
  gated.WaitUntilSent();
  gated.WaitUntilClosed();
  EXPECT_EQ(fake_.sentBody, "posted data");
  EXPECT_EQ(job.statusCode, 0);
  EXPECT_TRUE(job.responseBody.empty());
}

#ifdef _WIN32
void PostInput(DWORD thread) { PostThreadMessageA(thread, WM_APP + 7, 0, 0); }
#else
void CountTask(void* context) { ++*static_cast<std::atomic<int>*>(context); }
#endif

// Input arriving more often than the limit keeps the wait going until the task ends.
TEST(WorkerWait, InputRestartsTheSilenceLimit) {
  std::atomic<bool> stop{false};
  std::atomic<int> handled{0};
#ifdef _WIN32
  MSG probe;
  PeekMessageA(&probe, nullptr, 0, 0, PM_NOREMOVE);  // makes this thread's message queue
  const DWORD self = GetCurrentThreadId();
  std::thread poster([&] {
    while (!stop) {
      PostInput(self);
      std::this_thread::sleep_for(50ms);
    }
  });
#else
  const uint64_t queue = platform::CurrentThreadQueue();
  std::thread poster([&] {
    while (!stop) {
      platform::PostThreadTask(queue, &CountTask, &handled);
      std::this_thread::sleep_for(50ms);
    }
  });
#endif
  auto outcome = platform::RunTaskAndWait([] { std::this_thread::sleep_for(600ms); }, 250);
  stop = true;
  poster.join();
  EXPECT_EQ(outcome, platform::WaitOutcome::kFinished);
#ifndef _WIN32
  EXPECT_GT(handled.load(), 3);
#endif
}

TEST(WorkerWait, SilenceEndsTheWaitWhileTheTaskRunsOn) {
  auto finished = std::make_shared<std::atomic<bool>>(false);
  auto outcome = platform::RunTaskAndWait(
      [finished] {
        std::this_thread::sleep_for(400ms);
        *finished = true;
      },
      100);
  EXPECT_EQ(outcome, platform::WaitOutcome::kGaveUp);
  EXPECT_FALSE(*finished);
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(*finished);
}

#ifndef _WIN32
// A task run by the wait may itself wait for a worker: the inner one returns first.
TEST(WorkerWait, NestedWaitReturnsFirst) {
  struct Nesting {
    std::vector<std::string> order;
  } nesting;
  const uint64_t queue = platform::CurrentThreadQueue();
  std::thread poster([queue, &nesting] {
    std::this_thread::sleep_for(50ms);
    platform::PostThreadTask(
        queue,
        [](void* context) {
          auto* n = static_cast<Nesting*>(context);
          platform::RunTaskAndWait([] { std::this_thread::sleep_for(20ms); }, 5000);
          n->order.push_back("inner");
        },
        &nesting);
  });
  platform::RunTaskAndWait([] { std::this_thread::sleep_for(300ms); }, 5000);
  nesting.order.push_back("outer");
  poster.join();
  EXPECT_EQ(nesting.order, (std::vector<std::string>{"inner", "outer"}));
}
#endif

}  // namespace
