// The URL commands: 澄砾URL编码 percent-encodes a text's ANSI or UTF-8 bytes, 澄砾URL解码
// decodes percent escapes and "+" back into ANSI text.
#include <cstdint>
#include <memory>

#include "encoding/codepage_converter.h"
#include "encoding/url_codec.h"
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"

namespace prisk::commands {
namespace {

// Only 1 selects UTF-8; 0, an omitted argument and every other value select ANSI.
constexpr int32_t kUrlCodeUtf8 = 1;

bool WantsUtf8(int32_t argCount, const HostValue* args) {
  return argCount >= 2 && ReadInt(args[1]) == kUrlCodeUtf8;
}

}  // namespace

PRISK_DEFINE_COMMAND(PriskURLEncode) {
  if (argCount < 1) return;
  std::string_view text = ReadText(args[0]);
  if (text.empty()) return;
  const bool force = argCount >= 3 && ReadBool(args[2]);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t count = text.size();
  CodePageConverter converter;
  if (WantsUtf8(argCount, args)) {
    const char16_t* units = converter.AnsiToUtf16(text.data(), static_cast<int32_t>(count));
    const char* utf8 =
        units != nullptr ? converter.Utf16ToUtf8(units, converter.utf16Length()) : nullptr;
    // When the conversion gives nothing the ANSI bytes are encoded unchanged.
    if (utf8 != nullptr) {
      bytes = reinterpret_cast<const uint8_t*>(utf8);
      count = static_cast<size_t>(converter.utf8Length());
    }
  }
  if (count > (INT32_MAX - 2) / 3) return;  // the host's text length is a 32-bit count
  std::unique_ptr<char[]> out(new char[count * 3 + 1]);
  size_t length = UrlEncodeBytes(bytes, count, force, out.get());
  result->text = MakeHostTextN(out.get(), static_cast<int32_t>(length));
}

PRISK_DEFINE_COMMAND(PriskURLDecode) {
  if (argCount < 1) return;
  std::string_view text = ReadText(args[0]);
  if (text.empty()) return;
  std::unique_ptr<char[]> out(new char[text.size()]);
  size_t length = UrlDecodeBytes(text.data(), text.size(), out.get());
  if (!WantsUtf8(argCount, args)) {
    result->text = MakeHostTextN(out.get(), static_cast<int32_t>(length));
    return;
  }
  CodePageConverter converter;
  const char* ansi = converter.Utf8ToAnsi(out.get(), static_cast<int32_t>(length));
  if (ansi != nullptr) result->text = MakeHostTextN(ansi, converter.ansiLength());
}

}  // namespace prisk::commands
