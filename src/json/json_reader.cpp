// The JSON reader: an iterative tokenizer and parser over bytes, with comment marks, the
// number-token rule, escapes, exact error texts and the partial value a failure leaves.
#include "json/json_reader.h"

#include <array>
#include <charconv>
#include <cstring>
#include <new>
#include <vector>

#include "encoding/codepage_converter.h"
#include "encoding/usc2.h"
#include "json/json_number.h"
#include "json/json_value_store.h"

namespace prisk::json {

namespace {

using Raw = JsonValueAccess;  // the byte-level access to values

enum class Tok : uint8_t {
  ObjectBegin,
  ObjectEnd,
  ArrayBegin,
  ArrayEnd,
  String,
  Number,
  True,
  False,
  Null,
  ArraySeparator,
  MemberSeparator,
  EndOfStream,
  Error,
};

struct Token {
  Tok type;
  bool escaped;  // a string token holding a backslash; a number token read as a real
  const char* start;
  const char* end;
};

struct Frame {
  uint32_t slot;  // index of the container's own value in the value stack
  bool object;
};

constexpr size_t kNoSlot = static_cast<size_t>(-1);

// Byte classes: white space, digits, and the other characters a number token runs over.
enum : uint8_t { kSpace = 1, kDigit = 2, kNumberOther = 4 };

constexpr auto kByteClass = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned char c : {' ', '\t', '\r', '\n'}) table[c] = kSpace;
  for (int c = '0'; c <= '9'; ++c) table[c] = kDigit;
  for (unsigned char c : {'.', 'e', 'E', '+', '-'}) table[c] = kNumberOther;
  return table;
}();

inline uint8_t ClassOf(char c) { return kByteClass[static_cast<unsigned char>(c)]; }

// High bit set in each byte of `word` equal to `byte`, exact up to the first such byte (the
// classic SWAR zero-byte test: a borrow can only mark bytes above a true match).
inline uint64_t ByteMatches(uint64_t word, uint8_t byte) {
  uint64_t x = word ^ (0x0101010101010101ull * byte);
  return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
}

// The offset of the first quote or backslash among the 8 bytes at `p`, 8 when there is none.
inline unsigned FirstQuoteOrBackslash(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t found = ByteMatches(word, '"') | ByteMatches(word, '\\');
  return found == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(found)) / 8;
#else
  for (unsigned i = 0; i < 8; ++i) {
    if (p[i] == '"' || p[i] == '\\') return i;
  }
  return 8;
#endif
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp <= 0x7F) {
    out += static_cast<char>(cp);
  } else if (cp <= 0x7FF) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The values of the open containers, one after another. Values are plain bytes owning heap
// blocks, so the stack grows by copying bytes, and a closing container takes its children's
// bytes, leaving nothing to destroy.
class ValueStack {
 public:
  ValueStack() = default;
  ValueStack(const ValueStack&) = delete;
  ValueStack& operator=(const ValueStack&) = delete;
  ~ValueStack() {
    for (size_t i = 0; i < size_; ++i) data_[i].~JsonValue();
    ::operator delete(data_);
  }

  size_t size() const { return size_; }
  JsonValue* data() { return data_; }
  JsonValue& operator[](size_t i) { return data_[i]; }
  JsonValue& back() { return data_[size_ - 1]; }

  void PushNull() {
    if (size_ == capacity_) Grow();
    new (data_ + size_) JsonValue();
    ++size_;
  }
  void Push(JsonValue&& value) {
    PushNull();
    Raw::Relocate(back(), value);
  }
  void PopBack() { data_[--size_].~JsonValue(); }
  // Drops the values from `size` on, which their new owner has taken (they are null now).
  void DropTaken(size_t size) { size_ = size; }

