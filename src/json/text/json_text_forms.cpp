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

void WriteCompactText(TextBuffer& buffer, const JsonValue& root) {
  TextCursor out(buffer);
  std::vector<CompactFrame> frames;
  const JsonValue* value = &root;
  for (;;) {
    // Write `value`, or open it when it is a non-empty container.
    if (value->IsArray() && !value->Empty()) {
      auto elements = value->Elements();
      out.Put('[');
      frames.push_back({elements.data(), nullptr, static_cast<uint32_t>(elements.size()), 0});
    } else if (value->IsObject() && !value->Empty()) {
      auto members = value->Members();
      out.Put('{');
      frames.push_back({nullptr, members.data(), static_cast<uint32_t>(members.size()), 0});
    } else {
      PutScalar(out, *value);
    }
    // Find the next value to write, closing finished containers. Scalar children are written
    // here, each member's comma, name, colon and value in one room when its name is short.
    value = nullptr;
    while (!frames.empty()) {
      CompactFrame& frame = frames.back();
      if (frame.next == frame.size) {
        out.Put(frame.elements ? ']' : '}');
        frames.pop_back();
        continue;
      }
      if (frame.elements) {
        const JsonValue& element = frame.elements[frame.next];
        char* o = out.Room(1 + kScalarRoom);
        if (frame.next++ != 0) *o++ = ',';
        if (element.IsContainer() && !element.Empty()) {
          out.Advance(o);
          value = &element;
          break;
        }
        PutScalarAt(out, o, element);
        continue;
      }
      const JsonMember& member = frame.members[frame.next];
      char* o = out.Room(1 + kInlineStringRoom + 1 + kScalarRoom);
      if (frame.next++ != 0) *o++ = ',';
      const std::string_view name = member.Name();
      if (char* end = TryInlineString(o, member.name, name)) {
        o = end;
      } else {
        out.Advance(o);
        PutQuoted(out, name);
        o = out.Room(1 + kScalarRoom);
      }
      *o++ = ':';
      const JsonValue& child = member.value;
      if (child.IsContainer() && !child.Empty()) {
        out.Advance(o);
        value = &child;
        break;
      }
      PutScalarAt(out, o, child);
    }
    if (value == nullptr) break;
  }
  out.Put('\n');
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
