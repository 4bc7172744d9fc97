// The URL commands: 澄砾URL编码 percent-encodes a text's ANSI or UTF-8 bytes, 澄砾URL解码
// decodes percent escapes and "+" back into ANSI text.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "encoding/codepage_converter.h"
#include "encoding/text_length.h"
#include "encoding/url_codec.h"
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"

namespace prisk::commands {
namespace {

// The text argument with its length measured by the vector loop, not the C runtime's strlen.
std::string_view ReadMeasuredText(const HostValue& arg) {
  if (arg.text == nullptr) return {};
  return std::string_view(arg.text, MeasureText(arg.text));
}

// How much of a text the decoder looks at to guess how many escapes it holds.
constexpr size_t kSampleLength = 4096;

// Only 1 selects UTF-8; 0, an omitted argument and every other value select ANSI.
constexpr int32_t kUrlCodeUtf8 = 1;

bool WantsUtf8(int32_t argCount, const HostValue* args) {
  return argCount >= 2 && ReadInt(args[1]) == kUrlCodeUtf8;
}

}  // namespace

PRISK_DEFINE_COMMAND(PriskURLEncode) {
  if (argCount < 1) return;
  const bool force = argCount >= 3 && ReadBool(args[2]);
  const bool utf8Wanted = WantsUtf8(argCount, args);
  // The common case, ANSI bytes with letters and digits kept: the text's length and the count
  // that sizes the result in one pass over it.
  size_t count = 0;
  size_t plainLength = 0;
  std::string_view text;
  if (!force && !utf8Wanted && args[0].text != nullptr) {
    plainLength = UrlEncodedTextLength(args[0].text, count);
    text = std::string_view(args[0].text, count);
  } else {
    text = ReadMeasuredText(args[0]);
    count = text.size();
  }
  if (text.empty()) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  CodePageConverter converter;
  if (utf8Wanted) {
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
  // Counted first, then written straight into the host's block: one pass over the output.
  const size_t length = !force && !utf8Wanted ? plainLength : UrlEncodedLength(bytes, count, force);
  if (length == 0) return;
  auto* block = static_cast<char*>(HostAlloc(static_cast<int32_t>(length) + 1));
  if (block == nullptr) return;
  UrlEncodeBytes(bytes, count, force, block);
  block[length] = '\0';
  result->text = block;
}

PRISK_DEFINE_COMMAND(PriskURLDecode) {
  if (argCount < 1) return;
  std::string_view text = ReadMeasuredText(args[0]);
  if (text.empty()) return;
  if (!WantsUtf8(argCount, args)) {
    // Decoded straight into the host's block. Where the text's start shows few escapes, the
    // block takes the text's length (the escapes' digits leave a little of it unused); otherwise
    // the decoded length is counted first. When an early zero byte or escapes further on leave
    // much of the block unused, the text moves to a block of its size.
    const size_t sample = std::min(text.size(), kSampleLength);
    const bool fewEscapes = UrlDecodedLength(text.data(), sample) >= sample - sample / 16;
    const size_t bound = fewEscapes ? text.size() : UrlDecodedLength(text.data(), text.size());
    if (bound == 0) return;
    const size_t room = std::min(text.size(), bound + kUrlDecodeSpare) + 1;
    if (room > INT32_MAX) return;
    auto* block = static_cast<char*>(HostAlloc(static_cast<int32_t>(room)));
    if (block == nullptr) return;
    const size_t length = UrlDecodeBytes(text.data(), text.size(), block);
    result->text = AdoptHostText(block, static_cast<int32_t>(length),
                                 length != 0 && bound - length <= length / 16 + 64);
    return;
  }
  std::unique_ptr<char[]> out(new char[text.size()]);
  size_t length = UrlDecodeBytes(text.data(), text.size(), out.get());
  CodePageConverter converter;
  const char* ansi = converter.Utf8ToAnsi(out.get(), static_cast<int32_t>(length));
  if (ansi != nullptr) result->text = MakeHostTextN(ansi, converter.ansiLength());
}

}  // namespace prisk::commands