 private:
  void Grow() {
    size_t capacity = capacity_ ? capacity_ * 2 : 256;
    auto* grown = static_cast<JsonValue*>(::operator new(capacity * sizeof(JsonValue)));
    if (size_ != 0) {
      std::memcpy(static_cast<void*>(grown), static_cast<const void*>(data_), size_ * sizeof(JsonValue));
    }
    ::operator delete(data_);
    data_ = grown;
    capacity_ = capacity;
  }

  JsonValue* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

class Reader {
 public:
  explicit Reader(std::string_view text)
      : begin_(text.data()), end_(text.data() + text.size()), cur_(begin_) {}

  bool Parse(JsonValue& target, std::string& errorText);

 private:
  // Fills `t` field by field (a token built whole and copied stalls the store buffer).
  void ReadToken(Token& t);
  bool ScanString(bool& escaped);
  bool ReadComment(const char* commentBegin);
  bool NewLineSinceLastValue(const char* upTo);
  void NoteValueEnd(size_t slot);

  bool Run();
  void Recover();
  void Materialize();
  uint32_t CloseFrame();

  bool DecodeString(const Token& token, std::string_view& out);
  // How far the bytes of a decoded string may be read: to the end of the text when they are
  // a piece of it, else only themselves (escapes were decoded into the scratch buffer).
  const char* ReadableEnd(const Token& token, std::string_view bytes) const {
    return token.escaped ? bytes.data() + bytes.size() : end_;
  }
  bool DecodeCodePoint(const Token& token, const char*& current, const char* end, uint32_t& cp);
  bool DecodeEscapeDigits(const Token& token, const char*& current, const char* end, uint32_t& cp);
  bool DecodeNumber(const Token& token, JsonValue& slot);

  bool Fail(const char* message, const char* at, const char* extra = nullptr);
  bool Fail(std::string message, const char* at, const char* extra = nullptr);
  std::string Location(const char* at) const;

  const char* begin_;
  const char* end_;
  const char* cur_;

  ValueStack stack_;  // slot 0 is the root; containers' children follow them
  std::vector<Frame> frames_;
  std::string scratch_;
  MemberOrderMemo memo_;

  // Comment placement: the end of the last value read and where it is.
  const char* lastValueEnd_ = nullptr;
  size_t lastValue_ = kNoSlot;
  const char* newLineScanFrom_ = nullptr;
  bool newLineSeen_ = false;
  bool commentsBefore_ = false;

  size_t unassignedSlot_ = kNoSlot;  // the slot whose reading failed before it got a value

