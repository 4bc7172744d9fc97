// StyledText: the indented form (CR LF, three-space steps, short scalar arrays on one line,
// comment marks), written iteratively with a frame per open multi-line container.
#include <string_view>
#include <vector>

#include "json/json_text_forms.h"
#include "json/json_writer.h"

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
  std::string Write(const JsonValue& root);

 private:
  // Starting a line adds nothing after a space (an indentation, " : ", a comment mark), and a
  // line break only when the text does not end with one.
  void WriteIndent() {
    if (!doc_.empty()) {
      char last = doc_.back();
      if (last == ' ') return;
      if (last != '\n') doc_ += "\r\n";
    }
    doc_ += indent_;
  }
  void WriteWithIndent(std::string_view text) {
    WriteIndent();
    doc_ += text;
  }
  // Comments are written as empty texts: what stays is the space before a same-line comment
  // and the line breaks around the comments after the whole text.
  void WriteCommentMarksAfter(const JsonValue& value) {
    if (value.CommentMarks() & kCommentAfterOnSameLine) doc_ += ' ';
    if (value.CommentMarks() & kCommentAfter) doc_ += "\r\n\r\n";
  }
  bool Open(const JsonValue& value);
  bool IsMultiLineArray(const JsonValue& array);
  void FinishChild(const StyledFrame& frame);

  std::string doc_;
  std::string indent_;
  std::vector<StyledFrame> frames_;
  std::string childTexts_;  // the elements' texts of an array that may fit on one line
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
  childTexts_.clear();
  childEnds_.clear();
  size_t fixed = 2 * elements.size() + 2;
  for (const JsonValue& element : elements) {
    AppendScalarText(childTexts_, element);
    childEnds_.push_back(childTexts_.size());
    if (fixed + childTexts_.size() >= kRightMargin) return true;
  }
  return false;
}

// Writes a scalar, an empty container or a one-line array whole (false), or starts a multi-line
// container and pushes its frame (true).
bool StyledWriter::Open(const JsonValue& value) {
  if (value.IsArray() && !value.Empty()) {
    childEnds_.clear();
    if (IsMultiLineArray(value)) {
      WriteWithIndent("[");
      indent_ += kIndentStep;
      auto elements = value.Elements();
      frames_.push_back({elements.data(), nullptr, static_cast<uint32_t>(elements.size()), 0,
                         static_cast<uint32_t>(childEnds_.size())});
      return true;
    }
    doc_ += "[ ";
    size_t start = 0;
    for (size_t i = 0; i < childEnds_.size(); ++i) {
      if (i > 0) doc_ += ", ";
      doc_.append(childTexts_, start, childEnds_[i] - start);
      start = childEnds_[i];
    }
    doc_ += " ]";
    return false;
  }
  if (value.IsObject() && !value.Empty()) {
    WriteWithIndent("{");
    indent_ += kIndentStep;
    auto members = value.Members();
    frames_.push_back({nullptr, members.data(), static_cast<uint32_t>(members.size()), 0, 0});
    return true;
  }
  AppendScalarText(doc_, value);
  return false;
}

// After a child of a multi-line container: its comma unless it is the last, then its marks.
void StyledWriter::FinishChild(const StyledFrame& frame) {
  uint32_t index = frame.next - 1;
  const JsonValue& child = frame.elements ? frame.elements[index] : frame.members[index].value;
  if (frame.next != frame.size) doc_ += ',';
  WriteCommentMarksAfter(child);
}

std::string StyledWriter::Write(const JsonValue& root) {
  if (root.CommentMarks() & kCommentBefore) doc_ += "\r\n";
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
          doc_.append(childTexts_, start, childEnds_[frame.next] - start);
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
          AppendQuotedString(doc_, member.Name());
          doc_ += " : ";
          value = &member.value;
        }
        ++frame.next;
        break;
      }
      bool object = frame.elements == nullptr;
      frames_.pop_back();
      indent_.resize(indent_.size() - kIndentStep.size());
      WriteWithIndent(object ? "}" : "]");
      if (!frames_.empty()) FinishChild(frames_.back());
    }
  }
  WriteCommentMarksAfter(root);
  doc_ += "\r\n";
  return std::move(doc_);
}

}  // namespace

std::string StyledText(const JsonValue& value) {
  StyledWriter writer;
  return writer.Write(value);
}

}  // namespace prisk::json
