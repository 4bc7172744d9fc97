// Size formatting command: 澄砾格式化文件大小.
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"
#include "util/size_format.h"

namespace prisk::commands {

PRISK_DEFINE_COMMAND(PriskFormatSize) {
  result->text = MakeHostText(FormatSize(ReadInt64(args[0])));
}

}  // namespace prisk::commands
