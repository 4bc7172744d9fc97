// The one place eplhost's Windows sources include the Windows API headers. The host stand-in
// keeps its own wrapper rather than the library's (src/platform/win32/windows_api.h): it plays
// a separate program, the EPL host, and depends on nothing of the library but its ABI records.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
