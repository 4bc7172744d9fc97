// The torture harness: a host session over the library linked into this program, with every
// command and the host callback wrapped so that the private-allocation counter of failing_new.h
// counts the library's own allocations only, and the driver that fails each allocation of a
// script in turn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host.h"
#include "json_runner.h"

namespace prisk_torture {

using Json = nlohmann::json;

enum class Failing {
  kHost,     // the n-th NRS_MALLOC of the library answers null
  kPrivate,  // the n-th operator new (or byte-buffer realloc) inside the library fails
};

class TortureSession {
 public:
  TortureSession();
  ~TortureSession();
  TortureSession(const TortureSession&) = delete;
  TortureSession& operator=(const TortureSession&) = delete;

  Json Run(const Json& request);
  eplhost::Host& Host() { return *host_; }
  // Frees every variable, then expects no live host block, no bad free and no host call from
  // another thread.
  void ExpectCleanAudit(const std::string& context);

 private:
  std::unique_ptr<eplhost::Host> host_;
  std::unique_ptr<eplhost::JsonRunner> runner_;
};

// NRS_MALLOC calls the library has made so far in this program.
int64_t HostAllocationCalls();

// One request of a script, with the partial results its command documents for a failure part
// way through: each matches a result holding the same members (a null member: any value).
struct Step {
  Step(Json request) : request(std::move(request)) {}  // NOLINT: scripts list plain requests
  Step(Json request, std::vector<Json> partial, bool outputPrefixes = false)
      : request(std::move(request)), partial(std::move(partial)), outputPrefixes(outputPrefixes) {}
  Json request;
  std::vector<Json> partial;
  bool outputPrefixes = false;  // an output text may also hold a leading part of the plain one
};

struct TortureFigures {
  int64_t allocations = 0;  // of the failing kind, in one plain run of the script
  int64_t failedRuns = 0;   // runs in which the armed allocation failed
};

// Runs the script once as it is (every answer must be ok), counting its allocations of the
// given kind, then once for each n from 1 to that count (at most `cap`) with the n-th one
// failing, each time in a new session. Until the failure, every answer equals the plain run's;
// in the call where it happens the result and each output are the plain run's, the empty
// value of their type or (the result) one of the step's partial results; afterwards anything may
// differ; nothing crashes, and the audit is clean at the end of every run.
TortureFigures Torture(const std::vector<Step>& script, Failing kind, int64_t cap = 300);

}  // namespace prisk_torture
