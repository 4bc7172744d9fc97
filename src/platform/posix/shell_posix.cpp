// Default-handler opening on Linux: xdg-open with the address as its one argument, no shell.
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "platform/codepage.h"
#include "platform/shell.h"

extern char** environ;

namespace prisk::platform {
namespace {

// The ANSI (GBK) text as UTF-8, the encoding of the desktop's addresses and file names.
std::string AddressAsUtf8(const char* address) {
  size_t length = std::strlen(address);
  if (length == 0 || length > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 3)) {
    return std::string(address, length);
  }
  auto count = static_cast<int32_t>(length);
  int32_t size = AnsiToUtf8(address, count, nullptr, 0);
  std::string utf8(static_cast<size_t>(size), '\0');
  if (size > 0) utf8.resize(static_cast<size_t>(AnsiToUtf8(address, count, utf8.data(), size)));
  return utf8;
}

}  // namespace

void OpenWithDefaultHandler(const char* address) {
  std::string target = AddressAsUtf8(address);
  // xdg-open reads an argument starting with "-" as one of its options ("--manual" shows its
  // manual). No scheme starts with "-", so such a text names a file of the current folder, as
  // ShellExecute takes it; "./" says exactly that and cannot be read as an option.
  if (!target.empty() && target.front() == '-') target.insert(0, "./");
  char program[] = "xdg-open";
  char* argv[] = {program, target.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return;
  // Reap the child in the background so that no zombie is left behind; xdg-open returns as soon
  // as it has handed the address over.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace prisk::platform
