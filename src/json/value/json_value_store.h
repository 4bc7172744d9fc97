// The heap parts behind JsonValue (array and object stores) and the raw access to a value's
// bytes that the value code and the reader share. Not for the class code: use json_value.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "json/value/json_arena.h"
#include "json/value/json_value.h"

namespace prisk::json {

// An array's elements follow this header in the same block, which is a piece of an arena or
// a heap block of its own.
struct alignas(8) ArrayStore {
  uint32_t size;
  uint32_t capacity;
  // While the array lives: its offset in its arena block (as an address-sized number), 0 for a
  // heap block. While the tree is destroyed: the next store to free (the offset then moves to
  // `capacity`).
  void* link;

  uint32_t ArenaOffset() const noexcept {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(link));
  }

  JsonValue* data() noexcept { return reinterpret_cast<JsonValue*>(this + 1); }
};
static_assert(sizeof(ArrayStore) % alignof(JsonValue) == 0);

struct TailIndex;

// The order the reader found for the last small object of a size it closed, by the names it
// had: records of a document mostly repeat one set of names in one order, and then need no new
// sort. Objects of different sizes (a record and the object nested in it) use different entries.
struct MemberOrderEntry {
  static constexpr uint32_t kCapacity = 24;
  uint32_t count = 0;  // 0: nothing remembered
  bool ordered = false;
  uint8_t order[kCapacity];
  uint64_t prefix[kCapacity];  // as the sort keys: the first eight name bytes, big-endian
  uint32_t length[kCapacity];
  uint32_t tailAt[kCapacity];
  std::string tails;  // the bytes after the eighth of each name, one after another
  // When every name is kept inside its value: the names' values as they were read, byte for
  // byte. Such a value is its bytes padded with zeros, the length and the type, so equal
  // images are equal names, and a record named alike is recognised without sort keys.
  bool imaged = false;
  uint64_t image[kCapacity][2];
};

struct MemberOrderMemo {
  MemberOrderEntry entries[4];
  MemberOrderEntry& For(uint32_t count) noexcept { return entries[count % 4]; }
};

// An object's members follow this header in the same block. Members [0, sortedCount) are in
// name order; members appended after them (the tail) are not yet, and a hash index over the
// tail keeps their lookup O(1) when it is long.
struct alignas(8) ObjectStore {
  uint32_t size;
  uint32_t capacity;
  uint32_t sortedCount;
  uint32_t arenaOffset;  // offset in its arena block; 0 for a heap block
  TailIndex* tail;       // reused as the link to the next store while the tree is destroyed

  JsonMember* data() noexcept { return reinterpret_cast<JsonMember*>(this + 1); }
};
static_assert(sizeof(ObjectStore) % alignof(JsonMember) == 0);

// Frees an object's tail index (if any) and sets the field to null.
void FreeTailIndex(ObjectStore* store) noexcept;

// Frees a store's block (not its content): its arena piece or its heap block.
inline void FreeStoreBlock(void* store, uint32_t arenaOffset) noexcept {
  if (arenaOffset != 0) {
    JsonArena::Release(store, arenaOffset);
  } else {
    ::operator delete(store);
  }
}

// The byte-level view of a value used by the value code and the reader.
struct JsonValueAccess {
  static constexpr uint8_t kSmallStringCapacity = 13;
  // payload_[13] of a string whose bytes live elsewhere (also known to JsonValue::StringValue):
  // in a heap block of their own, or in an arena piece.
  static constexpr uint8_t kHeapString = 0xFF;
  static constexpr uint8_t kArenaString = 0xFE;
  static bool HasOutOfLineBytes(const JsonValue& v) noexcept {
    return v.Type() == JsonType::String && v.payload_[13] >= kArenaString;
  }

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

  // A container the reader made in an arena piece has no store header: its value holds the
  // address of the children, their count (payload_[8..11]) and the piece's offset in its block
  // (payload_[12..13], never 0: a piece lies after its block's header). Such a store is exactly
  // full and an object's members are all in name order, so reading needs nothing more; the
  // first change that needs room moves the children to a store with a header. A container
  // with a header has zeros there. (Only meaningful for arrays and objects.)
  static bool IsFrozen(const JsonValue& v) noexcept { return FrozenOffset(v) != 0; }
  static uint32_t FrozenSize(const JsonValue& v) noexcept {
    uint32_t size;
    std::memcpy(&size, v.payload_ + 8, 4);
    return size;
  }
  static void SetFrozenSize(JsonValue& v, uint32_t size) noexcept {
    std::memcpy(v.payload_ + 8, &size, 4);
  }
  static uint16_t FrozenOffset(const JsonValue& v) noexcept {
    uint16_t offset;
    std::memcpy(&offset, v.payload_ + 12, 2);
    return offset;
  }
  static void PutFrozen(JsonValue& v, void* children, uint32_t size, uint32_t offset) noexcept {
    Store(v, children);
    SetFrozenSize(v, size);
    uint16_t offset16 = static_cast<uint16_t>(offset);
    std::memcpy(v.payload_ + 12, &offset16, 2);
  }
  // Turns a frozen container into a plain pointer to a store with a header.
  static void PutStore(JsonValue& v, void* store) noexcept {
    Store(v, store);
    std::memset(v.payload_ + 8, 0, 6);
  }

