// `eplhost call`: one command called with arguments written on the command line, each read by
// the declared type of its argument, and its result printed for a person.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "json_types.h"

#include "class_variables.h"
#include "host.h"

namespace eplhost {

struct CliCallOptions {
  std::string outFile;  // a byte-set result goes to this file instead of standard output
  std::string json;     // with hasJson: a method's fresh object parses this text first
  bool hasJson = false;
  CopyConvention convention = CopyConvention::kHost;
};

// The JSON argument form for one command-line argument of the declared type. Output
// arguments, class values and files are handled by RunCliCall; this is the plain part.
// RunError for a value that does not read as the type. Integers are decimal, 0x hexadecimal or,
// with a host, a constant of its library written as EPL does (#URL编码.UTF8); booleans are
// 真, 假, true, false, 1 or 0.
Json CliArgumentForm(const prisk::ArgInfo& declared, const std::string& text,
                     const Host* host = nullptr);

// Calls the command and prints its result, then the output variables as NAME=value lines.
// Returns the exit code: 0, or 1 when the library broke a host rule (a result block the host
// never allocated, a bad free, a leak). RunError for bad input.
int RunCliCall(Host& host, const std::string& command, const std::vector<std::string>& args,
               const CliCallOptions& options, std::ostream& out, std::ostream& err);

}  // namespace eplhost
