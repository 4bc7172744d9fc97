// Set-up of the statically linked library (PriskHttp_static.lib): what a DLL's start-up would
// have done, done on the first call instead, since a program linked by a foreign linker runs no
// start-up code of ours.
#pragma once

namespace prisk::platform {

// Binds the library's private imports of system functions, registers its unwind tables and runs
// its few static constructors, once per process; thread-safe, and a single load once done.
// False when the set-up failed (a system DLL or one of its functions missing, as on a Windows
// older than the library needs): nothing of the library may run.
bool EnsureStaticSetUp();

}  // namespace prisk::platform
