// StyledText: the indented form (CR LF, three-space steps, short scalar arrays on one line,
// comment marks), written iteratively with a frame per open multi-line container.
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/text/json_text_forms.h"
#include "json/text/json_writer.h"

namespace prisk::json {

namespace {

constexpr size_t kRightMargin = 74;
constexpr size_t kIndentStep = 3;
// Line starts up to this long are stored as one fixed-size copy from a run of spaces.
constexpr size_t kShortLineStart = 64;

// An array of more elements never fits on one line (each takes at least ", " and a byte).
constexpr size_t kMostOnOneLine = kRightMargin / 3;
// Room for the texts the one-line test writes: each starts below the margin and is a scalar's
// text or a string that could still fit, escaped.
constexpr size_t kOneLineRoom = kRightMargin + QuotedRoom(kRightMargin) + kScalarRoom;

struct StyledFrame {
  const JsonValue* elements;  // an array's elements, or null for an object
  const JsonMember* members;
  uint32_t size;
  uint32_t next;  // the next child to start; the one before it is the child being written
};

// Measured texts up to this long are copied as one fixed-size copy (most are numbers).
constexpr size_t kShortText = 32;

// The texts of an array's leading elements, written by the one-line test; the room past them
// lets a short one be copied whole.
struct MeasuredTexts {
  char bytes[kOneLineRoom + kShortText];
  uint16_t ends[kMostOnOneLine + 1];
  size_t count = 0;
};

class StyledWriter {
 public:
  explicit StyledWriter(TextBuffer& doc) : out_(doc) {}
  void Write(const JsonValue& root);

 private:
  // A line break and the current indentation.
  void PutLineStart(size_t skip) {
    const size_t length = lineStart_ - skip;
    const char* run = run_.data() + skip;
    if (lineStart_ <= kShortLineStart) {
      char* o = out_.Room(kShortLineStart);
      std::memcpy(o, run, kShortLineStart);
      out_.Advance(o + length);
      return;
    }
    char* o = out_.Room(length);
    std::memcpy(o, run, length);
    out_.Advance(o + length);
  }
  // Starting a line adds nothing after a space (an indentation, " : ", a comment mark), and a
  // line break only when the text does not end with one.
  void WriteIndent() {
    const int last = out_.LastByte();
    if (last == ' ') return;
    PutLineStart(last == '\n' || last < 0 ? 2 : 0);
  }
  void Deeper() {
    lineStart_ += kIndentStep;
    if (run_.size() < lineStart_ + kShortLineStart) run_.resize(2 * run_.size(), ' ');
  }
  // Comments are written as empty texts: what stays is the space before a same-line comment
  // and the line breaks around the comments after the whole text.
  void WriteCommentMarksAfter(const JsonValue& value) {
    const uint8_t marks = value.CommentMarks();
    if (marks == 0) [[likely]]
      return;
    if (marks & kCommentAfterOnSameLine) out_.Put(' ');
    if (marks & kCommentAfter) {
      char* o = out_.Room(4);
      std::memcpy(o, "\r\n\r\n", 4);
      out_.Advance(o + 4);
    }
  }
  bool Open(const JsonValue& value);
  // The measured text [start, end) at `o`, which has room for it and kShortText bytes more.
  char* CopyMeasured(char* o, size_t start, size_t end) const {
    const size_t length = end - start;
    if (length <= kShortText) {
      std::memcpy(o, measured_.bytes + start, kShortText);
    } else {
      std::memcpy(o, measured_.bytes + start, length);
    }
    return o + length;
  }
  bool IsMultiLineArray(std::span<const JsonValue> elements);
  void FinishChild(const StyledFrame& frame, const JsonValue& child) {
    if (frame.next != frame.size) out_.Put(',');
    WriteCommentMarksAfter(child);
  }

