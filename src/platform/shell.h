// Opening an address with the user's default handler (normally the web browser).
#pragma once

namespace prisk::platform {

// Hands the address over as the handler reads it: unchanged on Windows; on Linux as UTF-8, and a
// text starting with "-" as the file of that name in the current folder, never as an option of
// the handler. Reports nothing when it cannot be opened.
void OpenWithDefaultHandler(const char* address);

}  // namespace prisk::platform
