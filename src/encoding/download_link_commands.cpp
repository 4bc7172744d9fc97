// Download-link command: 澄砾专用链转换.
#include "encoding/download_link.h"
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"

namespace prisk::commands {

// Unwraps the first argument to its plain address, then wraps that in the form the second argument
// numbers.
PRISK_DEFINE_COMMAND(PriskDownloadURLConvert) {
  result->text = MakeHostText(ConvertDownloadLink(ReadText(args[0]), ReadInt(args[1])));
}

}  // namespace prisk::commands
