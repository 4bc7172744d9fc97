// Default-handler opening through the Windows shell.
#include "platform/shell.h"
#include "platform/win32/windows_api.h"

namespace prisk::platform {

void OpenWithDefaultHandler(const char* address) {
  ShellExecuteA(nullptr, "Open", address, nullptr, nullptr, SW_SHOW);
}

}  // namespace prisk::platform
