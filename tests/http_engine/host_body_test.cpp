// Bodies read straight into a host block: the block asked of the waiting thread only for a
// stated length from the threshold on, the result's bytes the same as through the private
// buffer for every way the stated length can be wrong, and a wait that gives up leaving no
// block a worker still writes into. Both read paths: through the client's gate and through a
// private piece.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_client.h"
#include "host/host_calls.h"
#include "http/http_job.h"

namespace {

using prisk::HostBytes;
using prisk::http::HttpJob;
using prisk_test::FakeClient;
namespace inet = prisk::inet;
namespace http = prisk::http;

// The host's memory, counted. A freed block is poisoned and kept, so that a write into it after
// the free shows.
struct CountingHost {
  std::mutex mutex;
  std::map<void*, size_t> live;
  std::vector<std::pair<unsigned char*, size_t>> freed;
  std::vector<size_t> allocations;
  ~CountingHost() {
    for (auto& [block, size] : freed) std::free(block);
  }
};
CountingHost* host = nullptr;
constexpr unsigned char kPoison = 0xA5;

prisk::HostWord PRISK_STDCALL Notify(int32_t message, prisk::HostParam first, prisk::HostParam) {
  std::lock_guard<std::mutex> lock(host->mutex);
  if (message == prisk::NRS_MALLOC) {
    void* block = std::malloc(first);
    host->live[block] = first;
    host->allocations.push_back(first);
    return reinterpret_cast<prisk::HostWord>(block);
  }
  if (message == prisk::NRS_MFREE) {
    auto* block = reinterpret_cast<unsigned char*>(first);
    auto found = host->live.find(block);
    if (found == host->live.end()) return 0;
    std::memset(block, kPoison, found->second);
    host->freed.emplace_back(block, found->second);
    host->live.erase(found);
  }
  return 0;
}

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return s;
}

// The fake, reading either as WinINet does (into whatever buffer it is given) or as the libcurl
// backend does (every write into the buffer through the gate). It notes whether a host block
// had been asked for before the body's first read: only a block for the body itself is.
class ReadingClient final : public prisk_test::ForwardingClient {
 public:
  ReadingClient(inet::Client& inner, bool throughGate)
      : ForwardingClient(inner), throughGate_(throughGate) {}
  bool ReadsThroughGate() const override { return throughGate_; }
  bool ReadGated(inet::Handle r, void* buffer, uint32_t size, uint32_t* read,
                 inet::WriteGate& gate) override {
    NoteFirstRead();
    std::string piece(size, '\0');
    if (!inner_.Read(r, piece.data(), size, read)) return false;
    if (*read == 0) return true;
    if (!gate.Enter()) {
      *read = 0;
      return false;
    }
    std::memcpy(buffer, piece.data(), *read);
    gate.Leave();
    return true;
  }
  bool Read(inet::Handle r, void* buffer, uint32_t size, uint32_t* read) override {
    NoteFirstRead();
    return inner_.Read(r, buffer, size, read);
  }
  bool blockBeforeBody = false;

 private:
  void NoteFirstRead() {
    if (reads_++ > 0) return;
    std::lock_guard<std::mutex> lock(host->mutex);
    blockBeforeBody = !host->allocations.empty();
  }
  bool throughGate_;
  int reads_ = 0;
};

class HostBodyTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    host = &counting_;
    prisk::SetHostCallback(Notify);
  }
  void TearDown() override {
    inet::SetClientForTesting(nullptr);
    prisk::SetHostCallback(nullptr);
    host = nullptr;
  }
  // A fake answering with the body in pieces of 100 000 bytes, stating `stated`.
  static void Respond(FakeClient& fake, const std::string& body, const std::string& stated) {
    fake.parts.scheme = inet::Scheme::kHttp;
    fake.parts.host = "h";
    if (!stated.empty()) fake.response.headers.push_back({inet::kQueryContentLength, stated});
    for (size_t at = 0; at < body.size(); at += 100000) {
      fake.response.bodyPieces.push_back(body.substr(at, 100000));
    }
  }
  // The file command's way: the job, then the byte set. Whether the result is the body.
  bool FetchGives(const std::string& body, const std::string& verb = "") {
    HttpJob job;
    job.url = "http://h/";
    job.verb = verb;
    job.readBody = true;
    job.bodyToHost = true;
    http::RunHttpJob(job, 20000);
    HostBytes* bytes = http::TakeBodyBytes(job);
    if (bytes == nullptr) return body.empty();
    const bool same = bytes->dimensions == 1 &&
                      std::string(reinterpret_cast<const char*>(bytes->data), bytes->length) == body;
    prisk::HostFree(bytes);
    return same;
  }

  CountingHost counting_;
};

