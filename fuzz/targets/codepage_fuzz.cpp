// Fuzz target: the code-page conversions on any bytes and units, and the one-pass ANSI <-> UTF-8
// conversions agreeing with the two steps through UTF-16.
#include <cstring>
#include <memory>
#include <string>

#include "encoding/codepage_converter.h"
#include "fuzz_input.h"
#include "platform/codepage.h"

namespace {

std::string Bytes(const char* p, int32_t n) {
  return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

// The first conversion's units up to their first zero unit, on through the second step.
std::string TwoSteps(bool fromAnsi, const char* bytes, int32_t count) {
  prisk::CodePageConverter c;
  const char16_t* units = fromAnsi ? c.AnsiToUtf16(bytes, count) : c.Utf8ToUtf16(bytes, count);
  if (units == nullptr) return {};
  const char* out = fromAnsi ? c.Utf16ToUtf8(units, -1) : c.Utf16ToAnsi(units, -1);
  return Bytes(out, fromAnsi ? c.utf8Length() : c.ansiLength());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prisk_fuzz;
  const uint8_t flags = TakeByte(data, size);
  // An exact-size block, so that a read past `count` is caught.
  std::unique_ptr<char[]> exact(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(exact.get(), data, size);
  const char* bytes = exact.get();
  const int32_t count = static_cast<int32_t>(size);
  const std::string text = AsText(data, size);  // for the "up to the terminator" forms

  prisk::CodePageConverter c;
  for (int32_t n : {count, -1}) {
    const char* src = n < 0 ? text.c_str() : bytes;
    if (n == 0) continue;
    const char16_t* a = c.AnsiToUtf16(src, n);
    if (a) Check(a[c.utf16Length()] == 0, "UTF-16 slot terminated");
    const char16_t* u = c.Utf8ToUtf16(src, n);
    if (u) {
      Check(u[c.utf16Length()] == 0, "UTF-16 slot terminated");
      const char* back = c.Utf16ToUtf8(u, c.utf16Length());
      if (back) Check(back[c.utf8Length()] == 0, "UTF-8 slot terminated");
    }
    const char* toUtf8 = c.AnsiToUtf8(src, n);
    Check(Bytes(toUtf8, c.utf8Length()) == TwoSteps(true, src, n), "ANSI to UTF-8 in one pass");
    const char* toAnsi = c.Utf8ToAnsi(src, n);
    Check(Bytes(toAnsi, c.ansiLength()) == TwoSteps(false, src, n), "UTF-8 to ANSI in one pass");
  }

  // The one-pass conversion that may store two bytes past its result, as the command runs it
  // into the host's block: in exactly that room it gives the same bytes.
  if (count > 0) {
    const std::string expected = TwoSteps(true, bytes, count);
    const auto room = static_cast<int32_t>(expected.size()) + 2;
    std::unique_ptr<char[]> out(new char[static_cast<size_t>(room)]);
    const int32_t n = prisk::platform::AnsiToUtf8WithSlack(bytes, count, out.get(), room);
    Check(n >= 0 && Bytes(out.get(), n) == expected, "ANSI to UTF-8 with slack");
  }

  // The input as UTF-16 units (odd byte dropped), in an exact-size block with its zero unit.
  const int32_t units = count / 2;
  if (units > 0) {
    std::unique_ptr<char16_t[]> w(new char16_t[static_cast<size_t>(units) + 1]);
    std::memcpy(w.get(), data, static_cast<size_t>(units) * 2);
    w[units] = 0;
    const int32_t n = (flags & 1) ? -1 : units;
    const char* ansi = c.Utf16ToAnsi(w.get(), n);
    if (ansi) Check(ansi[c.ansiLength()] == 0, "ANSI slot terminated");
    const char* utf8 = c.Utf16ToUtf8(w.get(), n);
    if (utf8) {
      Check(utf8[c.utf8Length()] == 0, "UTF-8 slot terminated");
      // Well-formed UTF-8 back to the same units, lone surrogates replaced by U+FFFD.
      prisk::CodePageConverter d;
      const char16_t* again = d.Utf8ToUtf16(utf8, c.utf8Length());
      Check(again != nullptr, "UTF-8 of units converts back");
    }
  }
  return 0;
}
