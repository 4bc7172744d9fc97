// Failing requests in bulk leave nothing behind: no descriptor, no handle, no thread, no host
// memory. The failures are fast ones: a refused connection and a connection reset at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "http_test_env.h"

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#include <tlhelp32.h>
#else
#include <dirent.h>
#endif

namespace {

using namespace http_test;

struct Resources {
  long handles = -1;  // open descriptors (Linux) or kernel handles (Windows); -1 unknown
  long threads = -1;
  bool operator==(const Resources&) const = default;
};

#ifdef _WIN32
Resources Count() {
  Resources r;
  DWORD handles = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles != 0) r.handles = handles;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot != INVALID_HANDLE_VALUE) {
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    long threads = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
      if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++threads;
    }
    CloseHandle(snapshot);
    r.threads = threads;
  }
  return r;
}
#else
long Entries(const char* folder) {
  DIR* dir = opendir(folder);
  if (dir == nullptr) return -1;
  long n = 0;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] != '.') ++n;
  }
  closedir(dir);
  return n - (std::string(folder) == "/proc/self/fd" ? 1 : 0);  // the one opendir holds
}

Resources Count() { return {Entries("/proc/self/fd"), Entries("/proc/self/task")}; }
#endif

// Workers end on their own just after the wait has seen them finish, and on Linux a worker
// thread left idle ends after waiting 5 s for another request; give them that long.
Resources SettledCount(const Resources& baseline) {
  Resources now = Count();
  for (int i = 0; i < 400 && !(now.handles <= baseline.handles && now.threads <= baseline.threads);
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    now = Count();
  }
  return now;
}

TEST(FailingRequests, LeaveNoHandleSocketOrThread) {
  REQUIRE_SERVERS();
  const std::string refused = Url(TestServers().refused, "/");
  const std::string reset = Url(TestServers().reset, "/");
  prisk_test::HostSession host;
  // One round first, so that whatever the client keeps for the whole process (its libraries,
  // a resolver, the cookie store) exists before counting.
  for (const std::string& url : {refused, reset}) {
    Http(host, kReadFile, HttpArgs(url).Outs("c", "h"));
    Http(host, kStatus, HttpArgs(url));
  }
  const Resources before = SettledCount(Count());
  int failures = 0;
  for (int i = 0; i < 1000; ++i) {
    const char* command = i % 3 == 0 ? kReadText : i % 3 == 1 ? kStatus : kReadFile;
    json answer = Http(host, command, HttpArgs(refused).Outs("c", "h"));
    failures += command == kStatus ? ResultInt(answer) == 0 : IsNull(answer);
  }
  for (int i = 0; i < 100; ++i) {
    failures += IsNull(Http(host, kReadFile, HttpArgs(reset).Verb("POST").Body("data")));
  }
  EXPECT_EQ(failures, 1100);
  const Resources after = SettledCount(before);
  if (before.handles >= 0) {
    // An idle worker thread keeps its transfer machinery (on Linux the descriptors of its curl
    // multi handle) for the next request and releases it when it ends, so the count may drop
    // with the threads; it must not grow.
    EXPECT_LE(after.handles, before.handles) << "handles or descriptors";
  }
  if (before.threads >= 0) {
    // Idle worker threads wait a few seconds for the next request and then end, so the count
    // may drop during the run; it must not grow.
    EXPECT_LE(after.threads, before.threads) << "threads";
  }
  host.ExpectCleanAudit();
  // Wine reports no process handle count; its thread count is still checked.
  if (before.handles < 0 && before.threads < 0) {
    GTEST_SKIP() << "this platform tells neither its handle nor its thread count; only the host "
                 << "memory and the results were checked";
  }
  if (before.handles < 0) std::printf("note: no handle count on this platform, threads only\n");
}

}  // namespace
