// A text form written into a TextBuffer, handed to the host as a text result.
#pragma once

#include "host/abi.h"
#include "json/text/json_text_buffer.h"

namespace prisk::json {

// Copied once from the buffer's blocks into a host block. The forms hold no zero byte (the
// string rule escapes 00), so the text is whole; null when empty, beyond the host's size or
// when the host gives no memory, as every text result.
HostText HostTextOf(const TextBuffer& text);

}  // namespace prisk::json