  bool failed_ = false;
  std::string message_;
  const char* errorAt_ = nullptr;
  const char* errorExtra_ = nullptr;
};

// ---- tokens ------------------------------------------------------------------------------

void Reader::ReadToken(Token& t) {
  for (;;) {
    while (cur_ != end_ && ClassOf(*cur_) == kSpace) ++cur_;
    t.type = Tok::Error;
    t.escaped = false;
    t.start = cur_;
    t.end = cur_;
    if (cur_ == end_) {
      t.type = Tok::EndOfStream;
      return;
    }
    char c = *cur_++;
    switch (c) {
      case '{': t.type = Tok::ObjectBegin; break;
      case '}': t.type = Tok::ObjectEnd; break;
      case '[': t.type = Tok::ArrayBegin; break;
      case ']': t.type = Tok::ArrayEnd; break;
      case ',': t.type = Tok::ArraySeparator; break;
      case ':': t.type = Tok::MemberSeparator; break;
      case '"':
        t.type = ScanString(t.escaped) ? Tok::String : Tok::Error;
        break;
      case '/':
        if (ReadComment(t.start)) continue;
        t.type = Tok::Error;
        break;
      case 't':
      case 'f':
      case 'n': {
        const char* word = c == 't' ? "rue" : c == 'f' ? "alse" : "ull";
        size_t length = std::strlen(word);
        if (static_cast<size_t>(end_ - cur_) >= length && std::memcmp(cur_, word, length) == 0) {
          cur_ += length;
          t.type = c == 't' ? Tok::True : c == 'f' ? Tok::False : Tok::Null;
        }
        break;
      }
      default:
        if ((c >= '0' && c <= '9') || c == '-') {
          // Integer tokens are digits after an optional leading "-"; any other number
          // character makes the token a real.
          uint8_t seen = 0;
          while (cur_ != end_) {
            uint8_t cls = ClassOf(*cur_);
            if ((cls & (kDigit | kNumberOther)) == 0) break;
            seen |= cls;
            ++cur_;
          }
          t.escaped = (seen & kNumberOther) != 0;
          t.type = Tok::Number;
        }
        break;
    }
    t.end = cur_;
    return;
  }
}

// After the opening quote: up to the closing quote; a backslash makes the next byte part of the
// string whatever it is. False when the text ends first.
bool Reader::ScanString(bool& escaped) {
  const char* p = cur_;
  for (;;) {
    // Eight bytes at a time to the next quote or backslash, then byte by byte near the end.
    while (end_ - p >= 8) {
      unsigned at = FirstQuoteOrBackslash(p);
      p += at;
      if (at != 8) break;
    }
    if (p == end_) break;
    char c = *p++;
    if (c == '"') {
      cur_ = p;
      return true;
    }
    if (c == '\\') {
      escaped = true;
      if (p == end_) break;
      ++p;
    }
  }
  cur_ = end_;
  return false;
}

bool Reader::ReadComment(const char* commentBegin) {
  char kind = cur_ != end_ ? *cur_++ : '\0';
  if (kind == '*') {
    bool closed = false;
    while (cur_ != end_) {
      char c = *cur_++;
      if (c == '*' && cur_ != end_ && *cur_ == '/') {
        ++cur_;
        closed = true;
        break;
      }
    }
    if (!closed) return false;
  } else if (kind == '/') {
    while (cur_ != end_) {
      char c = *cur_++;
      if (c == '\r' || c == '\n') break;
    }
  } else {
    return false;
  }
  bool sameLine = lastValueEnd_ != nullptr && !NewLineSinceLastValue(commentBegin);
  if (sameLine && kind == '*') {
    for (const char* p = commentBegin; p != cur_; ++p) {
      if (*p == '\r' || *p == '\n') {
        sameLine = false;
        break;
      }
    }
  }
  if (sameLine) {
    if (lastValue_ != kNoSlot) stack_[lastValue_].AddCommentMarks(kCommentAfterOnSameLine);
  } else {
    commentsBefore_ = true;
  }
  return true;
}

// Whether a line break stands between the end of the last value and `upTo`; remembers how far
// it looked so that a run of comments is scanned once.
bool Reader::NewLineSinceLastValue(const char* upTo) {
  if (!newLineSeen_) {
    for (const char* p = newLineScanFrom_; p < upTo; ++p) {
      if (*p == '\r' || *p == '\n') {
        newLineSeen_ = true;
        break;
      }
    }
    if (!newLineSeen_ && upTo > newLineScanFrom_) newLineScanFrom_ = upTo;
  }
  return newLineSeen_;
}

void Reader::NoteValueEnd(size_t slot) {
  lastValueEnd_ = cur_;
  lastValue_ = slot;
  newLineScanFrom_ = cur_;
  newLineSeen_ = false;
}

// ---- errors ------------------------------------------------------------------------------

bool Reader::Fail(const char* message, const char* at, const char* extra) {
  return Fail(std::string(message), at, extra);
}

bool Reader::Fail(std::string message, const char* at, const char* extra) {
  if (!failed_) {
    failed_ = true;
    message_ = std::move(message);
    errorAt_ = at;
    errorExtra_ = extra;
  }
  return false;
}

// "Line %d, Column %d": CR LF, a lone CR and a lone LF each end a line.
std::string Reader::Location(const char* at) const {
  const char* current = begin_;
  const char* lineStart = current;
  long line = 0;
  while (current < at && current != end_) {
    char c = *current++;
    if (c == '\r') {
      if (current != end_ && *current == '\n') ++current;
      lineStart = current;
      ++line;
    } else if (c == '\n') {
      lineStart = current;
      ++line;
    }
  }
  return "Line " + std::to_string(line + 1) + ", Column " + std::to_string(at - lineStart + 1);
}

// ---- scalars -----------------------------------------------------------------------------

bool Reader::DecodeString(const Token& token, std::string_view& out) {
  const char* current = token.start + 1;
  const char* end = token.end - 1;  // the closing quote
  if (!token.escaped) {
    out = std::string_view(current, end - current);
    return true;
  }
  scratch_.clear();
  bool hasZero = false;
  while (current != end) {
    const char* backslash = static_cast<const char*>(std::memchr(current, '\\', end - current));
    if (backslash == nullptr) {
      scratch_.append(current, end);
      break;
    }
    scratch_.append(current, backslash);
    current = backslash + 1;
    if (current == end) return Fail("Empty escape sequence in string", token.start, current);
    char escape = *current++;
    switch (escape) {
      case '"': scratch_ += '"'; break;
      case '/': scratch_ += '/'; break;
      case '\\': scratch_ += '\\'; break;
      case 'b': scratch_ += '\b'; break;
      case 'f': scratch_ += '\f'; break;
      case 'n': scratch_ += '\n'; break;
      case 'r': scratch_ += '\r'; break;
      case 't': scratch_ += '\t'; break;
      case 'u': {
        uint32_t cp = 0;
        if (!DecodeCodePoint(token, current, end, cp)) return false;
        if (cp == 0) hasZero = true;  // the string ends there; later escapes are still checked
        AppendUtf8(scratch_, cp);
        break;
      }
      default:
        return Fail("Bad escape sequence in string", token.start, current);
    }
  }
  out = scratch_;
  if (hasZero) out = out.substr(0, out.find('\0'));
  return true;
}

bool Reader::DecodeCodePoint(const Token& token, const char*& current, const char* end,
                             uint32_t& cp) {
  if (!DecodeEscapeDigits(token, current, end, cp)) return false;
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    if (end - current < 6) {
      return Fail("additional six characters expected to parse unicode surrogate pair.",
                  token.start, current);
    }
    if (*current++ == '\\' && *current++ == 'u') {
      uint32_t low = 0;
      if (!DecodeEscapeDigits(token, current, end, low)) return false;
      cp = 0x10000 + ((cp & 0x3FF) << 10) + (low & 0x3FF);
    } else {
      return Fail("expecting another \\u token to begin the second half of a unicode surrogate pair",
                  token.start, current);
    }
  }
  return true;
}

