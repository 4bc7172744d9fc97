// Large-page advice on Windows: none (large pages there need a privilege the host lacks).
#include "platform/memory.h"

namespace prisk::platform {

void AdviseLargeBlock(void*, size_t) {}

}  // namespace prisk::platform
