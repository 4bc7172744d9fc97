// Opening an address with the system's default handler.
#include "host/commands.h"
#include "host/host_calls.h"
#include "platform/shell.h"

namespace prisk::commands {

PRISK_COMMAND(PriskOpenURL) {
  (void)result;
  (void)argCount;
  RunGuarded(result, [&] {
    const char* address = args[0].text != nullptr ? args[0].text : "";
    platform::OpenWithDefaultHandler(address);
  });
}

}  // namespace prisk::commands
