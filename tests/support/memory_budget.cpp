// MemoryBudget on each build: an address-space limit on Linux, the allocator's own peak under
// AddressSanitizer, the peak working set on Windows.
#include "support/memory_budget.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include "support/windows_api.h"
#include <psapi.h>
#elif defined(__SANITIZE_ADDRESS__)
// The sanitizer allocator's interface (GCC ships no header for it).
extern "C" {
size_t __sanitizer_get_current_allocated_bytes();
size_t __sanitizer_get_allocated_size(const volatile void* block);
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
}
#else
#include <sys/resource.h>
#endif

namespace prisk_test {

namespace {

std::string Megabytes(size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

#if defined(_WIN32)

struct WorkingSet {
  size_t now = 0;
  size_t peak = 0;
};

// K32GetProcessMemoryInfo is kernel32's from Windows 7 on; found at run time, so the suite
// links no psapi.
WorkingSet ReadWorkingSet() {
  using Query = BOOL(WINAPI*)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
  auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "K32GetProcessMemoryInfo")));
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (query == nullptr || !query(GetCurrentProcess(), &counters, sizeof counters)) return {};
  return {counters.WorkingSetSize, counters.PeakWorkingSetSize};
}

#elif defined(__SANITIZE_ADDRESS__)

std::atomic<size_t> liveBytes{0};
std::atomic<size_t> peakBytes{0};

void OnMalloc(const volatile void*, size_t size) {
  const size_t live = liveBytes.fetch_add(size) + size;
  size_t peak = peakBytes.load();
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
  }
}

void OnFree(const volatile void* block) {
  liveBytes.fetch_sub(__sanitizer_get_allocated_size(block));
}

#else

// A "Vm...:" line of /proc/self/status in bytes: VmSize (mapped now) or VmPeak (the most ever).
size_t StatusBytes(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  unsigned long kilobytes = 0;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      kilobytes = std::strtoul(line + length + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return static_cast<size_t>(kilobytes) * 1024;
}

#endif

}  // namespace

MemoryBudget::MemoryBudget(size_t bytes) : bytes_(bytes) {
#if defined(_WIN32)
  baseline_ = ReadWorkingSet().now;
#elif defined(__SANITIZE_ADDRESS__)
  baseline_ = __sanitizer_get_current_allocated_bytes();
  liveBytes = baseline_;
  peakBytes = baseline_;
  __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
#else
  baseline_ = StatusBytes("VmSize");
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = baseline_ + bytes_;
  setrlimit(RLIMIT_AS, &limit);
#endif
}

bool MemoryBudget::Kept(std::string& report) const {
#if defined(_WIN32)
  const WorkingSet set = ReadWorkingSet();
  if (set.peak == 0) {
    report = "no working-set counters";
    return false;
  }
  const size_t grown = set.peak > baseline_ ? set.peak - baseline_ : 0;
  report = "peak working set " + Megabytes(grown) + " above the " + Megabytes(baseline_) +
           " before, budget " + Megabytes(bytes_);
  return grown <= bytes_;
#elif defined(__SANITIZE_ADDRESS__)
  const size_t grown = peakBytes.load() - baseline_;
  report = "peak heap " + Megabytes(grown) + " above the " + Megabytes(baseline_) +
           " before, budget " + Megabytes(bytes_);
  return grown <= bytes_;
#else
  // The peak is informative only (a forked child starts with its parent's).
  const size_t peak = StatusBytes("VmPeak");
  report = "address space limited to " + Megabytes(bytes_) + " above the " + Megabytes(baseline_) +
           " mapped before; peak " + Megabytes(peak > baseline_ ? peak - baseline_ : 0) +
           " above it";
  return true;  // the limit itself made any allocation past it fail
#endif
}

}  // namespace prisk_test
