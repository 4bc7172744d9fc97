// The first-call set-up of the statically linked library. The pre-linked object carries its
// C++ runtime, libgcc, winpthreads and zlib as private code; nothing starts them, because the
// program's linker knows nothing of MinGW. In order:
//   1. system functions: every function and variable the object uses of msvcrt and the
//      system DLLs (kernel32 itself, user32, gdi32, wininet, shell32, oleaut32) goes through a
//      private import slot (cmake/static_lib/prelink.py makes them), filled here by
//      LoadLibraryA and GetProcAddress. So no msvcrt name is left for the program's own C
//      runtime to answer, and the program's import libraries need none of the newer functions
//      (GetTickCount64, ...) that a linker of 1998 with its kernel32.lib lacks;
//   2. the DWARF unwind tables are registered with the private libgcc, or no exception could be
//      caught (every command's guard relies on catching std::bad_alloc);
//   3. the static constructors run (the emergency exception-memory pool among them), from the
//      last to the first, as MinGW's start-up runs them.
// Until step 1 is complete only the core calls here are ordinary imports of the program:
// LoadLibraryA, GetProcAddress and Sleep (cmake/static_lib/kernel32_core.def, all in kernel32
// since Windows NT 3.1); nothing else may be called before it. A function a DLL of the
// running Windows lacks fails the set-up, and then every command gives its empty result.
// Built into the static library alone.
#include "platform/static_setup.h"

#include <atomic>

#include "platform/win32/windows_api.h"

extern "C" {
// Made by the pre-link: the slot table (DLL name, export name or ordinal, slot; grouped by DLL,
// closed by three nulls), the constructor list and the start of the unwind tables (ended by a
// zero word).
struct PriskStaticImport {
  const char* dll;
  const char* name;  // an ordinal when below 65536, as GetProcAddress takes it
  void** slot;
};
extern PriskStaticImport prisk_static_imports[];
extern void (*const prisk_static_ctors_begin[])();
extern void (*const prisk_static_ctors_end[])();
extern const char prisk_static_eh_frame[];
// libgcc's registration of a module's unwind tables; the object record is libgcc's own.
void __register_frame_info(const void* begin, void* object);
}

namespace prisk::platform {
namespace {

enum State : int { kNone, kBusy, kDone, kFailed };
std::atomic<int> g_state{kNone};
// libgcc's `struct object` for the registered tables: six words today, room to spare.
alignas(8) void* g_frameObject[16];

// Calls nothing but the core imports. The DLLs stay loaded: the library is never torn down.
bool BindImports() {
  const char* loaded = nullptr;
  HMODULE module = nullptr;
  for (PriskStaticImport* entry = prisk_static_imports; entry->dll != nullptr; ++entry) {
    if (entry->dll != loaded) {
      module = LoadLibraryA(entry->dll);
      if (module == nullptr) return false;
      loaded = entry->dll;
    }
    FARPROC address = GetProcAddress(module, entry->name);
    if (address == nullptr) return false;
    *entry->slot = reinterpret_cast<void*>(address);
  }
  return true;
}

bool SetUp() {
  if (!BindImports()) return false;
  __register_frame_info(prisk_static_eh_frame, g_frameObject);
  for (auto* ctor = prisk_static_ctors_end; ctor != prisk_static_ctors_begin;) (*--ctor)();
  return true;
}

}  // namespace

bool EnsureStaticSetUp() {
  int state = g_state.load(std::memory_order_acquire);
  if (state == kDone) return true;
  for (;;) {
    if (state == kNone &&
        g_state.compare_exchange_strong(state, kBusy, std::memory_order_acq_rel)) {
      bool ok = SetUp();
      g_state.store(ok ? kDone : kFailed, std::memory_order_release);
      return ok;
    }
    if (state == kDone) return true;
    if (state == kFailed) return false;
    // Another thread is setting up (a few milliseconds at most).
    Sleep(0);
    state = g_state.load(std::memory_order_acquire);
  }
}

}  // namespace prisk::platform
