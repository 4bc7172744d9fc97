/*
 * Times two sides of a comparison, calls library commands through a loaded host, and records the
 * results as rows. An Arg wraps a value in a host record, placing text and bytes in blocks from
 * the host's registry; Library::Call passes the records on, reduces the result to a number and
 * gives result blocks back to that registry. An Arg that owns a block must be destroyed before its
 * Library, since its destructor uses the host. Call reuses one record list, so calls on the same
 * Library must not overlap.
 */
#include "harness.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/memory.h"  // the library's own advice (priskhttp_static)
#endif

#include <nlohmann/json.hpp>

namespace bench {

// Seconds from a monotonic clock with an arbitrary start, so only the difference of two readings
// means anything.
double Now() {
#ifdef _WIN32
  // The counter's frequency is fixed while the system runs, so it is asked for once. At 10,000,000
  // ticks per second, 25,000,000 ticks are 2.5 s.
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
#else
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

namespace {
// Sorts its own copy of the times. {3, 1, 2} gives 2 and {4, 1, 2, 3} gives 2.5. The list must not
// be empty, so repetition counts must be at least 1.
double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
double Timed(const std::function<void()>& run) {
  double start = Now();
  run();
  return Now() - start;
}
}  // namespace

bool oursOnly = false;

// The two sides take turns, so a slow change in machine speed touches both alike instead of
// favouring the one that ran first.
Pair Interleaved(int reps, const std::function<void()>& ours, const std::function<void()>& theirs) {
  std::vector<double> a, b;
  for (int i = 0; i < reps; ++i) {
    a.push_back(Timed(ours));
    // With oursOnly set the other side is not run and counts as one second, so a ratio built from
    // the pair says nothing about the anchor.
    b.push_back(oursOnly ? 1.0 : Timed(theirs));
  }
  return {MedianOf(a), MedianOf(b)};
}

double Median(int reps, const std::function<void()>& run) {
  std::vector<double> a;
  for (int i = 0; i < reps; ++i) a.push_back(Timed(run));
  return MedianOf(a);
}

// ---- arguments -------------------------------------------------------------------------

Arg Arg::Text(eplhost::Host& host, const std::string& bytes) {
  Arg a;
  a.host_ = &host;
  a.block_ = host.Registry().Allocate(static_cast<int64_t>(bytes.size()) + 1);
  if (a.block_ == nullptr) throw std::runtime_error("out of host memory");
  // The extra byte allocated above holds the terminating zero, which c_str() supplies.
  std::memcpy(a.block_, bytes.c_str(), bytes.size() + 1);
  a.record_.text = static_cast<char*>(a.block_);
  a.record_.type = prisk::SDT_TEXT;
  return a;
}

Arg Arg::Bytes(eplhost::Host& host, const std::string& bytes) {
  Arg a;
  a.host_ = &host;
  // The block is a header followed by the data. An empty input still gets a block, with length 0
  // and no data, rather than a null pointer.
  a.block_ = host.Registry().Allocate(static_cast<int64_t>(bytes.size()) + prisk::kHostBytesHeader);
  if (a.block_ == nullptr) throw std::runtime_error("out of host memory");
  auto* set = static_cast<prisk::HostBytes*>(a.block_);
  set->dimensions = 1;
  set->length = static_cast<int32_t>(bytes.size());
  if (!bytes.empty()) std::memcpy(set->data, bytes.data(), bytes.size());
  a.record_.bytes = set;
  a.record_.type = prisk::SDT_BIN;
  return a;
}

Arg Arg::Int(int32_t v) {
  Arg a;
  a.record_.intValue = v;
  a.record_.type = prisk::SDT_INT;
  return a;
}

Arg Arg::Int64(int64_t v) {
  Arg a;
  a.record_.int64Value = v;
  a.record_.type = prisk::SDT_INT64;
  return a;
}

Arg Arg::Bool(bool v) {
  Arg a;
  a.record_.boolValue = v ? 1 : 0;
  a.record_.type = prisk::SDT_BOOL;
  return a;
}

Arg Arg::Omit() { return Arg(); }

// The record points at the caller's own variable. block_ stays unset, so the destructor does not
// free it, and the variable must outlive the call.
Arg Arg::OutInt(int32_t* slot) {
  Arg a;
  a.record_.intVariable = slot;
  a.record_.type = prisk::SDT_INT;
  return a;
}

Arg Arg::Object(void** block) {
  Arg a;
  a.record_.objectBlock = block;
  a.record_.type = prisk::SDT_PRISK_JSON;
  return a;
}

Arg::~Arg() {
  // Only Text and Bytes set block_; the other kinds have nothing to release.
  if (block_ != nullptr) host_->Registry().Free(block_);
}

// ---- the library -----------------------------------------------------------------------

Library::Library(const std::string& path) {
  std::string error;
  host_ = eplhost::Host::Open(path, error);
  if (!host_) throw std::runtime_error("cannot load " + path + ": " + error);
  // Made from the host, so it can be created only after the library has loaded.
  variables_ = std::make_unique<eplhost::ClassVariables>(*host_);
}

int Library::Command(const char* english) const {
  auto index = host_->FindCommand(english);
  if (!index) throw std::runtime_error(std::string("no command ") + english);
  return *index;
}

int64_t Library::Call(int command, const std::vector<const Arg*>& args) {
  return Call(command, args, {});
}

int64_t Library::Call(int command, const std::vector<const Arg*>& args,
                      const std::function<void(const char*, size_t)>& take) {
  // Clearing keeps the capacity, so repeated calls with no more arguments than before do not
  // allocate here during a timed run.
  records_.clear();
  for (const Arg* a : args) records_.push_back(a->Record());
  // Zeroed first, so a command that leaves the result untouched reads as null or 0.
  prisk::HostValue result{};
  host_->Invoke(command, result, records_);
  const prisk::CmdInfo& info = host_->Command(command);
  eplhost::AllocationRegistry& registry = host_->Registry();
  // Tested before the type, because for an array info.result names the type of its elements. The
  // return value is then the element count, and take is not called.
  if ((info.state & prisk::CT_RETURN_ARRAY_DATA) != 0) {
    if (result.array == nullptr) return 0;
    int64_t count = result.array->count;
    if (info.result == prisk::SDT_TEXT) {
      // Each text element is a block of its own. They go first, since their addresses are stored
      // in the array block freed after them.
      for (int32_t i = 0; i < result.array->count; ++i) {
        if (result.array->elements[i] != 0)
          registry.Free(reinterpret_cast<void*>(result.array->elements[i]));
      }
    }
    registry.Free(result.array);
    return count;
  }
  switch (info.result) {
    case prisk::SDT_TEXT: {
      if (result.text == nullptr) return 0;
      size_t n = std::strlen(result.text);
      // The pointer is valid only during this call, since the block is freed next; take must copy
      // what it wants to keep. A null result returns 0 without calling take.
      if (take) take(result.text, n);
      registry.Free(result.text);
      return static_cast<int64_t>(n);
    }
    case prisk::SDT_BIN: {
      if (result.bytes == nullptr) return 0;
      size_t n = static_cast<size_t>(result.bytes->length);
      if (take) take(reinterpret_cast<const char*>(result.bytes->data), n);
      registry.Free(result.bytes);
      return static_cast<int64_t>(n);
    }
    case prisk::SDT_BOOL:
      return result.boolValue;
    case prisk::SDT_INT64:
      return result.int64Value;
    default:
      return result.intValue;
  }
}

// ---- rows ------------------------------------------------------------------------------

RowSink::RowSink(const std::string& path) : file_(std::fopen(path.c_str(), "ab")) {
  // The file is opened for appending, so rows from several runs collect in it. Throwing here means
  // the destructor does not run and never closes a null file.
  if (file_ == nullptr) throw std::runtime_error("cannot write " + path);
}
RowSink::~RowSink() { std::fclose(file_); }

void RowSink::Add(const Row& row) {
  nlohmann::json j = {
      {"table", row.table},   {"workload", row.workload}, {"anchor", row.anchor},
      {"ours", row.ours},     {"theirs", row.theirs},     {"ratio", row.ratio},
      {"target", row.target}, {"kind", row.kind},         {"ours_value", row.ours_value},
      {"memory", row.memory}, {"ceiling", row.ceiling}};
  // One JSON object per line. dump() throws on text that is not valid UTF-8, so the row's strings
  // must be UTF-8.
  std::string line = j.dump() + "\n";
  std::fwrite(line.data(), 1, line.size(), file_);
  // Flushed row by row, so finished rows are in the file even if a later measurement ends the
  // process.
  std::fflush(file_);
  std::fprintf(stderr, "  %-52s %14s %14s  %5.2f\n", row.workload.c_str(), row.ours.c_str(),
               row.theirs.c_str(), row.ratio);
}

std::string Fixed(double v, int digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
  return buffer;
}

std::string Mbps(double bytes, double seconds) {
  // A MB here is 1,048,576 bytes. 52,428,800 bytes in 0.8 s print as "62.5 MB/s"; in 0.25 s they
  // print as "200 MB/s", without a decimal.
  double v = bytes / 1048576.0 / seconds;
  return Fixed(v, v < 100 ? 1 : 0) + " MB/s";
}

double FreshCopySeconds(const std::string& source, int reps, bool largePages) {
  const size_t bytes = source.size();
  return Median(reps, [&] {
    // Allocated anew and left uninitialised in every run, so the time includes getting the memory
    // and freeing it, not just copying.
    std::unique_ptr<char[]> copy(new char[bytes]);
#ifndef _WIN32
    if (largePages && bytes >= prisk::platform::kLargeBlockSize) {
      // The advice has to come before the copy, because it influences how pages are supplied when
      // they are first written.
      prisk::platform::AdviseLargeBlock(copy.get(), bytes);
    }
#else
    (void)largePages;
#endif
    std::memcpy(copy.get(), source.data(), bytes);
    // The volatile read uses the copied data, so the compiler cannot drop the copy as unused.
    volatile char sink = copy[bytes / 2];
    (void)sink;
  });
}

// The speed of a plain copy of this many bytes into a new block, under the large-page advice where
// it applies: a yardstick for commands that must fill a block of that size.
std::string CeilingFor(size_t bytes, int reps) {
  std::string source(bytes, 'x');
  return Mbps(static_cast<double>(bytes), FreshCopySeconds(source, reps, true));
}

std::string Copy(const char* data, size_t size) { return std::string(data, size); }

}  // namespace bench
