// The USC2 escape commands: 澄砾USC2编码 writes every UTF-16 unit of a text as \uXXXX or
// %uXXXX; 澄砾USC2解码 reads such escapes back into ANSI text.
#include <cstdint>
#include <memory>
#include <string>

#include "encoding/codepage_converter.h"
#include "encoding/usc2.h"
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"

namespace prisk::commands {

PRISK_DEFINE_COMMAND(PriskUSC2Encode) {
  if (argCount < 1) return;
  std::string_view text = ReadText(args[0]);
  if (text.empty()) return;
  // Only the one-character text "%" selects percent escapes; anything else is a backslash.
  const char escape = (argCount >= 2 && ReadText(args[1]) == "%") ? '%' : '\\';
  CodePageConverter converter;
  const char16_t* units = converter.AnsiToUtf16(text.data(), static_cast<int32_t>(text.size()));
  if (units == nullptr) return;
  const size_t count = static_cast<size_t>(converter.utf16Length());
  if (count > (INT32_MAX - 1) / 6) return;  // the host's text length is a 32-bit count
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::unique_ptr<char[]> out(new char[count * 6]);
  char* o = out.get();
  for (size_t i = 0; i < count; ++i) {
    unsigned unit = units[i];
    o[0] = escape;
    o[1] = 'u';
    o[2] = kHex[unit >> 12];
    o[3] = kHex[(unit >> 8) & 0xF];
    o[4] = kHex[(unit >> 4) & 0xF];
    o[5] = kHex[unit & 0xF];
    o += 6;
  }
  result->text = MakeHostTextN(out.get(), static_cast<int32_t>(o - out.get()));
}

PRISK_DEFINE_COMMAND(PriskUSC2Decode) {
  if (argCount < 1) return;
  std::string_view text = ReadText(args[0]);
  if (text.empty()) return;
  std::u16string units;
  if (!DecodeUsc2(text.data(), static_cast<int32_t>(text.size()), units)) return;
  // The decoded text ends at its first zero unit (a decoded \u0000 included).
  CodePageConverter converter;
  const char* ansi = converter.Utf16ToAnsi(units.data(), -1);
  if (ansi != nullptr) result->text = MakeHostTextN(ansi, converter.ansiLength());
}

}  // namespace prisk::commands
