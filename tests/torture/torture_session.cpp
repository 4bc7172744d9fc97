// The torture harness: the wrapped descriptor, the session and the driver.
#include "torture_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

#include "compress/byte_buffer.h"
#include "failing_new.h"
#include "host/abi.h"

// The library's descriptor entry point, linked straight into this program. WrappedDescriptor calls
// it, and sessions attach to the copy made there, so each command and notification of a script
// passes through a wrapper.
extern "C" const prisk::LibInfo* PRISK_STDCALL GetNewInf();

namespace prisk_torture {
namespace {

// The library's real entries, filled by WrappedDescriptor before a host can attach;
// WrappedCommand<I> calls slot I.
std::array<prisk::CommandFunction, prisk::kCommandCount> g_commands{};
prisk::NotifyFunction g_notify = nullptr;
// Atomic because it is read on whichever thread the library calls back from. It is null until the
// host sends NL_SYS_NOTIFY_FUNCTION.
std::atomic<prisk::NotifyFunction> g_hostCallback{nullptr};
// Runs on over all sessions and is never reset, so Torture works with the difference between two
// readings.
std::atomic<int64_t> g_hostAllocationCalls{0};

// The host's callback as the library sees it: the host's own bookkeeping is not counted as the
// library's memory.
prisk::HostWord PRISK_STDCALL WrappedCallback(int32_t message, prisk::HostParam first,
                                              prisk::HostParam second) {
  // Covers the rest of the function. Without it, memory the host takes for its records would raise
  // the private count and could use up the armed failure.
  HostCodeScope host;
  if (message == prisk::NRS_MALLOC) ++g_hostAllocationCalls;
  prisk::NotifyFunction callback = g_hostCallback.load();
  return callback != nullptr ? callback(message, first, second) : 0;
}

prisk::HostWord PRISK_STDCALL WrappedNotify(int32_t message, prisk::HostParam first,
                                            prisk::HostParam second) {
  // The host hands over its callback here. It is kept aside and the library gets WrappedCallback
  // instead; otherwise the library would call the host directly and its NRS_MALLOC calls would go
  // uncounted.
  if (message == prisk::NL_SYS_NOTIFY_FUNCTION) {
    g_hostCallback.store(reinterpret_cast<prisk::NotifyFunction>(first));
    first = reinterpret_cast<prisk::HostParam>(&WrappedCallback);
  }
  EnterLibrary();
  const prisk::HostWord answer = g_notify(message, first, second);
  LeaveLibrary();
  return answer;
}

// A command entry is a bare function pointer with no room for an index, so the slot number is
// compiled in: WrappedCommand<3> calls g_commands[3].
template <size_t I>
void PRISK_CDECL WrappedCommand(prisk::HostValue* result, int32_t argCount,
                                prisk::HostValue* args) {
  EnterLibrary();
  g_commands[I](result, argCount, args);
  LeaveLibrary();
}

// Expands the indices into a table in slot order: for 0, 1, 2 it gives WrappedCommand<0>, <1>,
// <2>.
template <size_t... I>
constexpr std::array<prisk::CommandFunction, sizeof...(I)> MakeWrappers(std::index_sequence<I...>) {
  return {&WrappedCommand<I>...};
}
// Needs static storage, because the descriptor copy keeps a pointer to this data for the rest of
// the program.
constexpr std::array<prisk::CommandFunction, prisk::kCommandCount> kWrappers =
    MakeWrappers(std::make_index_sequence<prisk::kCommandCount>());

// The library's descriptor with its commands and notify entry wrapped.
const prisk::LibInfo* WrappedDescriptor() {
  // Built on first use and shared by every later session, so the real entries are read just once.
  static const prisk::LibInfo wrapped = [] {
    const prisk::LibInfo* real = GetNewInf();
    for (size_t i = 0; i < g_commands.size(); ++i) g_commands[i] = real->commandFunctions[i];
    g_notify = real->notify;
    // A shallow copy: fields not replaced below still point at the library's own tables, and the
    // library's descriptor stays unchanged.
    prisk::LibInfo copy = *real;
    copy.commandFunctions = kWrappers.data();
    copy.notify = &WrappedNotify;
    // The byte buffers (gzip, HTTP bodies) take their memory from realloc.
    prisk::ByteBuffer::SetReallocFunction(&CountedRealloc);
    return copy;
  }();
  return &wrapped;
}

// The empty value of a result's type: null text or byte set, 0, false, an empty array. An object
// result names a variable holding whatever object the method made; it passes here, and the
// audit checks that it is released.
bool IsEmptyValue(const Json& value) {
  // The first known member decides, so the order of the tests matters. An object with no members,
  // or with none of the known ones, does not count as empty.
  if (value.is_null()) return true;
  if (!value.is_object() || value.size() == 0) return false;
  if (value.contains("text")) return value["text"].is_null();
  if (value.contains("bytes")) return value["bytes"].is_null();
  if (value.contains("bytes_hex")) return value["bytes_hex"] == "";
  if (value.contains("int")) return value["int"] == 0;
  // 64-bit numbers travel as strings in these answers, hence "0" and not 0.
  if (value.contains("int64")) return value["int64"] == "0";
  if (value.contains("double")) return value["double"] == 0;
  if (value.contains("bool")) return value["bool"] == false;
  if (value.contains("date")) return true;  // the computer's clock stands in for a lost date
  if (value.contains("array")) return value["array"].empty();
  return value.contains("obj");
}

// Members of the result that the partial does not name are ignored. The partial {"int64": null}
// accepts {"int64": "5"}, while a non-null member must be equal.
bool MatchesPartial(const Json& result, const Json& partial) {
  if (!result.is_object()) return false;
  for (auto it = partial.begin(); it != partial.end(); ++it) {
    if (!result.contains(it.key())) return false;
    if (!it.value().is_null() && result[it.key()] != it.value()) return false;
  }
  return true;
}

// Judges the one step in which the allocation failed, and sets why only when it returns false.
bool FailedRunAnswerAcceptable(const Step& step, const Json& plain, const Json& failed,
                               std::string& why) {
  if (!failed.value("ok", false)) {
    why = "not ok";
    return false;
  }
  if (!plain.contains("result")) return true;  // new, free, assign
  const Json& result = failed.value("result", Json());
  const bool partial = std::any_of(step.partial.begin(), step.partial.end(),
                                   [&](const Json& p) { return MatchesPartial(result, p); });
  if (result != plain["result"] && !IsEmptyValue(result) && !partial) {
    why = "result neither the plain one nor empty";
    return false;
  }
  const Json& outs = failed.value("outs", Json::object());
  // Goes through the plain run's outputs. One missing from the failed answer reads as null and so
  // passes as empty.
  for (auto it = plain["outs"].begin(); it != plain["outs"].end(); ++it) {
    const Json out = outs.value(it.key(), Json());
    // Compares hex digits: with a plain output of 414243, the outputs 41 and 4142 pass and 42 does
    // not.
    const bool prefix =
        step.outputPrefixes && out.contains("hex") && it.value().contains("hex") &&
        it.value()["hex"].get<std::string>().starts_with(out["hex"].get<std::string>());
    if (out != it.value() && !IsEmptyValue(out) && !prefix) {
      why = "output " + it.key() + " neither the plain one nor empty";
      return false;
    }
  }
  return true;
}

// The host figure comes from this session's own registry, the private one from a program-wide flag
// that belongs to the last arming. Torture only asks whether the answer is nonzero.
int64_t FailuresSoFar(TortureSession& session, Failing kind) {
  if (kind == Failing::kHost) return session.Host().Registry().Report().failedAllocs;
  return PrivateFailureFired() ? 1 : 0;
}

}  // namespace

int64_t HostAllocationCalls() { return g_hostAllocationCalls.load(); }

TortureSession::TortureSession() {
  std::string error;
  host_ = eplhost::Host::Attach(WrappedDescriptor(), error);
  // A constructor cannot return an error, so the refusal is recorded as a test failure. runner_
  // stays null, which makes Run answer "not ok" and ExpectCleanAudit do nothing.
  if (host_ == nullptr) {
    ADD_FAILURE() << "the descriptor was refused: " << error;
    return;
  }
  runner_ = std::make_unique<eplhost::JsonRunner>(*host_);
}

TortureSession::~TortureSession() {
  // The runner was built on *host_, so it goes first.
  runner_.reset();
  host_.reset();
}

Json TortureSession::Run(const Json& request) {
  if (!runner_) return {{"ok", false}, {"error", "no session"}};
  return Json(runner_->Answer(eplhost::Json(request)));
}

void TortureSession::ExpectCleanAudit(const std::string& context) {
  if (!runner_) return;
  // Must come before the report: variables the script left behind still own host blocks, which
  // would show up as live.
  runner_->ReleaseAll();
  const eplhost::AuditReport report = host_->Registry().Report();
  EXPECT_EQ(report.liveBlocks, 0) << "host blocks still live " << context;
  EXPECT_EQ(report.BadFrees(), 0) << "double or unknown frees " << context;
  EXPECT_EQ(host_->Registry().ForeignThreadCalls(), 0)
      << "host called from another thread " << context;
}

// The plain run supplies both the number of allocations to fail and the expected answers, kept by
// step index. The script therefore has to allocate the same way each time, or the n-th allocation
// would mean a different one in each run.
TortureFigures Torture(const std::vector<Step>& script, Failing kind, int64_t cap) {
  TortureFigures figures;
  std::vector<Json> plain;
  {
    TortureSession session;
    // Counting starts after the session is built, and the failing runs arm at the same point, so
    // what attaching allocates shifts neither count.
    const int64_t hostBefore = HostAllocationCalls();
    ArmPrivateFailure(0);
    for (const Step& step : script) {
      plain.push_back(session.Run(step.request));
      EXPECT_TRUE(plain.back().value("ok", false))
          << "plain run: " << step.request.dump() << " -> " << plain.back().dump();
    }
    // Read before the audit, since releasing the variables can run library code and move the
    // counters.
    figures.allocations =
        kind == Failing::kHost ? HostAllocationCalls() - hostBefore : CountedAllocations();
    session.ExpectCleanAudit("after the plain run");
  }
  EXPECT_GT(figures.allocations, 0) << "the script allocates nothing of this kind";

  // With 1000 allocations and a cap of 300, only the first 300 are failed; with 12, all 12 are.
  const int64_t last = std::min(figures.allocations, cap);
  for (int64_t n = 1; n <= last; ++n) {
    const std::string context = "with allocation " + std::to_string(n) + " failing";
    TortureSession session;
    if (kind == Failing::kHost) {
      EXPECT_TRUE(session.Run({{"fail_host_alloc", n}}).value("ok", false));
      // Arming with 0 keeps private memory working, so that just one kind fails in a run.
      ArmPrivateFailure(0);
    } else {
      ArmPrivateFailure(n);
    }
    bool failed = false;
    for (size_t i = 0; i < script.size(); ++i) {
      const Json answer = session.Run(script[i].request);
      // The remaining steps still run, to show that the library keeps working on what the failure
      // left behind.
      if (failed) continue;  // later answers may differ: an earlier step lost its work
      // Asked after each step, so the first nonzero answer marks the step in which the allocation
      // failed.
      failed = FailuresSoFar(session, kind) != 0;
      if (!failed) {
        EXPECT_EQ(answer, plain[i]) << script[i].request.dump() << " " << context << " (before it)";
        continue;
      }
      std::string why;
      EXPECT_TRUE(FailedRunAnswerAcceptable(script[i], plain[i], answer, why))
          << script[i].request.dump() << " " << context << ": " << why
          << "\n  plain:  " << plain[i].dump() << "\n  failed: " << answer.dump();
    }
    // Both kinds are disarmed before the audit, so that a failure not yet used up cannot strike
    // during the release.
    ArmPrivateFailure(0);
    session.Run({{"fail_host_alloc", 0}});
    EXPECT_TRUE(failed) << "allocation " << n << " was never reached: the counts vary";
    figures.failedRuns += failed;
    session.ExpectCleanAudit(context);
    // HasFailure covers the whole test so far, so a failure in the plain run also ends this loop
    // after n = 1.
    if (::testing::Test::HasFailure()) break;  // one broken n is enough to read
  }
  return figures;
}

}  // namespace prisk_torture
