// The code-page service on Linux: our own UTF-8 codec and the code page 936 tables read off
// Windows, giving what MultiByteToWideChar / WideCharToMultiByte give there.
#include <sys/mman.h>

#include <cstdint>

#include "encoding/codepage_utf8.h"
#include "encoding/cp936_codec.h"
#include "platform/codepage.h"

namespace prisk::platform {

int32_t MultiByteToWide(CodePage cp, const char* bytes, int32_t count, char16_t* out,
                        int32_t capacity) {
  return cp == CodePage::kUtf8 ? utf8::ToWide(bytes, count, out, capacity)
                               : cp936::ToWide(bytes, count, out, capacity);
}

int32_t WideToMultiByte(CodePage cp, const char16_t* units, int32_t count, char* out,
                        int32_t capacity) {
  return cp == CodePage::kUtf8 ? utf8::FromWide(units, count, out, capacity)
                               : cp936::FromWide(units, count, out, capacity);
}

bool ConvertsAnsiUtf8Directly() { return true; }

void AdviseLargeBuffer(void* buffer, size_t size) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  if (size < 4 * kHuge) return;
  uintptr_t begin = (reinterpret_cast<uintptr_t>(buffer) + kHuge - 1) & ~(kHuge - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + size) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

int32_t AnsiToUtf8Direct(const char* bytes, int32_t count, char* out, int32_t capacity) {
  return cp936::ToUtf8(bytes, count, out, capacity);
}

int32_t Utf8ToAnsiDirect(const char* bytes, int32_t count, char* out, int32_t capacity) {
  return cp936::FromUtf8(bytes, count, out, capacity);
}

}  // namespace prisk::platform
