// The JSON reader: ParseJsonText, and the structure of the text. An iterative loop reads values
// into a stack (containers open frames, and take their children when they close), and after an
// error the open containers are skipped to their ends and closed with what they hold.
#include "json/reader/json_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "json/reader/json_reader_internal.h"
#include "json/reader/json_reader_number.h"
#include "json/reader/json_reader_string_scan.h"
#include "json/reader/json_usc2_text.h"

namespace prisk::json {

namespace detail {

using Step = Cursor::Step;

// The innermost container takes its children off the stack; the slot of its own value.
inline uint32_t Reader::CloseFrame() {
  Frame frame = frames_.back();
  uint32_t base = frame.slot + 1;
  uint32_t count = static_cast<uint32_t>(stack_.size() - base);
  if (frame.object) {
    Raw::AdoptObject(stack_[frame.slot], stack_.data() + base, count / 2, &memo_, &arena_);
  } else {
    Raw::AdoptArray(stack_[frame.slot], stack_.data() + base, count, &arena_);
  }
  stack_.DropTaken(base);
  frames_.pop_back();
  return frame.slot;
}

// A string token straight after the previous token (as in compact text): the token
// ReadToken would give, scanned here. False, with nothing read, when the next byte is no quote.
[[gnu::always_inline]] inline bool Reader::TakeStringToken(Token& t) {
  if (cur_ == end_ || *cur_ != '"') return false;
  t.start = cur_;
  t.escaped = false;
  ++cur_;
  t.type = ScanString(cur_, end_, t.escaped) ? Tok::String : Tok::Error;
  t.end = cur_;
  return true;
}

// The steps of Run. Used here only, and forced inline: together they are the loop that reads every
// value, compiled as one function.

[[gnu::always_inline]] inline bool Reader::ReadValue(Cursor& at) {
  Token t;
  if (at.hasPending) {
    t = at.pending;
  } else if (cur_ != end_ && (static_cast<unsigned>(*cur_ - '0') <= 9 || *cur_ == '-')) {
    // A number straight after the separator (as in compact text): the token ReadToken would
    // give, scanned here.
    t.type = Tok::Number;
    t.start = cur_;
    cur_ = ScanNumberToken(cur_, end_, t);
    t.end = cur_;
  } else if (cur_ != end_ && (*cur_ == '[' || *cur_ == '{')) {
    // A container straight after the separator: its opening is the token.
    t.type = *cur_ == '[' ? Tok::ArrayBegin : Tok::ObjectBegin;
    t.start = cur_++;
  } else if (!TakeStringToken(t)) {
    ReadToken(t);
  }
  at.hasPending = false;
  if (commentsBefore_) {
    stack_[at.slot].AddCommentMarks(kCommentBefore);
    commentsBefore_ = false;
  }
  switch (t.type) {
    case Tok::ObjectBegin:
    case Tok::ArrayBegin:
      return OpenContainer(t, at);
    case Tok::String: {
      std::string_view bytes;
      if (!DecodeString(t, bytes)) return ValueFailed(at.slot);
      Raw::PutStringFromText(stack_[at.slot], bytes, ReadableEnd(t, bytes), &arena_);
      break;
    }
    case Tok::Number:
      if (!DecodeNumber(t, stack_[at.slot])) return ValueFailed(at.slot);
      break;
    case Tok::True:
      Raw::PutScalar(stack_[at.slot], JsonType::Bool, uint8_t{1});
      break;
    case Tok::False:
      Raw::PutScalar(stack_[at.slot], JsonType::Bool, uint8_t{0});
      break;
    case Tok::Null:
      Raw::PutScalar(stack_[at.slot], JsonType::Null, uint8_t{0});
      break;
    default:
      unassignedSlot_ = at.slot;
      return Fail("Syntax error: value, object or array expected.", t.start);
  }
  at.step = Step::AfterValue;
  return true;
}

// The value in the cursor's slot becomes the container. An array reads one token ahead: "]"
// closes it at once, anything else is its first element's.
[[gnu::always_inline]] inline bool Reader::OpenContainer(const Token& t, Cursor& at) {
  if (frames_.size() >= static_cast<size_t>(kMaxJsonDepth)) {
    unassignedSlot_ = at.slot;
    return Fail("Nesting too deep: more than 1000 levels of arrays and objects.", t.start);
  }
  bool object = t.type == Tok::ObjectBegin;
  Raw::SetType(stack_[at.slot], object ? JsonType::Object : JsonType::Array);
  frames_.push_back({static_cast<uint32_t>(at.slot), object});
  if (object) {
    at.step = Step::ObjectName;
    at.firstMember = true;
    return true;
  }
  if (cur_ != end_ && *cur_ != ']' && *cur_ != ' ' && *cur_ != '\t' && *cur_ != '\r' &&
      *cur_ != '\n' && *cur_ != '/') {
    // Straight after "[" (as in compact text) stands the first element, whatever it is: read
    // as a value that follows a separator, it gives the token read ahead would.
    at.slot = PushSlot();
    at.step = Step::Value;
    return true;
  }
  Token next;
  ReadToken(next);
  if (next.type == Tok::ArrayEnd) {
    CloseContainer(at);
    return true;
  }
  at.pending = next;
  at.hasPending = true;
  at.slot = PushSlot();
  return true;
}

// A separator or closing bracket right after a value (as in compact text) is taken without a
// token: it is the token ReadToken would give.
[[gnu::always_inline]] inline bool Reader::ReadAfterElement(Cursor& at) {
  if (cur_ != end_ && *cur_ == ',') {
    ++cur_;
    at.slot = PushSlot();
    at.step = Step::Value;
    return true;
  }
  Token t;
  ReadToken(t);
  if (t.type == Tok::ArraySeparator) {
    at.slot = PushSlot();
    at.step = Step::Value;
  } else if (t.type == Tok::ArrayEnd) {
    CloseContainer(at);
  } else {
    return Fail("Missing ',' or ']' in array declaration", t.start);
  }
  return true;
}

// A member's name and its ":"; the name and the value's slot join the stack once both are read.
[[gnu::always_inline]] inline bool Reader::ReadMemberName(Cursor& at) {
  Token t;
  if (!TakeStringToken(t)) ReadToken(t);
  if (at.firstMember && t.type == Tok::ObjectEnd) {
    CloseContainer(at);
    return true;
  }
  if (t.type != Tok::String) return Fail("Missing '}' or object member name", t.start);
  std::string_view nameBytes;
  if (!DecodeString(t, nameBytes)) return false;
  // The name is made in its own slot: a name made elsewhere and copied there would be read
  // whole right after it was written by halves, which stalls the store buffer.
  size_t nameSlot = PushSlot();
  Raw::PutStringFromText(stack_[nameSlot], nameBytes, ReadableEnd(t, nameBytes), &arena_);
  if (cur_ != end_ && *cur_ == ':') {
    ++cur_;
  } else {
    Token colon;
    ReadToken(colon);
    if (colon.type != Tok::MemberSeparator) {
      stack_.PopBack();  // a name without its value slot is no member
      return Fail("Missing ':' after object member name", colon.start);
    }
  }
  at.slot = PushSlot();
  at.step = Step::Value;
  return true;
}

[[gnu::always_inline]] inline bool Reader::ReadAfterMember(Cursor& at) {
  if (cur_ != end_ && *cur_ == ',') {
    ++cur_;
    at.step = Step::ObjectName;
    at.firstMember = false;
    return true;
  }
  Token t;
  ReadToken(t);
  if (t.type == Tok::ArraySeparator) {
    at.step = Step::ObjectName;
    at.firstMember = false;
  } else if (t.type == Tok::ObjectEnd) {
    CloseContainer(at);
  } else {
    return Fail("Missing ',' or '}' in object declaration", t.start);
  }
  return true;
}

// A null value on top of the stack, for the value read next; its slot.
[[gnu::always_inline]] inline size_t Reader::PushSlot() {
  stack_.PushNull();
  return stack_.size() - 1;
}

// The innermost container closes; the loop goes on after it as after any value.
[[gnu::always_inline]] inline void Reader::CloseContainer(Cursor& at) {
  at.slot = CloseFrame();
  at.step = Step::AfterValue;
}

// A scalar token that did not decode: its slot stays without a value (Materialize needs to
// know), and comments after it are placed as after a value.
inline bool Reader::ValueFailed(size_t slot) {
  unassignedSlot_ = slot;
  NoteValueEnd(slot);
  return false;
}

// Reads one value into slot 0. Containers open frames; their children are pushed on the value
// stack as they are read (an array element's slot before the element, an object member's name
// and value slot once its ":" is seen) and moved into the container when it closes.
bool Reader::Run() {
  stack_.PushNull();
  Cursor at;
  for (;;) {
    bool read = true;
    switch (at.step) {
      case Step::Value:
        read = ReadValue(at);
        break;
      case Step::AfterValue:
        NoteValueEnd(at.slot);
        if (frames_.empty()) return true;
        at.step = frames_.back().object ? Step::ObjectNext : Step::ArrayNext;
        break;
      case Step::ArrayNext:
        read = ReadAfterElement(at);
        break;
      case Step::ObjectName:
        read = ReadMemberName(at);
        break;
      case Step::ObjectNext:
        read = ReadAfterMember(at);
        break;
    }
    if (!read) return false;
  }
}

// After an error every open container, innermost first, skips tokens up to its closing bracket
// (or the end); comments met on the way are placed as usual.
void Reader::Recover() {
  for (size_t i = frames_.size(); i-- > 0;) {
    Tok closing = frames_[i].object ? Tok::ObjectEnd : Tok::ArrayEnd;
    for (;;) {
      Token t;
      ReadToken(t);
      if (t.type == closing || t.type == Tok::EndOfStream) break;
    }
    NoteValueEnd(frames_[i].slot);
  }
}

// Closes the containers left open by an error with what they hold.
void Reader::Materialize() {
  if (unassignedSlot_ != kNoSlot && !frames_.empty() && frames_.back().object &&
      unassignedSlot_ == stack_.size() - 1) {
    // A member whose value failed before it was read: when its name was read before, the
    // earlier member is the one the reader was filling, and it keeps its content.
    std::string_view name = stack_[unassignedSlot_ - 1].StringValue();
    for (size_t i = frames_.back().slot + 1; i + 2 < stack_.size(); i += 2) {
      if (stack_[i].StringValue() == name) {
        stack_[i + 1].AddCommentMarks(stack_.back().CommentMarks());
        stack_.PopBack();
        stack_.PopBack();
        break;
      }
    }
  }
  while (!frames_.empty()) CloseFrame();
}

bool Reader::Parse(JsonValue& target, std::string& errorText) {
  bool ok = Run();
  if (!ok) Recover();
  Token trailing;
  ReadToken(trailing);  // comments after the value
  if (commentsBefore_) stack_[0].AddCommentMarks(kCommentAfter);
  if (!ok) Materialize();

  target.AddCommentMarks(stack_[0].CommentMarks());
  if (unassignedSlot_ != 0) target.AssignKeepingComments(std::move(stack_[0]));

  errorText.clear();
  if (!ok) errorText = ErrorText();
  return ok;
}

}  // namespace detail

bool ParseJsonText(std::string_view text, bool decodeUsc2, JsonValue& target,
                   std::string& errorText) {
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  std::string decoded;
  if (decodeUsc2) {
    // The escapes become UTF-16 units, and the whole text ANSI, before anything is read.
    decoded = DecodeUsc2ForJson(text);
    text = decoded;
  }
  target.Clear();
  errorText.clear();
  detail::Reader reader(text);
  return reader.Parse(target, errorText);
}

}  // namespace prisk::json
