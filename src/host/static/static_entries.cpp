// The global definitions of PriskHttp_static.lib: every command function under its static-link
// name (__cdecl, the command signature) and the notify entry PriskHttp_ProcessNotifyLib
// (__stdcall, _PriskHttp_ProcessNotifyLib@12, with the undecorated name as an alias). Each runs
// the library's first-call set-up and then the very function the DLL's descriptor points at.
#include "host/commands.h"
#include "host/notify.h"
#include "host/static/static_names.h"
#include "platform/static_setup.h"

// The program's code (EPL's, Visual C++'s) keeps the stack aligned to 4 bytes only, while GCC's
// code, SSE paths included, relies on 16: every entry realigns it.
#define PRISK_STATIC_ENTRY_ATTRIBUTES __attribute__((force_align_arg_pointer))

#define PRISK_STATIC_ENTRY(Command, Name) \
  extern "C" PRISK_STATIC_ENTRY_ATTRIBUTES PRISK_COMMAND(Name) { \
    if (::prisk::platform::EnsureStaticSetUp()) ::prisk::commands::Command(result, argCount, args); \
  }
PRISK_FOR_EACH_STATIC_NAME(PRISK_STATIC_ENTRY)
#undef PRISK_STATIC_ENTRY

extern "C" PRISK_STATIC_ENTRY_ATTRIBUTES prisk::HostWord PRISK_STDCALL PriskHttp_ProcessNotifyLib(int32_t message,
                                                                   prisk::HostParam first,
                                                                   prisk::HostParam second) {
  if (!prisk::platform::EnsureStaticSetUp()) return -1;
  return prisk::ProcessNotifyLib(message, first, second);
}

// A caller may declare the notify entry without the stdcall decoration; both names are one
// function, which takes its three arguments off the stack.
asm(".globl _PriskHttp_ProcessNotifyLib\n"
    ".set _PriskHttp_ProcessNotifyLib, _PriskHttp_ProcessNotifyLib@12\n");
