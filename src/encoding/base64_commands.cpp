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

namespace {

// A decode straight into a host byte set sized for the most it can hold; the caller's copy
// would be a second pass over the bytes. When line breaks or an early end leave much of the
// block unused, the bytes move into a block of their own size.
HostBytes* DecodeIntoHostBytes(const char* text, size_t length) {
  if (text == nullptr || length == 0) return nullptr;
  const size_t capacity = Base64DecodeCapacity(length);
  if (capacity > static_cast<size_t>(INT32_MAX - kHostBytesHeader)) return nullptr;
  auto* block =
      static_cast<HostBytes*>(HostAlloc(static_cast<int32_t>(capacity) + kHostBytesHeader));
  if (block == nullptr) return nullptr;
  const size_t written = DecodeBase64To(text, length, block->data);
  return AdoptHostBytes(block, static_cast<int32_t>(written),
                        written != 0 && capacity - written <= written / 16 + 64);
}

}  // namespace

// The argument is declared as any type. A text decodes its characters and a byte set its bytes;
// any other value (a number, a date, an omitted argument) holds no address of characters and
// gives the empty byte set.
PRISK_DEFINE_COMMAND(PriskBASE64Decode) {
  const HostValue& arg = args[0];
  if (arg.type == SDT_TEXT) {
    // The text's length sizes the host block, so it is measured before decoding starts.
    if (arg.text != nullptr)
      result->bytes = DecodeIntoHostBytes(arg.text, Base64TextLength(arg.text));
  } else if (arg.type == SDT_BIN) {
    ByteView bytes = ReadBytes(arg);
    result->bytes = DecodeIntoHostBytes(reinterpret_cast<const char*>(bytes.data),
                                        static_cast<size_t>(bytes.length));
  }
}

}  // namespace prisk::commands
