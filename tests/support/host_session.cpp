// The test harness session over eplhost_core.
#include "host_session.h"

#include <gtest/gtest.h>

namespace prisk_test {

// Opens the library once per session and answers JSON requests through a runner built on that
// host. Call and Audit both go through Run, which gives an ok:false answer with the load error
// when the constructor got no host. ExpectCleanAudit belongs at the end of a test, since it
// releases the variables that later requests could name.
std::string LibraryPath() { return PRISK_TEST_BINARY_DIR "/bin/" EPLHOST_DEFAULT_LIBRARY; }

HostSession::HostSession(CopyConvention convention) {
  host_ = eplhost::Host::Open(LibraryPath(), loadError_);
  if (host_ == nullptr) {
    ADD_FAILURE() << "the library did not load: " << loadError_;
    return;
  }
  runner_ = std::make_unique<eplhost::JsonRunner>(*host_, convention);
}

HostSession::~HostSession() {
  // Variables go before the host that owns their memory.
  runner_.reset();
  host_.reset();
}

void HostSession::SetCopyConvention(CopyConvention convention) {
  if (runner_) runner_->SetCopyConvention(convention);
}

nlohmann::json HostSession::Run(const nlohmann::json& request) {
  if (!runner_) return {{"ok", false}, {"error", "the library did not load: " + loadError_}};
  return nlohmann::json(runner_->Answer(eplhost::Json(request)));
}

nlohmann::json HostSession::Call(const std::string& command, const nlohmann::json& args,
                                 const std::string& self) {
  nlohmann::json request = {{"call", command}, {"args", args}};
  if (!self.empty()) request["self"] = self;
  nlohmann::json answer = Run(request);
  // An answer without "ok" counts as failed too.
  if (!answer.value("ok", false)) {
    ADD_FAILURE() << "call failed: " << request.dump() << " -> " << answer.dump();
  }
  return answer;
}

nlohmann::json HostSession::Audit() { return Run({{"audit", true}}); }

void HostSession::ExpectCleanAudit() {
  if (!runner_) {
    ADD_FAILURE() << "the library did not load: " << loadError_;
    return;
  }
  // Variables still held would show up as live blocks, so they go before the count is taken.
  runner_->ReleaseAll();
  nlohmann::json audit = Audit();
  // The default of -1 makes an answer without the field miss the expected 0.
  EXPECT_EQ(audit.value("live_blocks", -1), 0) << "host blocks still live: " << audit.dump();
  EXPECT_EQ(audit.value("bad_frees", -1), 0) << "double or unknown frees: " << audit.dump();
  EXPECT_EQ(host_->Registry().ForeignThreadCalls(), 0)
      << "the library called the host from another thread";
}

}  // namespace prisk_test
