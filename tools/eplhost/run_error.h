// The error of a request the host stand-in cannot carry out (a bad argument form, an unknown
// name); the runner turns it into an answer, the CLI into a message and exit code 2.
#pragma once

#include <stdexcept>
#include <string>

namespace eplhost {

class RunError : public std::runtime_error {
 public:
  explicit RunError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace eplhost
