// URL opening command: 澄砾打开指定网址 hands the address to the system's default handler.
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"
#include "platform/shell.h"

namespace prisk::commands {

PRISK_DEFINE_COMMAND(PriskOpenURL) {
  const char* address = args[0].text != nullptr ? args[0].text : "";
  platform::OpenWithDefaultHandler(address);
}

}  // namespace prisk::commands
