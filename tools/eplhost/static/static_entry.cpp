// The entry point of eplhost_static.exe, a program linked by a Microsoft-format linker with no
// C runtime of its own: the host's pre-linked object sets itself up as the library does (its
// own private runtime, unwind tables and constructors), runs eplhost's command line, flushes
// the streams that no exit handler flushes, and fails when the library called any of the
// functions the clash object defines under the C runtime's and zlib's names.
#include <cstdio>
#include <iostream>

#include "platform/static_setup.h"
#include "platform/win32/eplhost_windows_api.h"

int EplhostMain(int argc, char** argv);
extern "C" int EplhostClashCalls();

// Entered by the system loader with a stack aligned to 4 bytes; GCC's code relies on 16.
extern "C" __attribute__((force_align_arg_pointer)) void EplhostStaticEntry() {
  if (!prisk::platform::EnsureStaticSetUp()) ExitProcess(4);
  char* noArguments[] = {nullptr};
  int code = EplhostMain(0, noArguments);
  std::cout.flush();
  std::cerr.flush();
  if (EplhostClashCalls() != 0) {
    std::cerr << "eplhost_static: the library called " << EplhostClashCalls()
              << " time(s) into the program's malloc/free/memcpy/operator new/inflate/crc32\n";
    code = 3;
  }
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(code));
}
