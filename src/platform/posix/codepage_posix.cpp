// The code-page service on Linux: our own UTF-8 codec and the code page 936 tables read off
// Windows, giving what MultiByteToWideChar / WideCharToMultiByte give there. ANSI and UTF-8
// convert into each other in one pass, without the units in between.
#include <cstddef>
#include <cstdint>

#include "platform/codepage.h"
#include "platform/memory.h"
#include "platform/posix/codepage/cp936_codec.h"
#include "platform/posix/codepage/utf8_codec.h"

namespace prisk::platform {
namespace {

// A conversion writes its output from start to end: for a large one, transparent huge pages
// spare most of the page faults of writing it.
template <class Unit>
void AdviseOutput(Unit* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return;
  const size_t size = static_cast<size_t>(capacity) * sizeof(Unit);
  if (size >= kLargeBlockSize) AdviseLargeBlock(out, size);
}

}  // namespace

int32_t MultiByteToWide(CodePage cp, const char* bytes, int32_t count, char16_t* out,
                        int32_t capacity) {
  AdviseOutput(out, capacity);
  return cp == CodePage::kUtf8 ? utf8::ToWide(bytes, count, out, capacity)
                               : cp936::ToWide(bytes, count, out, capacity);
}

int32_t WideToMultiByte(CodePage cp, const char16_t* units, int32_t count, char* out,
                        int32_t capacity) {
  AdviseOutput(out, capacity);
  return cp == CodePage::kUtf8 ? utf8::FromWide(units, count, out, capacity)
                               : cp936::FromWide(units, count, out, capacity);
}

int32_t AnsiToUtf8(const char* bytes, int32_t count, char* out, int32_t capacity) {
  AdviseOutput(out, capacity);
  return cp936::ToUtf8(bytes, count, out, capacity);
}

int32_t AnsiToUtf8WithSlack(const char* bytes, int32_t count, char* out, int32_t capacity) {
  AdviseOutput(out, capacity);
  return cp936::ToUtf8WithSlack(bytes, count, out, capacity);
}

int32_t Utf8ToAnsi(const char* bytes, int32_t count, char* out, int32_t capacity) {
  AdviseOutput(out, capacity);
  return cp936::FromUtf8(bytes, count, out, capacity);
}

}  // namespace prisk::platform
