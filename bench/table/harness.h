// The table benchmarks' common ground: the library loaded as the host loads it (commands called
// through their ABI entry, arguments in host memory, results released as their owner), a clock,
// medians of interleaved runs, deterministic inputs, and the rows the report reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "class_variables.h"
#include "host.h"
#include "inputs.h"

namespace bench {

// Seconds on a monotonic clock (QueryPerformanceCounter on Windows).
double Now();

// Medians of `reps` runs of each, the two run alternately so that a change in the machine's
// load falls on both.
struct Pair {
  double ours = 0;
  double theirs = 0;
};
// For profiling our side alone: the anchors are not run (their time reads as 1 s).
extern bool oursOnly;
Pair Interleaved(int reps, const std::function<void()>& ours, const std::function<void()>& theirs);
double Median(int reps, const std::function<void()>& run);

// One argument record. Texts and byte sets live in host memory for as long as the Arg lives
// (the caller's variable); they are made before the clock starts, as a program's data is.
class Arg {
 public:
  static Arg Text(eplhost::Host& host, const std::string& bytes);  // NUL-terminated copy
  static Arg Bytes(eplhost::Host& host, const std::string& bytes);
  static Arg Int(int32_t v);
  static Arg Int64(int64_t v);
  static Arg Bool(bool v);
  static Arg Omit();
  static Arg OutInt(int32_t* slot);
  static Arg Object(void** block);
  Arg(Arg&& other) noexcept : record_(other.record_), host_(other.host_), block_(other.block_) {
    other.block_ = nullptr;
  }
  Arg& operator=(Arg&&) = delete;
  ~Arg();
  const prisk::HostValue& Record() const { return record_; }

 private:
  Arg() = default;
  prisk::HostValue record_{};
  eplhost::Host* host_ = nullptr;
  void* block_ = nullptr;
};

// The library, loaded through eplhost_core, and its commands by English name.
class Library {
 public:
  explicit Library(const std::string& path);
  eplhost::Host& Host() { return *host_; }
  eplhost::ClassVariables& Variables() { return *variables_; }
  int Command(const char* english) const;

  // Calls the command and releases its result as the host does; returns the result's length in
  // bytes (text or byte set), the number of elements of an array, or the integer result.
  int64_t Call(int command, const std::vector<const Arg*>& args);
  // The same, handing a text or byte-set result to `take` before it is released.
  int64_t Call(int command, const std::vector<const Arg*>& args,
               const std::function<void(const char*, size_t)>& take);

 private:
  std::unique_ptr<eplhost::Host> host_;
  std::unique_ptr<eplhost::ClassVariables> variables_;
  std::vector<prisk::HostValue> records_;
};

// ---- rows ----------------------------------------------------------------------------------

// One table row as a JSON line. `ours` and `theirs` are figures with their unit; `ratio` is
// ours / anchor with higher better (for memory rows, the anchor's use over ours); `target` is
// the ratio the row must reach, or for kind "max" the bound on `ours_value`; 0 for a row that is
// only reported.
struct Row {
  std::string table = "main";
  std::string workload;
  std::string anchor;
  std::string ours;
  std::string theirs;
  double ratio = 0;
  double target = 0;
  std::string kind = "ratio";  // "ratio" | "max" | "report"
  double ours_value = 0;
  std::string memory;   // peak memory where it matters
  std::string ceiling;  // memcpy of the same bytes
};
class RowSink {
 public:
  explicit RowSink(const std::string& path);
  ~RowSink();
  void Add(const Row& row);

 private:
  std::FILE* file_;
};

std::string Mbps(double bytes, double seconds);  // "812 MB/s"
std::string Fixed(double v, int digits);
// The median time of a memcpy of `source` into a fresh block; with `largePages` the block of
// 8 MB or more first gets the large-page advice the library gives the host blocks it fills
// (Linux only; nothing elsewhere).
double FreshCopySeconds(const std::string& source, int reps, bool largePages);
// memcpy of `bytes` into fresh memory given that advice, as MB/s: the ceiling for a row over
// those bytes.
std::string CeilingFor(size_t bytes, int reps);

// The stored bytes behind a text or byte-set result, for the checks that both sides agree.
std::string Copy(const char* data, size_t size);

}  // namespace bench
