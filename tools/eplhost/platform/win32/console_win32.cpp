// Command line and standard streams on Windows: the narrow argv is in the ANSI code page and
// would lose characters it lacks, so the arguments are taken from the UTF-16 command line.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include "console.h"
#include "platform/win32/eplhost_windows_api.h"

namespace eplhost {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> out;
  for (int i = 1; i < count; ++i) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
    out.push_back(arg);
  }
  LocalFree(wide);
  return out;
}

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
}

}  // namespace eplhost
