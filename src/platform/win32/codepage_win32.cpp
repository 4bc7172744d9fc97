// The code-page service on Windows: the API itself, with flags 0 and no default character.
// ANSI and UTF-8 convert into each other through the UTF-16 units, as two API calls.
#include <cstdlib>

#include "platform/codepage.h"
#include "platform/win32/windows_api.h"

namespace prisk::platform {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 units are Windows wide characters");

UINT CodePageId(CodePage cp) { return cp == CodePage::kUtf8 ? CP_UTF8 : CP_ACP; }

// The units of `count` bytes of code page `from`, the part up to their first zero unit on to
// code page `to`. The units go into a buffer of one unit a byte (the most any code page gives),
// or of the size the API asks for should one not do.
int32_t ThroughUnits(UINT from, UINT to, const char* bytes, int32_t count, char* out,
                     int32_t capacity) {
  if (bytes == nullptr || count <= 0 || capacity < 0) return 0;
  int32_t room = count;
  auto* units = static_cast<wchar_t*>(std::malloc(static_cast<size_t>(room) * sizeof(wchar_t)));
  if (units == nullptr) return 0;
  int32_t n = MultiByteToWideChar(from, 0, bytes, count, units, room);
  if (n == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    room = MultiByteToWideChar(from, 0, bytes, count, nullptr, 0);
    void* larger =
        room > 0 ? std::realloc(units, static_cast<size_t>(room) * sizeof(wchar_t)) : nullptr;
    if (larger != nullptr) {
      units = static_cast<wchar_t*>(larger);
      n = MultiByteToWideChar(from, 0, bytes, count, units, room);
    }
  }
  int32_t upToZero = 0;
  while (upToZero < n && units[upToZero] != 0) ++upToZero;
  int32_t size = upToZero == 0
                     ? 0
                     : WideCharToMultiByte(to, 0, units, upToZero, out, capacity, nullptr, nullptr);
  std::free(units);
  return size;
}

}  // namespace

int32_t MultiByteToWide(CodePage cp, const char* bytes, int32_t count, char16_t* out,
                        int32_t capacity) {
  if (bytes == nullptr || count <= 0 || capacity < 0) return 0;
  return MultiByteToWideChar(CodePageId(cp), 0, bytes, count, reinterpret_cast<wchar_t*>(out),
                             capacity);
}

int32_t WideToMultiByte(CodePage cp, const char16_t* units, int32_t count, char* out,
                        int32_t capacity) {
  if (units == nullptr || count <= 0 || capacity < 0) return 0;
  return WideCharToMultiByte(CodePageId(cp), 0, reinterpret_cast<const wchar_t*>(units), count, out,
                             capacity, nullptr, nullptr);
}

int32_t AnsiToUtf8(const char* bytes, int32_t count, char* out, int32_t capacity) {
  return ThroughUnits(CP_ACP, CP_UTF8, bytes, count, out, capacity);
}

// The API never writes past the result.
int32_t AnsiToUtf8WithSlack(const char* bytes, int32_t count, char* out, int32_t capacity) {
  return ThroughUnits(CP_ACP, CP_UTF8, bytes, count, out, capacity);
}

int32_t Utf8ToAnsi(const char* bytes, int32_t count, char* out, int32_t capacity) {
  return ThroughUnits(CP_UTF8, CP_ACP, bytes, count, out, capacity);
}

}  // namespace prisk::platform