bool Reader::DecodeEscapeDigits(const Token& token, const char*& current, const char* end,
                                uint32_t& cp) {
  if (end - current < 4) {
    return Fail("Bad unicode escape sequence in string: four digits expected.", token.start, current);
  }
  cp = 0;
  for (int i = 0; i < 4; ++i) {
    char c = *current++;
    cp *= 16;
    if (c >= '0' && c <= '9') {
      cp += c - '0';
    } else if (c >= 'a' && c <= 'f') {
      cp += c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      cp += c - 'A' + 10;
    } else {
      return Fail("Bad unicode escape sequence in string: hexadecimal digit expected.", token.start,
                  current);
    }
  }
  return true;
}

// An integer token (digits after an optional leading "-") is accumulated digit by digit; once
// the value reaches a tenth of the type's range before a digit it is read as a real instead.
bool Reader::DecodeNumber(const Token& token, JsonValue& slot) {
  // The token scan flags any ".", "e", "E", "+" or "-" after the first character.
  bool isReal = token.escaped;
  if (!isReal) {
    const char* p = token.start;
    bool negative = *p == '-';
    if (negative) ++p;
    uint32_t threshold = negative ? 214748364u : 429496729u;
    uint32_t value = 0;
    for (; p != token.end; ++p) {
      if (value >= threshold) {
        isReal = true;
        break;
      }
      value = value * 10 + static_cast<uint32_t>(*p - '0');
    }
    if (!isReal) {
      if (negative) {
        Raw::PutScalar(slot, JsonType::Int, static_cast<int32_t>(-static_cast<int64_t>(value)));
      } else if (value <= 2147483647u) {
        Raw::PutScalar(slot, JsonType::Int, static_cast<int32_t>(value));
      } else {
        Raw::PutScalar(slot, JsonType::UInt, value);
      }
      return true;
    }
  }
  double real;
  // Both paths round correctly, so the choice never shows; a long token rarely fits the quick
  // one (at most 19 significant digits), and trying it first would only cost a second scan.
  if (token.end - token.start <= 20 && QuickJsonReal(token.start, token.end, real)) {
    Raw::PutScalar(slot, JsonType::Real, real);
    return true;
  }
  // A token that is one whole number in itself needs no search for its longest number part.
  auto whole = std::from_chars(token.start, token.end, real, std::chars_format::general);
  if (whole.ec == std::errc() && whole.ptr == token.end) {
    Raw::PutScalar(slot, JsonType::Real, real);
    return true;
  }
  if (!ScanJsonReal(token.start, token.end, real)) {
    std::string message(1, '\'');
    message.append(token.start, token.end);
    message += "' is not a number.";
    return Fail(std::move(message), token.start);
  }
  Raw::PutScalar(slot, JsonType::Real, real);
  return true;
}

