// The viewer method of the JSON class, not built yet: it gives its empty result (false).
#include <cstring>

#include "host/commands.h"

namespace prisk::commands {

PRISK_COMMAND(ViewJsonInfo) {
  (void)argCount;
  (void)args;
  std::memset(result->raw, 0, 8);
}

}  // namespace prisk::commands