// Every way the stated length relates to the body gives the body's own bytes, and no block is
// left over; the block is asked for before the body exactly when the stated length reaches the
// threshold.
TEST_P(HostBodyTest, SameBytesWhateverTheStatedLength) {
  const size_t threshold = static_cast<size_t>(http::kHostBodyMinLength);
  struct Case {
    size_t body;
    std::string stated;
    bool direct;
  };
  const Case cases[] = {
      {threshold - 1, std::to_string(threshold - 1), false},
      {threshold, std::to_string(threshold), true},
      {threshold + 1, std::to_string(threshold + 1), true},
      {1500001, "1500001", true},
      {1500000, "1600000", true},  // a little shorter: the block kept
      {600000, "5000000", true},   // much shorter: moved into a block of its size
      {0, "900000", true},         // nothing came: no result
      {100, "900000", true},
      {900000, "600000", true},    // longer than stated: through the private buffer
      {600001, "600000", true},    // one byte more
      {900000, "", false},         // no length
      {900000, "-5", false},       // no usable length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.body) + " bytes stated as '" + c.stated + "'");
    counting_.allocations.clear();
    const std::string body = Pattern(c.body);
    FakeClient fake;
    Respond(fake, body, c.stated);
    ReadingClient client(fake, GetParam());
    inet::SetClientForTesting(&client);
    EXPECT_TRUE(FetchGives(body));
    EXPECT_EQ(client.blockBeforeBody, c.direct);
    EXPECT_TRUE(counting_.live.empty());
  }
}

// HEAD has no body, whatever length it states: no block is asked for.
TEST_P(HostBodyTest, HeadAsksForNoBlock) {
  FakeClient fake;
  Respond(fake, "", "900000");
  ReadingClient client(fake, GetParam());
  inet::SetClientForTesting(&client);
  EXPECT_TRUE(FetchGives("", "HEAD"));
  EXPECT_TRUE(counting_.allocations.empty());
}

// A client whose reads stop after the first piece until the test lets them go.
class StallingReads final : public prisk_test::ForwardingClient {
 public:
  StallingReads(inet::Client& inner, bool throughGate)
      : ForwardingClient(inner), throughGate_(throughGate) {}
  bool ReadsThroughGate() const override { return throughGate_; }
  bool ReadGated(inet::Handle r, void* buffer, uint32_t size, uint32_t* read,
                 inet::WriteGate& gate) override {
    Stall();
    return inner_.ReadGated(r, buffer, size, read, gate);
  }
  bool Read(inet::Handle r, void* buffer, uint32_t size, uint32_t* read) override {
    Stall();
    return inner_.Read(r, buffer, size, read);
  }
  void Close(inet::Handle h) override {
    inner_.Close(h);
    std::lock_guard<std::mutex> lock(mutex_);
    ++closed_;
    wake_.notify_all();
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    wake_.notify_all();
  }
  void WaitForClose() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return closed_ == 3; });  // request, connection, session
  }

 private:
  void Stall() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (reads_++ > 0) wake_.wait(lock, [this] { return released_; });
  }
  bool throughGate_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int reads_ = 0;
  int closed_ = 0;
  bool released_ = false;
};

// The wait gives up while the worker is in the middle of the body: the block is back with the
// host when the command returns, and the worker, let go, writes nothing more into it.
TEST_P(HostBodyTest, GivenUpWaitLeavesNoBlockToWriteInto) {
  const std::string body = Pattern(1200000);
  FakeClient fake;
  Respond(fake, body, std::to_string(body.size()));
  ReadingClient reading(fake, GetParam());
  StallingReads stalling(reading, GetParam());
  inet::SetClientForTesting(&stalling);
  HttpJob job;
  job.url = "http://h/";
  job.readBody = true;
  job.bodyToHost = true;
  http::RunHttpJob(job, 300);
  EXPECT_EQ(http::TakeBodyBytes(job), nullptr);
  {
    std::lock_guard<std::mutex> lock(counting_.mutex);
    ASSERT_EQ(counting_.allocations.size(), 1u);
    EXPECT_EQ(counting_.allocations[0], body.size() + prisk::kHostBytesHeader);
    EXPECT_TRUE(counting_.live.empty());
    ASSERT_EQ(counting_.freed.size(), 1u);
  }
  stalling.Release();
  stalling.WaitForClose();
  std::lock_guard<std::mutex> lock(counting_.mutex);
  const auto& [block, size] = counting_.freed[0];
  size_t written = 0;
  for (size_t i = 0; i < size; ++i) written += block[i] != kPoison;
  EXPECT_EQ(written, 0u) << "bytes written into the block after it went back to the host";
  inet::SetClientForTesting(nullptr);
}

INSTANTIATE_TEST_SUITE_P(ReadPaths, HostBodyTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Gated" : "PrivatePiece"; });

}  // namespace
