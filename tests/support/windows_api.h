// The Windows API for the suites that hold the library against the live calls: the library's
// own wrapper, and shlwapi (StrToIntEx), which only the tests call. Windows builds only.
#pragma once

#include "platform/win32/windows_api.h"

#include <shlwapi.h>
