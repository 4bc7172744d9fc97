// StyledText: the indented form (CR LF, three-space steps, short scalar arrays on one line,
// comment marks), written iteratively with a frame per open multi-line container.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "json/text/json_text_forms.h"
#include "json/text/json_writer.h"

namespace prisk::json {

namespace {

constexpr size_t kRightMargin = 74;
constexpr std::string_view kIndentStep = "   ";

struct StyledFrame {
  const JsonValue* elements;  // an array's elements, or null for an object
  const JsonMember* members;
  uint32_t size;
  uint32_t next;      // the next child to start; the one before it is the child being written
  uint32_t measured;  // leading elements whose texts the one-line test left in childTexts_
};

class StyledWriter {
 public:
  explicit StyledWriter(TextBuffer& doc) : doc_(doc) {}
  void Write(const JsonValue& root);

 private:
  // Starting a line adds nothing after a space (an indentation, " : ", a comment mark), and a
  // line break only when the text does not end with one.
  void WriteIndent() {
    if (!doc_.Empty()) {
      char last = doc_.Back();
      if (last == ' ') return;
      if (last != '\n') {
        doc_.Append(lineStart_);
        return;
      }
    }
    doc_.Append(std::string_view(lineStart_).substr(2));
  }
  void WriteWithIndent(char bracket) {
    WriteIndent();
    doc_.Append(bracket);
  }
  // Comments are written as empty texts: what stays is the space before a same-line comment
  // and the line breaks around the comments after the whole text.
  void WriteCommentMarksAfter(const JsonValue& value) {
    if (value.CommentMarks() & kCommentAfterOnSameLine) doc_.Append(' ');
    if (value.CommentMarks() & kCommentAfter) doc_.Append("\r\n\r\n");
  }
  bool Open(const JsonValue& value);
  bool IsMultiLineArray(const JsonValue& array);
  void FinishChild(const StyledFrame& frame);

  TextBuffer& doc_;
  std::string lineStart_ = "\r\n";  // a line break and the current indentation
  std::vector<StyledFrame> frames_;
  // The elements' texts of an array that may fit on one line.
  TextBuffer childTexts_{TextBuffer::Layout::kContiguous};
  std::vector<size_t> childEnds_;
};

bool StyledWriter::IsMultiLineArray(const JsonValue& array) {
  auto elements = array.Elements();
  if (elements.size() * 3 >= kRightMargin) return true;
  for (const JsonValue& element : elements) {
    if (element.IsContainer() && !element.Empty()) return true;
  }
  // The texts measured here are kept: a one-line array is written from them, a multi-line one
  // reuses those it has (all scalars, so nothing else needs the buffer meanwhile).
  childTexts_.Truncate(0);
  childEnds_.clear();
  size_t fixed = 2 * elements.size() + 2;
  for (const JsonValue& element : elements) {
    // A string's text is at least its bytes and two quotes: one that cannot fit decides
    // without being written here, so a long string is written once, into the document.
    if (element.Type() == JsonType::String &&
        fixed + childTexts_.Size() + element.StringValue().size() + 2 >= kRightMargin) {
      return true;
    }
    WriteScalarText(childTexts_, element);
    childEnds_.push_back(childTexts_.Size());
    if (fixed + childTexts_.Size() >= kRightMargin) return true;
  }
  return false;
}

// Writes a scalar, an empty container or a one-line array whole (false), or starts a multi-line
// container and pushes its frame (true).
bool StyledWriter::Open(const JsonValue& value) {
  if (value.IsArray() && !value.Empty()) {
    childEnds_.clear();
    if (IsMultiLineArray(value)) {
      WriteWithIndent('[');
      lineStart_ += kIndentStep;
      auto elements = value.Elements();
      frames_.push_back({elements.data(), nullptr, static_cast<uint32_t>(elements.size()), 0,
                         static_cast<uint32_t>(childEnds_.size())});
      return true;
    }
    // "[ " and the texts with ", " between them and " ]", in one piece of room.
    const size_t count = childEnds_.size();
    char* o = doc_.Room(childTexts_.Size() + 2 * count + 2);
    *o++ = '[';
    const char* texts = childTexts_.Data();
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
      if (i > 0) *o++ = ',';
      *o++ = ' ';
      std::memcpy(o, texts + start, childEnds_[i] - start);
      o += childEnds_[i] - start;
      start = childEnds_[i];
    }
    *o++ = ' ';
    *o++ = ']';
    doc_.SetEnd(o);
    return false;
  }
  if (value.IsObject() && !value.Empty()) {
    WriteWithIndent('{');
    lineStart_ += kIndentStep;
    auto members = value.Members();
    frames_.push_back({nullptr, members.data(), static_cast<uint32_t>(members.size()), 0, 0});
    return true;
  }
  WriteScalarText(doc_, value);
  return false;
}

// After a child of a multi-line container: its comma unless it is the last, then its marks.
void StyledWriter::FinishChild(const StyledFrame& frame) {
  uint32_t index = frame.next - 1;
  const JsonValue& child = frame.elements ? frame.elements[index] : frame.members[index].value;
  if (frame.next != frame.size) doc_.Append(',');
  WriteCommentMarksAfter(child);
}

void StyledWriter::Write(const JsonValue& root) {
  if (root.CommentMarks() & kCommentBefore) doc_.Append("\r\n");
  const JsonValue* value = &root;
  while (value != nullptr) {
    if (!Open(*value) && !frames_.empty()) FinishChild(frames_.back());
    value = nullptr;
    while (!frames_.empty()) {
      StyledFrame& frame = frames_.back();
      if (frame.next < frame.size) {
        if (frame.next < frame.measured) {
          size_t start = frame.next == 0 ? 0 : childEnds_[frame.next - 1];
          WriteIndent();
          doc_.Append(std::string_view(childTexts_.Data() + start, childEnds_[frame.next] - start));
          ++frame.next;
          FinishChild(frame);
          continue;
        }
        if (frame.elements) {
          WriteIndent();
          value = &frame.elements[frame.next];
        } else {
          const JsonMember& member = frame.members[frame.next];
          WriteIndent();
          WriteQuotedString(doc_, member.Name());
          doc_.Append(" : ");
          value = &member.value;
        }
        ++frame.next;
        break;
      }
      bool object = frame.elements == nullptr;
      frames_.pop_back();
      lineStart_.resize(lineStart_.size() - kIndentStep.size());
      WriteWithIndent(object ? '}' : ']');
      if (!frames_.empty()) FinishChild(frames_.back());
    }
  }
  WriteCommentMarksAfter(root);
  doc_.Append("\r\n");
}

}  // namespace

void WriteStyledText(TextBuffer& out, const JsonValue& value) {
  StyledWriter writer(out);
  writer.Write(value);
}

}  // namespace prisk::json
