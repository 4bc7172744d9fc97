// CodePageConverter: each conversion gives a buffer of exactly the converted size plus the
// terminator, through the platform's code-page service.
#include "encoding/codepage_converter.h"

#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"

namespace prisk {
namespace {

using platform::CodePage;

int32_t MeasureUpToTerminator(const char* s) { return static_cast<int32_t>(std::strlen(s)); }

int32_t MeasureUpToTerminator(const char16_t* s) {
  const char16_t* p = s;
  while (*p != 0) ++p;
  return static_cast<int32_t>(p - s);
}

int32_t Call(CodePage cp, const char* src, int32_t count, char16_t* out, int32_t capacity) {
  return platform::MultiByteToWide(cp, src, count, out, capacity);
}

int32_t Call(CodePage cp, const char16_t* src, int32_t count, char* out, int32_t capacity) {
  return platform::WideToMultiByte(cp, src, count, out, capacity);
}

// Most units or bytes `count` source elements can give: a byte gives at most one unit, a unit
// at most two ANSI (code page 936) or three UTF-8 bytes.
int64_t UpperBound(CodePage, const char*, int32_t count) { return count; }
int64_t UpperBound(CodePage cp, const char16_t*, int32_t count) {
  return static_cast<int64_t>(count) * (cp == CodePage::kUtf8 ? 3 : 2);
}

// Fills `slot` with what `convert(out, capacity)` gives under the platform's size-query rules
// (capacity 0 asks for the size; 0 means nothing or no fit). The result is what a size query
// followed by a conversion into a buffer of exactly that size gives. To read the source once
// rather than twice, the conversion first goes into a buffer of the largest size it can need
// (`bound`), which is then shrunk to the exact size; pages never written cost nothing. When that
// buffer cannot be had, or the result does not fit it (an ANSI code page other than 936), the
// size query and the exact buffer are used.
template <class Dst, class Convert>
Dst* Fill(int64_t bound, Dst*& slot, int32_t& length, Convert convert) {
  Dst* buffer = nullptr;
  int32_t size = 0;
  if (bound < INT32_MAX) {
    buffer = static_cast<Dst*>(std::malloc((static_cast<size_t>(bound) + 1) * sizeof(Dst)));
    if (buffer != nullptr) {
      size = convert(buffer, static_cast<int32_t>(bound));
      if (size > 0) {
        if (void* exact = std::realloc(buffer, (static_cast<size_t>(size) + 1) * sizeof(Dst)))
          buffer = static_cast<Dst*>(exact);
      } else {
        std::free(buffer);
        buffer = nullptr;
      }
    }
  }
  if (buffer == nullptr) {
    size = convert(static_cast<Dst*>(nullptr), 0);
    if (size <= 0) return nullptr;
    buffer = static_cast<Dst*>(std::malloc((static_cast<size_t>(size) + 1) * sizeof(Dst)));
    if (buffer == nullptr) return nullptr;
    if (convert(buffer, size) != size) {
      std::free(buffer);
      return nullptr;
    }
  }
  buffer[size] = 0;
  slot = buffer;
  length = size;
  return buffer;
}

template <class Slot>
void Empty(Slot*& slot, int32_t& length) {
  std::free(slot);
  slot = nullptr;
  length = 0;
}

// One conversion step into `slot`. A null source or a count of 0 leaves the slot as it was;
// otherwise the slot is emptied first and filled only when the conversion gives something.
template <class Src, class Dst>
Dst* ConvertInto(CodePage cp, const Src* src, int32_t count, Dst*& slot, int32_t& length) {
  if (src == nullptr || count == 0) return nullptr;
  Empty(slot, length);
  if (count == -1) count = MeasureUpToTerminator(src);
  if (count <= 0) return nullptr;
  return Fill(UpperBound(cp, src, count), slot, length,
              [&](Dst* out, int32_t capacity) { return Call(cp, src, count, out, capacity); });
}

// One composition into `slot` by the service's `compose`, whose result `bound(bytes, count)`
// bounds; the slot rules of ConvertInto.
template <class Service, class Bound>
char* Compose(Service compose, Bound bound, const char* bytes, int32_t count, char*& slot,
              int32_t& length) {
  if (bytes == nullptr || count == 0) return nullptr;
  Empty(slot, length);
  if (count == -1) count = MeasureUpToTerminator(bytes);
  if (count <= 0) return nullptr;
  return Fill(bound(bytes, count), slot, length,
              [&](char* out, int32_t capacity) { return compose(bytes, count, out, capacity); });
}

}  // namespace

int64_t AnsiToUtf8Bound(const char* bytes, int32_t count) {
  constexpr int kStandAloneWide[] = {0x80, 0xFF};
  // 80 and FF are rare in text, so memchr finds them quickly; where they are not rare, each
  // byte is taken as three.
  const auto size = static_cast<size_t>(count);
  const size_t most = size / 64 + 16;
  size_t wide = 0;
  for (const int byte : kStandAloneWide) {
    const char* p = bytes;
    const char* end = bytes + size;
    while (wide <= most && (p = static_cast<const char*>(std::memchr(p, byte, end - p)))) {
      ++wide;
      ++p;
    }
  }
  if (wide > most) return static_cast<int64_t>(count) * 3;
  return (static_cast<int64_t>(size + wide) * 3 + 1) / 2;
}

CodePageConverter::~CodePageConverter() {
  std::free(ansiSlot_);
  std::free(utf8Slot_);
  std::free(utf16Slot_);
}

const char16_t* CodePageConverter::AnsiToUtf16(const char* bytes, int32_t count) {
  return ConvertInto(CodePage::kAnsi, bytes, count, utf16Slot_, utf16Length_);
}

const char16_t* CodePageConverter::Utf8ToUtf16(const char* bytes, int32_t count) {
  return ConvertInto(CodePage::kUtf8, bytes, count, utf16Slot_, utf16Length_);
}

const char* CodePageConverter::Utf16ToAnsi(const char16_t* units, int32_t count) {
  return ConvertInto(CodePage::kAnsi, units, count, ansiSlot_, ansiLength_);
}

const char* CodePageConverter::Utf16ToUtf8(const char16_t* units, int32_t count) {
  return ConvertInto(CodePage::kUtf8, units, count, utf8Slot_, utf8Length_);
}

// The compositions are one call of the service each: its result is what the two steps through
// UTF-16 give, and the UTF-16 slot is not used.
const char* CodePageConverter::AnsiToUtf8(const char* bytes, int32_t count) {
  return Compose(platform::AnsiToUtf8, AnsiToUtf8Bound, bytes, count, utf8Slot_, utf8Length_);
}

const char* CodePageConverter::Utf8ToAnsi(const char* bytes, int32_t count) {
  return Compose(
      platform::Utf8ToAnsi, [](const char*, int32_t n) { return Utf8ToAnsiBound(n); }, bytes, count,
      ansiSlot_, ansiLength_);
}

}  // namespace prisk
