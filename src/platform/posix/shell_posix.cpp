// Default-handler opening on Linux: xdg-open with the address as its one argument, no shell.
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <thread>

#include "platform/shell.h"

extern char** environ;

namespace prisk::platform {

void OpenWithDefaultHandler(const char* address) {
  char program[] = "xdg-open";
  char* argv[] = {program, const_cast<char*>(address), nullptr};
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