  // The children of an array / members of an object in either form (an object's tail, if it
  // has one, included as it stands: Members() puts it in order first).
  template <typename Child>
  struct Children {
    Child* data;
    uint32_t size;
  };
  static Children<JsonValue> ArrayChildren(const JsonValue& v) noexcept {
    void* p = Load<void*>(v);
    if (p == nullptr) return {nullptr, 0};
    if (IsFrozen(v)) return {static_cast<JsonValue*>(p), FrozenSize(v)};
    auto* store = static_cast<ArrayStore*>(p);
    return {store->data(), store->size};
  }
  static Children<JsonMember> ObjectChildren(const JsonValue& v) noexcept {
    void* p = Load<void*>(v);
    if (p == nullptr) return {nullptr, 0};
    if (IsFrozen(v)) return {static_cast<JsonMember*>(p), FrozenSize(v)};
    auto* store = static_cast<ObjectStore*>(p);
    return {store->data(), store->size};
  }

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
  // The same for a value without heap content, where the bytes may be followed by others
  // that can be read up to `readableEnd`: a short string is then stored by whole words, a
  // long one in the arena when there is one.
  static void PutStringFromText(JsonValue& v, std::string_view bytes, const char* readableEnd,
                                JsonArena* arena = nullptr) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    size_t length = bytes.size();
    if (length <= kSmallStringCapacity && readableEnd - bytes.data() >= 16) {
      uint64_t low, high;
      std::memcpy(&low, bytes.data(), 8);
      std::memcpy(&high, bytes.data() + 8, 8);
      if (length < 8) {
        low &= length == 0 ? 0 : ~uint64_t{0} >> (64 - 8 * length);
        high = 0;
      } else {
        high &= length == 8 ? 0 : ~uint64_t{0} >> (64 - 8 * (length - 8));
      }
      // Bytes 13, 14 and 15 of the value: the length, the type and the marks (kept).
      high |= uint64_t{length} << 40 | uint64_t{static_cast<uint8_t>(JsonType::String)} << 48 |
              uint64_t{v.marks_} << 56;
      auto* raw = reinterpret_cast<unsigned char*>(&v);
      std::memcpy(raw, &low, 8);
      std::memcpy(raw + 8, &high, 8);
      return;
    }
#endif
    (void)readableEnd;
    if (arena != nullptr && bytes.size() > kSmallStringCapacity &&
        PutArenaString(v, bytes, *arena)) {
      return;
    }
    PutStringWithoutZero(v, bytes);
  }
  // False (nothing changed) when the arena has no room of that kind.
  static bool PutArenaString(JsonValue& v, std::string_view bytes, JsonArena& arena);

  // Makes an empty store of the given capacity (elements not constructed), in the arena when
  // one is given and has room.
  static ArrayStore* NewArrayStore(uint32_t capacity, JsonArena* arena = nullptr);
  static ObjectStore* NewObjectStore(uint32_t capacity, JsonArena* arena = nullptr);
  // Installs stores holding `count` values / members relocated from `source` into a value,
  // replacing nothing: `target` must be null on entry, its marks are kept. The source values
  // are taken as they are: their bytes are left behind as dead copies, which the caller must
  // neither destroy nor read (the reader drops them off its stack). On an exception nothing is
  // taken.
  static void AdoptArray(JsonValue& target, JsonValue* source, uint32_t count,
                         JsonArena* arena = nullptr);
  // Members arrive as name, value pairs in reading order; duplicates keep the last content
  // and the union of the marks of all occurrences. A memo, when given, is consulted and
  // updated to skip sorting objects named like the previous one.
  static void AdoptObject(JsonValue& target, JsonValue* source, uint32_t count,
                          MemberOrderMemo* memo = nullptr, JsonArena* arena = nullptr);

  // Frees the content (children included, iteratively) and leaves the value null with its marks.
  static void DestroyContent(JsonValue& v) noexcept;
};

}  // namespace prisk::json
