// The code-page commands: ANSI to UTF-8 and back, ANSI to UTF-16LE bytes and back.
#include <cstdint>
#include <cstring>
#include <string>

#include "encoding/codepage_converter.h"
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"
#include "platform/codepage.h"

namespace prisk::commands {
namespace {

// Bytes a block may leave unused beyond half its text before the text moves to an exact block.
constexpr int64_t kUnusedSlack = 64;

// The composition `compose` of `count` bytes (count >= 1) as a host text, written straight into
// the host's block: one pass writes each byte once, with no private buffer and copy. The block
// takes `bound` bytes, the `slack` bytes a composition may store past its result, and the NUL;
// the part the text leaves unused is never written. Where that is more than half the text's
// length, the text moves to a block of its size, so no block is more than half as large again
// as its text. Null when the bound is past the host's limit or the result does not fit it.
template <class Compose>
HostText ComposeIntoBoundBlock(Compose compose, const char* bytes, int32_t count, int64_t bound,
                               int32_t slack) {
  if (bound >= INT32_MAX - slack) return nullptr;
  const auto capacity = static_cast<int32_t>(bound) + slack;
  auto* block = static_cast<char*>(HostAlloc(capacity + 1));
  if (block == nullptr) return nullptr;
  const int32_t length = compose(bytes, count, block, capacity);
  if (length > 0) return AdoptHostText(block, length, bound - length <= length / 2 + kUnusedSlack);
  HostFree(block);
  return nullptr;
}

// As ComposeIntoBoundBlock; where that gives nothing (an ANSI code page other than 936 may not
// fit the bound), the size is asked for first and `exact` converts into a block of that size.
template <class Compose, class Exact>
HostText ComposeIntoHostText(Compose compose, Exact exact, const char* bytes, int32_t count,
                             int64_t bound, int32_t slack) {
  if (HostText text = ComposeIntoBoundBlock(compose, bytes, count, bound, slack)) return text;
  const int32_t length = exact(bytes, count, nullptr, 0);
  if (length <= 0 || length == INT32_MAX) return nullptr;
  auto* block = static_cast<char*>(HostAlloc(length + 1));
  if (block == nullptr) return nullptr;
  if (exact(bytes, count, block, length) != length) {
    HostFree(block);
    return nullptr;
  }
  block[length] = '\0';
  return block;
}

}  // namespace

PRISK_DEFINE_COMMAND(PriskANSItoUTF8) {
  if (argCount < 1) return;
  std::string_view text = ReadText(args[0]);
  if (text.empty() || text.size() > INT32_MAX) return;
  // The EPL text holds the UTF-8 bytes; the host treats them as ordinary text bytes.
  const auto count = static_cast<int32_t>(text.size());
  // A character of code page 936 gives at most three bytes for its two, so nearly every text
  // fits half as much again as its bytes and converts in one pass, without reading it first to
  // size the block. Only where it does not (lone bytes 80 or FF, three bytes each, in text with
  // little ASCII; or another ANSI code page) is the block sized by the bound that holds. The
  // composition may store two bytes past its result.
  const int64_t usual = (static_cast<int64_t>(count) * 3 + 1) / 2;
  if (HostText usualBlock =
          ComposeIntoBoundBlock(platform::AnsiToUtf8WithSlack, text.data(), count, usual, 2)) {
    result->text = usualBlock;
    return;
  }
  result->text = ComposeIntoHostText(platform::AnsiToUtf8WithSlack, platform::AnsiToUtf8,
                                     text.data(), count, AnsiToUtf8Bound(text.data(), count), 2);
}

PRISK_DEFINE_COMMAND(PriskUTF8toANSI) {
  if (argCount < 1) return;
  // A text or a byte set; every other type gives no data and so the empty text.
  auto data = ReadTextOrBytes(args[0]);
  if (!data || data->length <= 0) return;
  // The result ends before the first zero unit, so it holds no NUL.
  result->text = ComposeIntoHostText(platform::Utf8ToAnsi, platform::Utf8ToAnsi,
                                     reinterpret_cast<const char*>(data->data), data->length,
                                     Utf8ToAnsiBound(data->length), 0);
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
