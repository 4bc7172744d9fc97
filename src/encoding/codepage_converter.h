// CodePageConverter: conversions between ANSI (code page 936), UTF-8 and UTF-16 through the
// platform's code-page service, each into one of three result slots the converter owns.
#pragma once

#include <cstdint>

namespace prisk {

// The most bytes the ANSI to UTF-8 composition of `count` bytes (count >= 1) can give in code
// page 936, counted from the bytes themselves: a pair gives at most three bytes and every other
// byte one, except 80 and FF, which stand alone for characters of three. For Chinese text this
// is the result's size, for ASCII half as much again.
int64_t AnsiToUtf8Bound(const char* bytes, int32_t count);

// The most bytes the UTF-8 to ANSI composition of `count` bytes can give in code page 936: one a
// byte (a character of two to four bytes gives at most two, every malformed piece "?").
inline int64_t Utf8ToAnsiBound(int32_t count) { return count; }

// A local object of one operation. Each conversion writes one slot: the ANSI slot (bytes), the
// UTF-8 slot (bytes) or the UTF-16 slot (units). A filled slot holds the converted data and a
// terminator (a zero byte or a zero unit) that its length does not count. The pointer a
// conversion returns stays valid until the next conversion into the same slot or the
// converter's destruction.
//
// Every conversion takes a source and a count; a count of -1 means "up to the source's
// terminator" (a zero byte, or a zero unit for UTF-16). With an explicit count the terminator is
// never part of the conversion, so zero bytes inside the count are converted like any other.
// A null source or a count of 0 returns null and leaves the slot as it was; a conversion that
// gives nothing (or whose memory cannot be obtained) returns null and leaves the slot empty.
// Invalid input never fails: bad UTF-8 becomes U+FFFD, characters ANSI lacks become "?".
class CodePageConverter {
 public:
  CodePageConverter() = default;
  ~CodePageConverter();
  CodePageConverter(const CodePageConverter&) = delete;
  CodePageConverter& operator=(const CodePageConverter&) = delete;

  const char16_t* AnsiToUtf16(const char* bytes, int32_t count);
  const char16_t* Utf8ToUtf16(const char* bytes, int32_t count);
  const char* Utf16ToAnsi(const char16_t* units, int32_t count);
  const char* Utf16ToUtf8(const char16_t* units, int32_t count);

  // The two compositions: ANSI (or UTF-8) to UTF-16, then the units up to their first zero
  // unit on to UTF-8 (or ANSI), so they stop at the first NUL of their source. They write only
  // the UTF-8 (or ANSI) slot: the units in between are not kept.
  const char* AnsiToUtf8(const char* bytes, int32_t count);
  const char* Utf8ToAnsi(const char* bytes, int32_t count);

  const char* ansi() const { return ansiSlot_; }
  const char* utf8() const { return utf8Slot_; }
  const char16_t* utf16() const { return utf16Slot_; }
  int32_t ansiLength() const { return ansiLength_; }
  int32_t utf8Length() const { return utf8Length_; }
  int32_t utf16Length() const { return utf16Length_; }

 private:
  char* ansiSlot_ = nullptr;
  char* utf8Slot_ = nullptr;
  char16_t* utf16Slot_ = nullptr;
  int32_t ansiLength_ = 0;
  int32_t utf8Length_ = 0;
  int32_t utf16Length_ = 0;
};

}  // namespace prisk
