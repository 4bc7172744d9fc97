// HostTextOf: a written text form into one host block, with no private copy between.
#include "json/text/json_host_text.h"

#include "host/host_calls.h"

namespace prisk::json {

HostText HostTextOf(const TextBuffer& text) {
  const size_t size = text.Size();
  if (size == 0 || size > 0x7FFFFFFEu) return nullptr;
  auto* block = static_cast<char*>(HostAlloc(static_cast<int32_t>(size + 1)));
  if (block == nullptr) return nullptr;
  text.CopyTo(block);
  block[size] = '\0';
  return block;
}

}  // namespace prisk::json
