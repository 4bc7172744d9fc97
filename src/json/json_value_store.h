// The heap parts behind JsonValue (array and object stores) and the raw access to a value's
// bytes that the value code and the reader share. Not for the class code: use json_value.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "json/json_value.h"

namespace prisk::json {

// An array's elements follow this header in the same block.
struct alignas(8) ArrayStore {
  uint32_t size;
  uint32_t capacity;
  void* link;  // only while the tree is being destroyed: the next store to free

  JsonValue* data() noexcept { return reinterpret_cast<JsonValue*>(this + 1); }
};
static_assert(sizeof(ArrayStore) % alignof(JsonValue) == 0);

struct TailIndex;

// An object's members follow this header in the same block. Members [0, sortedCount) are in
// name order; members appended after them (the tail) are not yet, and a hash index over the
// tail keeps their lookup O(1) when it is long.
struct alignas(8) ObjectStore {
  uint32_t size;
  uint32_t capacity;
  uint32_t sortedCount;
  uint32_t reserved;
  TailIndex* tail;  // reused as the link to the next store while the tree is destroyed

  JsonMember* data() noexcept { return reinterpret_cast<JsonMember*>(this + 1); }
};
static_assert(sizeof(ObjectStore) % alignof(JsonMember) == 0);

// Frees an object's tail index (if any) and sets the field to null.
void FreeTailIndex(ObjectStore* store) noexcept;

// The byte-level view of a value used by the value code and the reader.
struct JsonValueAccess {
  static constexpr uint8_t kSmallStringCapacity = 13;
  static constexpr uint8_t kHeapString = 0xFF;

  static unsigned char* Bytes(JsonValue& v) noexcept { return v.payload_; }
  static const unsigned char* Bytes(const JsonValue& v) noexcept { return v.payload_; }
  static void SetType(JsonValue& v, JsonType t) noexcept { v.type_ = static_cast<uint8_t>(t); }

  template <typename T>
  static T Load(const JsonValue& v) noexcept {
    T out;
    std::memcpy(&out, v.payload_, sizeof(T));
    return out;
  }
  template <typename T>
  static void Store(JsonValue& v, T value) noexcept {
    std::memcpy(v.payload_, &value, sizeof(T));
  }

  static ArrayStore* Array(const JsonValue& v) noexcept { return Load<ArrayStore*>(v); }
  static ObjectStore* Object(const JsonValue& v) noexcept { return Load<ObjectStore*>(v); }

  // Moves the whole value (content and marks) without touching the heap: the source becomes
  // null. Values are plain bytes owning heap blocks, so relocation is a copy of the bytes.
  static void Relocate(JsonValue& to, JsonValue& from) noexcept {
    std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(JsonValue));
    std::memset(static_cast<void*>(&from), 0, sizeof(JsonValue));
  }

  // A string value of exactly these bytes, which must hold no zero byte.
  static JsonValue MakeStringWithoutZero(std::string_view bytes);

  // Give a value without heap content (null, a scalar) a new scalar, leaving its marks alone.
  template <typename T>
  static void PutScalar(JsonValue& v, JsonType type, T value) noexcept {
    std::memset(v.payload_, 0, sizeof v.payload_);
    std::memcpy(v.payload_, &value, sizeof(T));
    v.type_ = static_cast<uint8_t>(type);
  }
  static void PutStringWithoutZero(JsonValue& v, std::string_view bytes);

  // Makes an empty array store of the given capacity (elements not constructed) on a null value.
  static ArrayStore* NewArrayStore(uint32_t capacity);
  static ObjectStore* NewObjectStore(uint32_t capacity);
  // Installs stores holding `count` values / members relocated from `source` (which is left
  // null) into a value, replacing nothing: `target` must be null on entry, its marks are kept.
  static void AdoptArray(JsonValue& target, JsonValue* source, uint32_t count);
  // Members arrive as name, value pairs in reading order; duplicates keep the last content
  // and the union of the marks of all occurrences.
  static void AdoptObject(JsonValue& target, JsonValue* source, uint32_t count);

  // Frees the content (children included, iteratively) and leaves the value null with its marks.
  static void DestroyContent(JsonValue& v) noexcept;
};

}  // namespace prisk::json
