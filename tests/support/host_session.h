// The test harness: a host stand-in session over the library built beside the test binary,
// driven with the same JSON requests as `eplhost run`.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "class_variables.h"
#include "host.h"
#include "json_runner.h"
#include "test_hex.h"  // the hex forms requests and answers carry bytes in

namespace prisk_test {

using eplhost::CopyConvention;

class HostSession {
 public:
  // Loads the library as EPL does (GetNewInf, descriptor check, callback). A library that does
  // not load is a test failure; every request then answers ok:false.
  explicit HostSession(CopyConvention convention = CopyConvention::kHost);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // One `eplhost run` request -> its answer.
  nlohmann::json Run(const nlohmann::json& request);
  // {"call":command,"self":self,"args":args}; a test failure when the answer is not ok. Returns
  // the whole answer.
  nlohmann::json Call(const std::string& command,
                      const nlohmann::json& args = nlohmann::json::array(),
                      const std::string& self = "");
  // The {"audit":true} answer.
  nlohmann::json Audit();
  // Frees every variable (class and output variables), then expects no live host block and no
  // bad free.
  void ExpectCleanAudit();

  void SetCopyConvention(CopyConvention convention);
  bool Loaded() const { return host_ != nullptr; }
  // For white-box use; null when the library did not load.
  eplhost::Host* Host() { return host_.get(); }

 private:
  std::unique_ptr<eplhost::Host> host_;
  std::unique_ptr<eplhost::JsonRunner> runner_;
  std::string loadError_;
};

// The library built beside the test binaries.
std::string LibraryPath();

}  // namespace prisk_test
