// The code-page service on Windows: the API itself, with flags 0 and no default character.
#include "platform/codepage.h"
#include "platform/win32/windows_api.h"

namespace prisk::platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 units are Windows wide characters");

int32_t MultiByteToWide(CodePage cp, const char* bytes, int32_t count, char16_t* out,
                        int32_t capacity) {
  if (bytes == nullptr || count <= 0 || capacity < 0) return 0;
  return MultiByteToWideChar(cp == CodePage::kUtf8 ? CP_UTF8 : CP_ACP, 0, bytes, count,
                             reinterpret_cast<wchar_t*>(out), capacity);
}

int32_t WideToMultiByte(CodePage cp, const char16_t* units, int32_t count, char* out,
                        int32_t capacity) {
  if (units == nullptr || count <= 0 || capacity < 0) return 0;
  return WideCharToMultiByte(cp == CodePage::kUtf8 ? CP_UTF8 : CP_ACP, 0,
                             reinterpret_cast<const wchar_t*>(units), count, out, capacity,
                             nullptr, nullptr);
}

bool ConvertsAnsiUtf8Directly() { return false; }
void AdviseLargeBuffer(void*, size_t) {}
int32_t AnsiToUtf8Direct(const char*, int32_t, char*, int32_t) { return 0; }
int32_t Utf8ToAnsiDirect(const char*, int32_t, char*, int32_t) { return 0; }

}  // namespace prisk::platform
