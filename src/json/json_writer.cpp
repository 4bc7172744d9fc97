// The scalar pieces of the text forms: the string rule and the text of each scalar type.
#include "json/json_writer.h"

#include "json/json_number.h"

namespace prisk::json {

namespace {

// Takes an unsigned char so that bytes from 0x80 up are not seen as negative and below 0x20; they
// are written unchanged.
constexpr bool NeedsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

}  // namespace

void AppendQuotedString(std::string& out, std::string_view bytes) {
  out += '"';
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p != end) {
    // Bytes that need no escape are appended as one run, so a string without any costs a single
    // append between the quotes.
    const char* run = p;
    while (p != end && !NeedsEscape(static_cast<unsigned char>(*p))) ++p;
    out.append(run, p);
    if (p == end) break;
    unsigned char c = static_cast<unsigned char>(*p++);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        static constexpr char kHex[] = "0123456789ABCDEF";
        char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out.append(escape, 6);
        break;
      }
    }
  }
  out += '"';
}

// Containers are written as empty whatever they hold, so a caller must deal with non-empty ones
// itself, as the styled writer does before it calls this.
void AppendScalarText(std::string& out, const JsonValue& value) {
  switch (value.Type()) {
    case JsonType::Null:
      out += "null";
      break;
    case JsonType::Int:
      AppendJsonInt(out, value.IntValue());
      break;
    case JsonType::UInt:
      AppendJsonUInt(out, value.UIntValue());
      break;
    case JsonType::Real:
      AppendJsonReal(out, value.RealValue());
      break;
    case JsonType::String:
      AppendQuotedString(out, value.StringValue());
      break;
    case JsonType::Bool:
      out += value.BoolValue() ? "true" : "false";
      break;
    case JsonType::Array:
      out += "[]";
      break;  // only reached for empty containers
    case JsonType::Object:
      out += "{}";
      break;
  }
}

}  // namespace prisk::json