  TextCursor out_;
  size_t lineStart_ = 2;  // the length of the current line start, "\r\n" and the indentation
  std::string run_ = "\r\n" + std::string(2 * kShortLineStart, ' ');
  std::vector<StyledFrame> frames_;
  MeasuredTexts measured_;
};

bool StyledWriter::IsMultiLineArray(std::span<const JsonValue> elements) {
  measured_.count = 0;
  if (elements.size() > kMostOnOneLine) return true;
  for (const JsonValue& element : elements) {
    if (element.IsContainer() && !element.Empty()) return true;
  }
  // The texts measured here are kept: a one-line array is written from them, a multi-line one
  // reuses those it has.
  const size_t fixed = 2 * elements.size() + 2;
  char* o = measured_.bytes;
  for (const JsonValue& element : elements) {
    const size_t used = static_cast<size_t>(o - measured_.bytes);
    if (element.Type() == JsonType::String) {
      // A string's text is at least its bytes and two quotes: one that cannot fit decides
      // without being written here, so a long string is written once, into the document.
      const std::string_view bytes = element.StringValue();
      if (fixed + used + bytes.size() + 2 >= kRightMargin) return true;
      o = WriteQuoted(o, bytes);
    } else {
      o = WriteNonStringScalar(o, element);
    }
    measured_.ends[measured_.count++] = static_cast<uint16_t>(o - measured_.bytes);
    if (fixed + static_cast<size_t>(o - measured_.bytes) >= kRightMargin) return true;
  }
  return false;
}

// Writes a scalar, an empty container or a one-line array whole (false), or starts a multi-line
// container and pushes its frame (true). A multi-line array whose leading texts the one-line
// test wrote holds scalars only and is written here whole.
bool StyledWriter::Open(const JsonValue& value) {
  if (value.IsArray() && !value.Empty()) {
    const auto elements = value.Elements();
    if (!IsMultiLineArray(elements)) {
      // "[ " and the texts with ", " between them and " ]", in one piece of room.
      const size_t count = measured_.count;
      char* o = out_.Room(measured_.ends[count - 1] + 2 * count + 2 + kShortText);
      *o++ = '[';
      size_t start = 0;
      for (size_t i = 0; i < count; ++i) {
        if (i > 0) *o++ = ',';
        *o++ = ' ';
        o = CopyMeasured(o, start, measured_.ends[i]);
        start = measured_.ends[i];
      }
      *o++ = ' ';
      *o++ = ']';
      out_.Advance(o);
      return false;
    }
    WriteIndent();
    out_.Put('[');
    Deeper();
    frames_.push_back({elements.data(), nullptr, static_cast<uint32_t>(elements.size()), 0});
    StyledFrame& frame = frames_.back();
    size_t start = 0;
    for (size_t i = 0; i < measured_.count; ++i) {
      WriteIndent();
      out_.Advance(CopyMeasured(out_.Room(measured_.ends[i] - start + kShortText), start,
                                measured_.ends[i]));
      start = measured_.ends[i];
      ++frame.next;
      FinishChild(frame, elements[i]);
    }
    return true;
  }
  if (value.IsObject() && !value.Empty()) {
    WriteIndent();
    out_.Put('{');
    Deeper();
    auto members = value.Members();
    frames_.push_back({nullptr, members.data(), static_cast<uint32_t>(members.size()), 0});
    return true;
  }
  PutScalar(out_, value);
  return false;
}

void StyledWriter::Write(const JsonValue& root) {
  if (root.CommentMarks() & kCommentBefore) {
    char* o = out_.Room(2);
    std::memcpy(o, "\r\n", 2);
    out_.Advance(o + 2);
  }
  if (Open(root)) {
    while (!frames_.empty()) {
      StyledFrame& frame = frames_.back();
      if (frame.next == frame.size) {
        const bool object = frame.elements == nullptr;
        frames_.pop_back();
        lineStart_ -= kIndentStep;
        WriteIndent();
        out_.Put(object ? '}' : ']');
        if (!frames_.empty()) {
          const StyledFrame& parent = frames_.back();
          const uint32_t index = parent.next - 1;
          FinishChild(parent, parent.elements ? parent.elements[index]
                                              : parent.members[index].value);
        }
        continue;
      }
      WriteIndent();
      const JsonValue* child;
      char* o;
      if (frame.elements) {
        child = &frame.elements[frame.next];
        o = out_.Room(kScalarRoom);
      } else {
        // The name, " : " and a scalar value in one room when the name is short.
        const JsonMember& member = frame.members[frame.next];
        const std::string_view name = member.Name();
        o = out_.Room(kInlineStringRoom + 3 + kScalarRoom);
        if (char* end = TryInlineString(o, member.name, name)) {
          o = end;
        } else {
          PutQuoted(out_, name);
          o = out_.Room(3 + kScalarRoom);
        }
        std::memcpy(o, " : ", 3);
        o += 3;
        child = &member.value;
      }
      ++frame.next;
      if (child->IsContainer() && !child->Empty()) {
        out_.Advance(o);
        if (Open(*child)) continue;  // its frame is on top now (frame may have moved)
        FinishChild(frames_.back(), *child);
        continue;
      }
      PutScalarAt(out_, o, *child);
      FinishChild(frame, *child);
    }
  }
  WriteCommentMarksAfter(root);
  char* o = out_.Room(2);
  std::memcpy(o, "\r\n", 2);
  out_.Advance(o + 2);
}

}  // namespace

void WriteStyledText(TextBuffer& out, const JsonValue& value) {
  StyledWriter writer(out);
  writer.Write(value);
}

}  // namespace prisk::json
