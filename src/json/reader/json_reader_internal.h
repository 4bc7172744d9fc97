// What the reader's source files share: tokens, the stack of values being read, and the Reader
// itself. Not for use outside the reader: json_reader.h is its interface.
//   json_reader.cpp          the entry point and the structure: values, arrays, objects, recovery
//   json_reader_tokens.cpp   tokens, white space and comments (and where comments are placed)
//   json_reader_strings.cpp  string tokens to bytes: escapes, "\u" code points, surrogate pairs
//   json_reader_number.h     number tokens to integers and reals (inline: read for every number)
//   json_reader_errors.cpp   the failure, its line and column, and the error text
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "json/value/json_arena.h"
#include "json/value/json_value.h"
#include "json/value/json_value_store.h"

namespace prisk::json::detail {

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

// What the token scan already knows of a number token's value.
enum class NumberForm : uint8_t { Unread, Int, UInt, Real };

struct Token {
  Tok type;
  bool escaped;       // a string token holding a backslash; a number token read as a real
  NumberForm number;  // of a number token: its value, when in numberBits
  const char* start;
  const char* end;
  uint64_t numberBits;  // the int32, uint32 or double of `number`
};

struct Frame {
  uint32_t slot;  // index of the container's own value in the value stack
  bool object;
};

// Where the reading loop stands: the step it takes next, the slot the next value goes into, and
// the token an array's opening read ahead for its first element.
struct Cursor {
  enum class Step : uint8_t { Value, AfterValue, ArrayNext, ObjectName, ObjectNext };
  Step step = Step::Value;
  bool hasPending = false;
  bool firstMember = false;  // an object's first name is awaited: "}" may close it
  size_t slot = 0;
  Token pending{};
};

inline constexpr size_t kNoSlot = static_cast<size_t>(-1);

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
      std::memcpy(static_cast<void*>(grown), static_cast<const void*>(data_),
                  size_ * sizeof(JsonValue));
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
      : begin_(text.data()), end_(text.data() + text.size()), cur_(begin_), arena_(text.size()) {}

  bool Parse(JsonValue& target, std::string& errorText);

 private:
  // ---- tokens (json_reader_tokens.cpp)
  // Fills `t` field by field (a token built whole and copied stalls the store buffer).
  void ReadToken(Token& t);
  bool ReadComment(const char* commentBegin);
  bool NewLineSinceLastValue(const char* upTo);
  void NoteValueEnd(size_t slot) {
    lastValueEnd_ = cur_;
    lastValue_ = slot;
    newLineScanFrom_ = cur_;
    newLineSeen_ = false;
  }

  // ---- structure (json_reader.cpp)
  bool Run();
  bool ReadValue(Cursor& at);
  bool TakeStringToken(Token& t);
  bool OpenContainer(const Token& t, Cursor& at);
  bool ReadAfterElement(Cursor& at);
  bool ReadMemberName(Cursor& at);
  bool ReadAfterMember(Cursor& at);
  size_t PushSlot();
  void CloseContainer(Cursor& at);
  uint32_t CloseFrame();
  bool ValueFailed(size_t slot);
  void Recover();
  void Materialize();

  // ---- scalars (json_reader_strings.cpp, json_reader_number.h)
  // The bytes of a string token; one without a backslash is its own text (inline: most are).
  bool DecodeString(const Token& token, std::string_view& out) {
    if (!token.escaped) {
      out = std::string_view(token.start + 1, token.end - token.start - 2);
      return true;
    }
    return DecodeEscapedString(token, out);
  }
  bool DecodeEscapedString(const Token& token, std::string_view& out);
  // How far the bytes of a decoded string may be read: to the end of the text when they are
  // a piece of it, else only themselves (escapes were decoded into the scratch buffer).
  const char* ReadableEnd(const Token& token, std::string_view bytes) const {
    return token.escaped ? bytes.data() + bytes.size() : end_;
  }
  bool DecodeCodePoint(const Token& token, const char*& current, const char* end, uint32_t& cp);
  bool DecodeEscapeDigits(const Token& token, const char*& current, const char* end, uint32_t& cp);
  bool DecodeNumber(const Token& token, JsonValue& slot);

  // ---- errors (json_reader_errors.cpp)
  bool Fail(const char* message, const char* at, const char* extra = nullptr);
  bool Fail(std::string message, const char* at, const char* extra = nullptr);
  std::string Location(const char* at) const;
  std::string ErrorText() const;

  const char* begin_;
  const char* end_;
  const char* cur_;

  JsonArena arena_;   // the document's stores and long strings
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

}  // namespace prisk::json::detail