// ---- structure ---------------------------------------------------------------------------

uint32_t Reader::CloseFrame() {
  Frame frame = frames_.back();
  uint32_t base = frame.slot + 1;
  uint32_t count = static_cast<uint32_t>(stack_.size() - base);
  if (frame.object) {
    Raw::AdoptObject(stack_[frame.slot], stack_.data() + base, count / 2, &memo_);
  } else {
    Raw::AdoptArray(stack_[frame.slot], stack_.data() + base, count);
  }
  stack_.DropTaken(base);
  frames_.pop_back();
  return frame.slot;
}

// Reads one value into slot 0. Containers open frames; their children are pushed on the value
// stack as they are read (an array element's slot before the element, an object member's name
// and value slot once its ":" is seen) and moved into the container when it closes.
bool Reader::Run() {
  enum class Step { Value, AfterValue, ArrayNext, ObjectName, ObjectNext };
  stack_.PushNull();
  size_t slot = 0;
  Step step = Step::Value;
  Token pending{};
  bool hasPending = false;
  bool firstMember = false;
  for (;;) {
    switch (step) {
      case Step::Value: {
        Token t;
        if (hasPending) {
          t = pending;
        } else {
          ReadToken(t);
        }
        hasPending = false;
        if (commentsBefore_) {
          stack_[slot].AddCommentMarks(kCommentBefore);
          commentsBefore_ = false;
        }
        switch (t.type) {
          case Tok::ObjectBegin:
          case Tok::ArrayBegin: {
            if (frames_.size() >= static_cast<size_t>(kMaxJsonDepth)) {
              unassignedSlot_ = slot;
              return Fail("Nesting too deep: more than 1000 levels of arrays and objects.", t.start);
            }
            bool object = t.type == Tok::ObjectBegin;
            Raw::SetType(stack_[slot], object ? JsonType::Object : JsonType::Array);
            frames_.push_back({static_cast<uint32_t>(slot), object});
            if (object) {
              step = Step::ObjectName;
              firstMember = true;
              continue;
            }
            Token next;
            ReadToken(next);
            if (next.type == Tok::ArrayEnd) {
              slot = CloseFrame();
              step = Step::AfterValue;
              continue;
            }
            pending = next;
            hasPending = true;
            stack_.PushNull();
            slot = stack_.size() - 1;
            continue;
          }
          case Tok::String: {
            std::string_view bytes;
            if (!DecodeString(t, bytes)) {
              unassignedSlot_ = slot;
              NoteValueEnd(slot);
              return false;
            }
            Raw::PutStringFromText(stack_[slot], bytes, ReadableEnd(t, bytes));
            break;
          }
          case Tok::Number:
            if (!DecodeNumber(t, stack_[slot])) {
              unassignedSlot_ = slot;
              NoteValueEnd(slot);
              return false;
            }
            break;
          case Tok::True: Raw::PutScalar(stack_[slot], JsonType::Bool, uint8_t{1}); break;
          case Tok::False: Raw::PutScalar(stack_[slot], JsonType::Bool, uint8_t{0}); break;
          case Tok::Null: Raw::PutScalar(stack_[slot], JsonType::Null, uint8_t{0}); break;
          default:
            unassignedSlot_ = slot;
            return Fail("Syntax error: value, object or array expected.", t.start);
        }
        step = Step::AfterValue;
        continue;
      }
      case Step::AfterValue:
        NoteValueEnd(slot);
        if (frames_.empty()) return true;
        step = frames_.back().object ? Step::ObjectNext : Step::ArrayNext;
        continue;
      case Step::ArrayNext: {
        Token t;
        ReadToken(t);
        if (t.type == Tok::ArraySeparator) {
          stack_.PushNull();
          slot = stack_.size() - 1;
          step = Step::Value;
        } else if (t.type == Tok::ArrayEnd) {
          slot = CloseFrame();
          step = Step::AfterValue;
        } else {
          return Fail("Missing ',' or ']' in array declaration", t.start);
        }
        continue;
      }
      case Step::ObjectName: {
        Token t;
        ReadToken(t);
        if (firstMember && t.type == Tok::ObjectEnd) {
          slot = CloseFrame();
          step = Step::AfterValue;
          continue;
        }
        if (t.type != Tok::String) return Fail("Missing '}' or object member name", t.start);
        std::string_view nameBytes;
        if (!DecodeString(t, nameBytes)) return false;
        JsonValue name;
        Raw::PutStringFromText(name, nameBytes, ReadableEnd(t, nameBytes));
        Token colon;
        ReadToken(colon);
        if (colon.type != Tok::MemberSeparator) {
          return Fail("Missing ':' after object member name", colon.start);
        }
        stack_.Push(std::move(name));
        stack_.PushNull();
        slot = stack_.size() - 1;
        step = Step::Value;
        continue;
      }
      case Step::ObjectNext: {
        Token t;
        ReadToken(t);
        if (t.type == Tok::ArraySeparator) {
          step = Step::ObjectName;
          firstMember = false;
        } else if (t.type == Tok::ObjectEnd) {
          slot = CloseFrame();
          step = Step::AfterValue;
        } else {
          return Fail("Missing ',' or '}' in object declaration", t.start);
        }
        continue;
      }
    }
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
  if (!ok) {
    errorText = "* " + Location(errorAt_) + "\n  " + message_ + "\n";
    if (errorExtra_ != nullptr) errorText += "See " + Location(errorExtra_) + " for detail.\n";
  }
  return ok;
}

}  // namespace

bool ParseJsonText(std::string_view text, bool decodeUsc2, JsonValue& target,
                   std::string& errorText) {
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  std::string decoded;
  if (decodeUsc2) {
    // The escapes become UTF-16 units, and the whole text ANSI, before anything is read.
    std::string source(text);
    std::u16string units;
    int32_t length = static_cast<int32_t>(std::min<size_t>(source.size(), INT32_MAX));
    if (DecodeUsc2(source.c_str(), length, units) && !units.empty()) {
      CodePageConverter converter;
      const char* ansi = converter.Utf16ToAnsi(units.data(), -1);
      if (ansi != nullptr) decoded.assign(ansi, converter.ansiLength());
    }
    text = decoded;
  }
  target.Clear();
  errorText.clear();
  Reader reader(text);
  return reader.Parse(target, errorText);
}

}  // namespace prisk::json
