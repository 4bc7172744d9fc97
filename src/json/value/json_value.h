// JsonValue: the JSON value model shared by the class code (澄砾JSON), the reader and the text
// forms. Compact (16 bytes a value, strings of up to 13 bytes inline, contiguous arrays, objects
// as contiguous members in name order) and safe at any depth: copying and destruction walk the
// tree with explicit work lists, never by recursion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace prisk::json {

// The eight types; the numbers are the codes of the constant type 澄砾JSON类型
// (空类型 .. 对象) that GetType returns and SetType takes.
enum class JsonType : uint8_t {
  Null = 0,
  Int = 1,     // signed 32-bit
  UInt = 2,    // unsigned 32-bit
  Real = 3,    // IEEE double
  String = 4,  // byte string, never holding a zero byte
  Bool = 5,
  Array = 6,
  Object = 7,
};

// Comment marks: what the reader remembers of comments, for the indented text form. The texts
// of comments are not kept (the indented form writes them empty); only where they stood.
enum JsonCommentMark : uint8_t {
  kCommentBefore = 1,           // comment lines before the value
  kCommentAfterOnSameLine = 2,  // a comment starting on the line where the value ends
  kCommentAfter = 4,            // comments after the top-level value with no value following
};

struct JsonMember;

// One JSON value. Copying (constructor and operator=) is deep and takes the comment marks
// along; moving steals the content and the marks and leaves a null value without marks.
//
// The class methods assign with AssignKeepingComments: the receiving value takes the content
// of the source (a deep copy; the source's children keep their own marks) and keeps its own
// marks. That is how every EPL-visible assignment behaves (Parse, SetValue, SetType, copies,
// results of GetElement / GetProperty / Query, appended elements and set members).
//
// Members of an object are unique by name and iterate in ascending order of their name bytes
// compared as unsigned values (a prefix sorts first). Lookups are O(log n); adding members one
// by one is amortised O(1) each, the order being restored once when it is next needed.
//
// Misuse (At out of range, Append on a value that is neither null nor an array, FindOrInsertNull
// on one that is neither null nor an object) throws std::logic_error or std::out_of_range and
// changes nothing; the command guard turns that into the command's empty result.
class JsonValue {
 public:
  // Null. Inline: the reader makes one for every value it reads.
  JsonValue() noexcept : payload_{}, type_(0), marks_(0) {}
  explicit JsonValue(JsonType type);  // the empty value of a type: 0, 0u, 0.0, "", false, [], {}
  static JsonValue MakeInt(int32_t value) noexcept;
  static JsonValue MakeUInt(uint32_t value) noexcept;
  static JsonValue MakeReal(double value) noexcept;
  static JsonValue MakeBool(bool value) noexcept;
  // The bytes up to, not including, the first zero byte (all of them when there is none).
  static JsonValue MakeString(std::string_view bytes);

  JsonValue(const JsonValue& other);
  JsonValue(JsonValue&& other) noexcept;
  JsonValue& operator=(const JsonValue& other);  // safe when other is this or inside this
  JsonValue& operator=(JsonValue&& other) noexcept;
  ~JsonValue();

  // Replaces the content, keeps this value's marks. Safe when source is this value or one of
  // its descendants (the copy is taken before the old content goes).
  void AssignKeepingComments(const JsonValue& source);
  void AssignKeepingComments(JsonValue&& source);
  // Replaces the content by the empty value of a type, keeping the marks.
  void ResetToType(JsonType type);

  JsonType Type() const noexcept { return static_cast<JsonType>(type_); }
  bool IsNull() const noexcept { return Type() == JsonType::Null; }
  bool IsArray() const noexcept { return Type() == JsonType::Array; }
  bool IsObject() const noexcept { return Type() == JsonType::Object; }
  bool IsContainer() const noexcept { return IsArray() || IsObject(); }

