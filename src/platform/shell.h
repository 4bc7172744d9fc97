// Opening an address with the user's default handler (normally the web browser).
#pragma once

namespace prisk::platform {

// Hands the address over unchanged; reports nothing when it cannot be opened.
void OpenWithDefaultHandler(const char* address);

}  // namespace prisk::platform
