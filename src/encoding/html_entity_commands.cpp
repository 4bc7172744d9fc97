// HTML reference commands: 澄砾HTML转义字符编码 and 澄砾HTML转义字符解码.
#include "encoding/html_entities.h"
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"

namespace prisk::commands {

// One command writes each UTF-16 unit as a decimal reference, "A" as "&#65;"; the other turns
// references back into ANSI text.
PRISK_DEFINE_COMMAND(PriskHTMLEncode) {
  result->text = MakeHostText(EncodeHtmlEntities(ReadText(args[0])));
}

// A single pass: "&amp;lt;" gives "&lt;", not "<".
PRISK_DEFINE_COMMAND(PriskHTMLDecode) {
  result->text = MakeHostText(DecodeHtmlEntities(ReadText(args[0])));
}

}  // namespace prisk::commands
