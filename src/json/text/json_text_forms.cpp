// The compact form, written iteratively (a frame per open container), and both forms as
// strings.
#include "json/text/json_text_forms.h"

#include <vector>

#include "json/text/json_writer.h"

namespace prisk::json {

namespace {

struct CompactFrame {
  const JsonValue* elements;  // an array's elements, or null for an object
  const JsonMember* members;
  uint32_t size;
  uint32_t next;
};

}  // namespace

void WriteCompactText(TextBuffer& out, const JsonValue& root) {
  std::vector<CompactFrame> frames;
  const JsonValue* value = &root;
  for (;;) {
    // Write `value`, or open it when it is a non-empty container.
    if (value->IsArray() && !value->Empty()) {
      auto elements = value->Elements();
      out.Append('[');
      frames.push_back({elements.data(), nullptr, static_cast<uint32_t>(elements.size()), 0});
    } else if (value->IsObject() && !value->Empty()) {
      auto members = value->Members();
      out.Append('{');
      frames.push_back({nullptr, members.data(), static_cast<uint32_t>(members.size()), 0});
    } else {
      WriteScalarText(out, *value);
    }
    // Find the next value to write, closing finished containers.
    value = nullptr;
    while (!frames.empty()) {
      CompactFrame& frame = frames.back();
      if (frame.next == frame.size) {
        out.Append(frame.elements ? ']' : '}');
        frames.pop_back();
        continue;
      }
      if (frame.next != 0) out.Append(',');
      if (frame.elements) {
        value = &frame.elements[frame.next];
      } else {
        WriteQuotedString(out, frame.members[frame.next].Name());
        out.Append(':');
        value = &frame.members[frame.next].value;
      }
      ++frame.next;
      break;
    }
    if (value == nullptr) break;
  }
  out.Append('\n');
}

namespace {

std::string TextOf(void (*write)(TextBuffer&, const JsonValue&), const JsonValue& value) {
  TextBuffer out;
  write(out, value);
  std::string text(out.Size(), '\0');
  out.CopyTo(text.data());
  return text;
}

}  // namespace

std::string CompactText(const JsonValue& value) { return TextOf(WriteCompactText, value); }

std::string StyledText(const JsonValue& value) { return TextOf(WriteStyledText, value); }

}  // namespace prisk::json
