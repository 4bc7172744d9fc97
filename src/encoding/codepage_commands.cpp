// The code-page commands: ANSI to UTF-8 and back, ANSI to UTF-16LE bytes and back.
#include <cstdint>
#include <cstring>
#include <string>

#include "encoding/codepage_converter.h"
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"

namespace prisk::commands {

PRISK_DEFINE_COMMAND(PriskANSItoUTF8) {
  if (argCount < 1) return;
  std::string_view text = ReadText(args[0]);
  if (text.empty()) return;
  CodePageConverter converter;
  // The EPL text holds the UTF-8 bytes; the host treats them as ordinary text bytes.
  const char* utf8 = converter.AnsiToUtf8(text.data(), static_cast<int32_t>(text.size()));
  if (utf8 != nullptr) result->text = MakeHostTextN(utf8, converter.utf8Length());
}

PRISK_DEFINE_COMMAND(PriskUTF8toANSI) {
  if (argCount < 1) return;
  // A text or a byte set; every other type gives no data and so the empty text.
  auto data = ReadTextOrBytes(args[0]);
  if (!data || data->length <= 0) return;
  CodePageConverter converter;
  const char* ansi = converter.Utf8ToAnsi(reinterpret_cast<const char*>(data->data), data->length);
  if (ansi != nullptr) result->text = MakeHostTextN(ansi, converter.ansiLength());
}

PRISK_DEFINE_COMMAND(PriskANSItoUnicode) {
  if (argCount < 1) return;
  std::string_view text = ReadText(args[0]);
  if (text.empty()) return;
  CodePageConverter converter;
  const char16_t* units = converter.AnsiToUtf16(text.data(), static_cast<int32_t>(text.size()));
  if (units == nullptr || converter.utf16Length() > INT32_MAX / 2) return;
  // The units as they lie in memory (little-endian on both targets): no byte-order mark and
  // no terminating zero unit.
  result->bytes = MakeHostBytes(units, converter.utf16Length() * 2);
}

PRISK_DEFINE_COMMAND(PriskUnicodetoANSI) {
  if (argCount < 1) return;
  ByteView data = ReadBytes(args[0]);
  // A trailing odd byte is ignored; zero units inside the count are converted too, and the
  // EPL text then ends at the first zero byte.
  int32_t units = data.length / 2;
  if (data.data == nullptr || units == 0) return;
  // The byte set's data need not be aligned for char16_t: convert from an aligned copy.
  std::u16string copy(static_cast<size_t>(units), u'\0');
  std::memcpy(copy.data(), data.data, static_cast<size_t>(units) * 2);
  CodePageConverter converter;
  const char* ansi = converter.Utf16ToAnsi(copy.data(), units);
  if (ansi != nullptr) result->text = MakeHostTextN(ansi, converter.ansiLength());
}

}  // namespace prisk::commands
