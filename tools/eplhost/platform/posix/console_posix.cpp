// Command line and standard streams on Linux: arguments already arrive as UTF-8 bytes.
#include "console.h"

namespace eplhost {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void UseBinaryStandardStreams() {}

}  // namespace eplhost
