// The command line and the standard streams as the CLI needs them on every platform: arguments
// as UTF-8, and output bytes written as they are (no line-ending translation).
#pragma once

#include <string>
#include <vector>

namespace eplhost {

// The program's arguments without the program name, as UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Standard input and output in binary mode.
void UseBinaryStandardStreams();

}  // namespace eplhost
