// Base64 commands: encoding a text or byte set, decoding a text (or a byte set) to a byte set.
#include "encoding/base64.h"
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"

namespace prisk::commands {

PRISK_DEFINE_COMMAND(PriskBASE64Encode) {
  std::optional<ByteView> data = ReadTextOrBytes(args[0]);
  if (!data || data->length < 1) return;
  // Encoded straight into the host block: the result is the whole output, so a private copy
  // would only add a pass over it.
  int64_t size = Base64EncodedLength(data->length);
  if (size >= INT32_MAX) return;
  auto* block = static_cast<char*>(HostAlloc(static_cast<int32_t>(size) + 1));
  if (block == nullptr) return;
  EncodeBase64To(data->data, data->length, block);
  block[size] = '\0';
  result->text = block;
}

// The argument is declared as any type. A text decodes its characters and a byte set its bytes;
// any other value (a number, a date, an omitted argument) holds no address of characters and
// gives the empty byte set.
PRISK_DEFINE_COMMAND(PriskBASE64Decode) {
  const HostValue& arg = args[0];
  Base64Buffer buffer;
  if (arg.type == SDT_TEXT) {
    DecodeBase64(arg.text, -1, false, buffer);
  } else if (arg.type == SDT_BIN) {
    ByteView bytes = ReadBytes(arg);
    DecodeBase64(reinterpret_cast<const char*>(bytes.data), bytes.length, false, buffer);
  }
  result->bytes = MakeHostBytes(buffer.data(), buffer.length());
}

}  // namespace prisk::commands