  // The stored scalar of the value's own type; 0 / false / empty for every other type (these
  // are raw accessors: the EPL conversions between types live in the class code).
  int32_t IntValue() const noexcept;
  uint32_t UIntValue() const noexcept;
  double RealValue() const noexcept;
  bool BoolValue() const noexcept;
  std::string_view StringValue() const noexcept;  // defined below: on every hot path

  uint8_t CommentMarks() const noexcept { return marks_; }
  void AddCommentMarks(uint8_t marks) noexcept { marks_ |= marks; }
  void SetCommentMarks(uint8_t marks) noexcept { marks_ = marks; }

  // Elements of an array or members of an object; 0 for every other type.
  uint32_t Size() const noexcept;
  bool Empty() const noexcept { return Size() == 0; }
  // Removes all elements or members, keeping the type; other types are left unchanged.
  void Clear() noexcept;

  // Arrays.
  JsonValue& At(uint32_t index);
  const JsonValue& At(uint32_t index) const;
  std::span<JsonValue> Elements() noexcept;  // empty for non-arrays
  std::span<const JsonValue> Elements() const noexcept;
  // A null value first becomes an empty array. Returns the new element.
  JsonValue& Append(JsonValue&& element);
  JsonValue& AppendNull();
  // New elements are null (a null value first becomes an empty array).
  void Resize(uint32_t count);
  // Removes the element at index; later ones move down by one. Out of range: nothing happens.
  void EraseAt(uint32_t index) noexcept;
  void Reserve(uint32_t capacity);

  // Objects.
  uint32_t MemberCount() const noexcept { return IsObject() ? Size() : 0; }
  const JsonValue* Find(std::string_view name) const noexcept;  // null when absent / not object
  JsonValue* Find(std::string_view name) noexcept;
  // A null value first becomes an empty object; an absent name is added holding null.
  JsonValue& FindOrInsertNull(std::string_view name);
  // Removes the member; false when absent (or not an object).
  bool EraseMember(std::string_view name) noexcept;
  // All members in ascending byte order of their names (empty for non-objects). The span is
  // valid until the object is next changed.
  std::span<const JsonMember> Members() const;
  std::span<JsonMember> Members();

 private:
  friend struct JsonValueAccess;  // the reader builds containers in bulk

  // Layout (16 bytes): payload_[0..7] holds the scalar or the pointer of the heap part;
  // payload_[8..11] a long string's length (payload_[13] says where its bytes are: 0xFF a heap
  // block; 0xFE an arena piece, whose length takes payload_[8..9] and its offset in its block
  // payload_[10..11]); a short string uses payload_[0..12] for its bytes and payload_[13] for
  // its length. An array or object holds its store's address in payload_[0..7]; one the reader
  // made without a store header also its count in payload_[8..11] and its arena offset in
  // payload_[12..13] (zeros for a store with a header). An all-zero value is null.
  alignas(8) unsigned char payload_[14];
  uint8_t type_;
  uint8_t marks_;
};

static_assert(sizeof(JsonValue) == 16);

// A member of an object: its name (a string value) and its value.
struct JsonMember {
  std::string_view Name() const noexcept { return name.StringValue(); }

  JsonValue name;  // always a string; do not change it in place (the order depends on it)
  JsonValue value;
};

static_assert(sizeof(JsonMember) == 32);

inline std::string_view JsonValue::StringValue() const noexcept {
  if (Type() != JsonType::String) return {};
  if (payload_[13] >= 0xFE) {  // bytes out of line (heap or arena): pointer, then length
    const char* bytes;
    std::memcpy(&bytes, payload_, sizeof bytes);
    if (payload_[13] == 0xFE) {
      uint16_t length;
      std::memcpy(&length, payload_ + 8, 2);
      return {bytes, length};
    }
    uint32_t length;
    std::memcpy(&length, payload_ + 8, 4);
    return {bytes, length};
  }
  return {reinterpret_cast<const char*>(payload_), payload_[13]};
}

}  // namespace prisk::json
