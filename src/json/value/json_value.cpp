// JsonValue: scalars, strings, arrays, and the iterative deep copy and destruction of trees.
#include "json/value/json_value.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "json/value/json_value_store.h"

namespace prisk::json {

using Raw = JsonValueAccess;  // the byte-level access to values

namespace {

// Low bits of a link on the destruction list (stores are 8-aligned).
constexpr uintptr_t kTagObject = 1;  // the linked store is an ObjectStore
constexpr uintptr_t kTagArena = 2;   // the linked ArrayStore is an arena piece (offset in capacity)
constexpr uintptr_t kTagFrozen = 4;  // the linked children have no header (a FrozenNode in slot 0)
constexpr uintptr_t kTags = kTagObject | kTagArena | kTagFrozen;

// What a frozen container's first slot holds while the tree is destroyed (the child that was
// there is taken care of when the node is written).
struct FrozenNode {
  void* link;
  uint32_t size;
  uint32_t offset;
};
static_assert(sizeof(FrozenNode) <= sizeof(JsonValue));

// The arena pieces a tree's destruction gives back, counted per block: the pieces of a read
// document lie mostly in the order they are met, so most blocks take one release for all of
// their pieces instead of one atomic step each. A block is only ever released later than
// piece by piece, never before a piece of it still to be read is done with.
class PieceReleases {
 public:
  PieceReleases() = default;
  PieceReleases(const PieceReleases&) = delete;
  PieceReleases& operator=(const PieceReleases&) = delete;
  ~PieceReleases() { Flush(); }

  void Add(void* piece, uint32_t offset) noexcept {
    unsigned char* block = static_cast<unsigned char*>(piece) - offset;
    if (block != block_) {
      Flush();
      block_ = block;
      piece_ = piece;
      offset_ = offset;
    }
    ++count_;
  }
  void Flush() noexcept {
    if (count_ != 0) JsonArena::Release(piece_, offset_, count_);
    count_ = 0;
    block_ = nullptr;
  }

 private:
  unsigned char* block_ = nullptr;
  void* piece_ = nullptr;
  uint32_t offset_ = 0;
  uint32_t count_ = 0;
};

void FreeStringIfHeap(JsonValue& v, PieceReleases& pieces) noexcept {
  if (Raw::HasOutOfLineBytes(v)) {
    if (Raw::Bytes(v)[13] == Raw::kHeapString) {
      ::operator delete(Raw::Load<char*>(v));
    } else {
      uint16_t offset;  // an arena string's piece offset: the high half of its length field
      std::memcpy(&offset, Raw::Bytes(v) + 10, 2);
      pieces.Add(Raw::Load<char*>(v), offset);
    }
  }
}

void FreeStringIfHeap(JsonValue& v) noexcept {
  PieceReleases pieces;
  FreeStringIfHeap(v, pieces);
}

void SetStringBytes(JsonValue& v, std::string_view bytes) {
  size_t length = bytes.size();
  if (length > UINT32_MAX) throw std::length_error("string too long");
  unsigned char* raw = Raw::Bytes(v);
  if (length <= Raw::kSmallStringCapacity) {
    std::memset(raw, 0, 14);
    if (length != 0) std::memcpy(raw, bytes.data(), length);
    raw[13] = static_cast<uint8_t>(length);
  } else {
    char* heap = static_cast<char*>(::operator new(length));
    std::memcpy(heap, bytes.data(), length);
    Raw::Store(v, heap);
    uint32_t length32 = static_cast<uint32_t>(length);
    std::memcpy(raw + 8, &length32, 4);
    raw[13] = Raw::kHeapString;
  }
  Raw::SetType(v, JsonType::String);
}

void SetString(JsonValue& v, std::string_view bytes) {
  size_t zero = bytes.find('\0');
  SetStringBytes(v, zero == std::string_view::npos ? bytes : bytes.substr(0, zero));
}

// Pushes a store on the destruction list, threading the list through the stores themselves so
// that freeing a tree of any depth needs no memory and no recursion. A frozen container's node
// takes the place of its first child, which is freed (a string) or pushed in turn (a
// container: the loop goes on with it) first.
void PushStore(void*& list, const JsonValue& container, PieceReleases& pieces) noexcept {
  alignas(JsonValue) unsigned char saved[sizeof(JsonValue)];
  const JsonValue* v = &container;
  for (;;) {
    void* p = Raw::Load<void*>(*v);
    if (p == nullptr) return;
    const bool object = v->Type() == JsonType::Object;
    if (!Raw::IsFrozen(*v)) {
      if (object) {
        auto* store = static_cast<ObjectStore*>(p);
        FreeTailIndex(store);
        store->tail = reinterpret_cast<TailIndex*>(list);
        list = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(store) | kTagObject);
      } else {
        auto* store = static_cast<ArrayStore*>(p);
        uint32_t offset = store->ArenaOffset();
        store->capacity = offset;
        store->link = list;
        list =
            reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(store) | (offset ? kTagArena : 0));
      }
      return;
    }
    const FrozenNode node{list, Raw::FrozenSize(*v), Raw::FrozenOffset(*v)};
    if (node.size != 0) {
      auto* first = static_cast<JsonValue*>(p);
      if (object) {
        FreeStringIfHeap(static_cast<JsonMember*>(p)->name, pieces);
        first = &static_cast<JsonMember*>(p)->value;
      }
      std::memcpy(saved, static_cast<const void*>(first), sizeof(JsonValue));
    }
    std::memcpy(p, &node, sizeof node);
    list = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) | kTagFrozen |
                                   (object ? kTagObject : 0));
    if (node.size == 0) return;
    auto* first = reinterpret_cast<JsonValue*>(saved);
    if (first->Type() == JsonType::String) FreeStringIfHeap(*first, pieces);
    if (!first->IsContainer()) return;
    v = first;
  }
}

void DestroyChild(void*& list, JsonValue& child, PieceReleases& pieces) noexcept {
  if (child.Type() == JsonType::String) {
    FreeStringIfHeap(child, pieces);
  } else if (child.IsContainer()) {
    PushStore(list, child, pieces);
  }
}

// Frees the stores on the list down to `stopAt`. A store with a header (a long array, the
// root of a read document) has its children freed each right after it is listed, while its
// pieces are still in the cache, instead of listing them all first and coming back to each
// one after the others; a few levels deep only, so the walk's own stack stays bounded.
void FreeListed(void*& list, void* stopAt, PieceReleases& pieces, int depth) noexcept {
  constexpr int kEagerLevels = 3;
  auto freeChild = [&](JsonValue& child) {
    void* before = list;
    DestroyChild(list, child, pieces);
    if (depth < kEagerLevels && list != before) FreeListed(list, before, pieces, depth + 1);
  };
  while (list != stopAt) {
    uintptr_t tagged = reinterpret_cast<uintptr_t>(list);
    if (tagged & kTagFrozen) {
      void* piece = reinterpret_cast<void*>(tagged & ~kTags);
      FrozenNode node;
      std::memcpy(&node, piece, sizeof node);
      list = node.link;
      if (tagged & kTagObject) {
        auto* members = static_cast<JsonMember*>(piece);
        for (uint32_t i = 1; i < node.size; ++i) {
          FreeStringIfHeap(members[i].name, pieces);
          DestroyChild(list, members[i].value, pieces);
        }
      } else {
        auto* elements = static_cast<JsonValue*>(piece);
        for (uint32_t i = 1; i < node.size; ++i) DestroyChild(list, elements[i], pieces);
      }
      pieces.Add(piece, node.offset);
    } else if (tagged & kTagObject) {
      auto* store = reinterpret_cast<ObjectStore*>(tagged & ~kTags);
      list = reinterpret_cast<void*>(store->tail);
      JsonMember* members = store->data();
      for (uint32_t i = 0; i < store->size; ++i) {
        FreeStringIfHeap(members[i].name, pieces);
        freeChild(members[i].value);
      }
      FreeStoreBlock(store, store->arenaOffset);
    } else {
      auto* store = reinterpret_cast<ArrayStore*>(tagged & ~kTags);
      list = store->link;
      JsonValue* elements = store->data();
      for (uint32_t i = 0; i < store->size; ++i) freeChild(elements[i]);
      FreeStoreBlock(store, (tagged & kTagArena) ? store->capacity : 0);
    }
  }
}

}  // namespace

void JsonValueAccess::DestroyContent(JsonValue& v) noexcept {
  uint8_t marks = v.marks_;
  if (v.Type() == JsonType::String) {
    FreeStringIfHeap(v);
  } else if (v.IsContainer()) {
    void* list = nullptr;
    PieceReleases pieces;
    PushStore(list, v, pieces);
    FreeListed(list, nullptr, pieces, 0);
  }
  std::memset(static_cast<void*>(&v), 0, sizeof(JsonValue));
  v.marks_ = marks;
}

ArrayStore* JsonValueAccess::NewArrayStore(uint32_t capacity, JsonArena* arena) {
  size_t bytes = sizeof(ArrayStore) + size_t{capacity} * sizeof(JsonValue);
  uint32_t offset = 0;
  void* block = arena != nullptr ? arena->AllocateStore(bytes, offset) : nullptr;
  if (block == nullptr) block = ::operator new(bytes);
  auto* store = static_cast<ArrayStore*>(block);
  store->size = 0;
  store->capacity = capacity;
  store->link = reinterpret_cast<void*>(uintptr_t{offset});
  return store;
}

void JsonValueAccess::AdoptArray(JsonValue& target, JsonValue* source, uint32_t count,
                                 JsonArena* arena) {
  if (count == 0) {
    SetType(target, JsonType::Array);
    return;
  }
  const size_t bytes = size_t{count} * sizeof(JsonValue);
  uint32_t offset = 0;
  if (void* piece = arena != nullptr ? arena->AllocateStore(bytes, offset) : nullptr) {
    std::memcpy(piece, static_cast<const void*>(source), bytes);
    PutFrozen(target, piece, count, offset);
    SetType(target, JsonType::Array);
    return;
  }
  ArrayStore* store = NewArrayStore(count);
  std::memcpy(static_cast<void*>(store->data()), static_cast<const void*>(source),
              size_t{count} * sizeof(JsonValue));
  store->size = count;
  Store(target, store);
  SetType(target, JsonType::Array);
}

// ---- construction, copy, assignment -------------------------------------------------------

JsonValue::JsonValue(JsonType type) : JsonValue() { ResetToType(type); }

JsonValue JsonValue::MakeInt(int32_t value) noexcept {
  JsonValue v;
  Raw::Store(v, value);
  v.type_ = static_cast<uint8_t>(JsonType::Int);
  return v;
}

JsonValue JsonValue::MakeUInt(uint32_t value) noexcept {
  JsonValue v;
  Raw::Store(v, value);
  v.type_ = static_cast<uint8_t>(JsonType::UInt);
  return v;
}

JsonValue JsonValue::MakeReal(double value) noexcept {
  JsonValue v;
  Raw::Store(v, value);
  v.type_ = static_cast<uint8_t>(JsonType::Real);
  return v;
}

JsonValue JsonValue::MakeBool(bool value) noexcept {
  JsonValue v;
  v.payload_[0] = value ? 1 : 0;
  v.type_ = static_cast<uint8_t>(JsonType::Bool);
  return v;
}

void JsonValueAccess::PutStringWithoutZero(JsonValue& v, std::string_view bytes) {
  SetStringBytes(v, bytes);
}

bool JsonValueAccess::PutArenaString(JsonValue& v, std::string_view bytes, JsonArena& arena) {
  if (bytes.size() > UINT32_MAX) return false;
  uint32_t offset;
  char* piece = arena.AllocateString(bytes.size(), offset);
  if (piece == nullptr) return false;
  std::memcpy(piece, bytes.data(), bytes.size());
  unsigned char* raw = v.payload_;
  std::memset(raw, 0, 14);
  Store(v, piece);
  // Pieces are shorter than 2^16 bytes and lie below 2^16 in their blocks.
  uint16_t length16 = static_cast<uint16_t>(bytes.size());
  uint16_t offset16 = static_cast<uint16_t>(offset);
  std::memcpy(raw + 8, &length16, 2);
  std::memcpy(raw + 10, &offset16, 2);
  raw[13] = kArenaString;
  SetType(v, JsonType::String);
  return true;
}

JsonValue JsonValueAccess::MakeStringWithoutZero(std::string_view bytes) {
  JsonValue v;
  SetStringBytes(v, bytes);
  return v;
}

JsonValue JsonValue::MakeString(std::string_view bytes) {
  JsonValue v;
  SetString(v, bytes);
  return v;
}

namespace {

// Copies a value's own content into a null `to` (marks included). A container gets a store of
// the right size with null children; the caller fills them later from `work`.
void CopyNode(JsonValue& to, const JsonValue& from,
              std::vector<std::pair<JsonValue*, const JsonValue*>>& work) {
  switch (from.Type()) {
    case JsonType::String:
      if (Raw::HasOutOfLineBytes(from)) {
        SetStringBytes(to, from.StringValue());
      } else {
        std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(JsonValue));
      }
      break;
    case JsonType::Array: {
      uint32_t n = from.Size();
      Raw::SetType(to, JsonType::Array);
      if (n != 0) {
        ArrayStore* store = Raw::NewArrayStore(n);
        std::memset(static_cast<void*>(store->data()), 0, size_t{n} * sizeof(JsonValue));
        store->size = n;
        Raw::Store(to, store);
        work.emplace_back(&to, &from);
      }
      break;
    }
    case JsonType::Object: {
      auto members = from.Members();  // puts the source in order first
      uint32_t n = static_cast<uint32_t>(members.size());
      Raw::SetType(to, JsonType::Object);
      if (n != 0) {
        ObjectStore* store = Raw::NewObjectStore(n);
        std::memset(static_cast<void*>(store->data()), 0, size_t{n} * sizeof(JsonMember));
        store->size = n;
        store->sortedCount = n;
        Raw::Store(to, store);
        work.emplace_back(&to, &from);
      }
      break;
    }
    default:
      std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(JsonValue));
      break;
  }
  to.SetCommentMarks(from.CommentMarks());
}

// Deep copy into a null value, iteratively. On failure (memory) `to` holds a partial, valid tree.
void CopyTree(JsonValue& to, const JsonValue& from) {
  std::vector<std::pair<JsonValue*, const JsonValue*>> work;
  CopyNode(to, from, work);
  while (!work.empty()) {
    auto [dst, src] = work.back();
    work.pop_back();
    if (src->IsArray()) {
      JsonValue* d = Raw::Array(*dst)->data();
      const JsonValue* s = Raw::ArrayChildren(*src).data;
      for (uint32_t i = 0, n = Raw::Array(*dst)->size; i < n; ++i) CopyNode(d[i], s[i], work);
    } else {
      JsonMember* d = Raw::Object(*dst)->data();
      const JsonMember* s = Raw::ObjectChildren(*src).data;
      for (uint32_t i = 0, n = Raw::Object(*dst)->size; i < n; ++i) {
        CopyNode(d[i].name, s[i].name, work);
        CopyNode(d[i].value, s[i].value, work);
      }
    }
  }
}

}  // namespace

JsonValue::JsonValue(const JsonValue& other) : JsonValue() {
  try {
    CopyTree(*this, other);
  } catch (...) {
    Raw::DestroyContent(*this);
    throw;
  }
}

JsonValue::JsonValue(JsonValue&& other) noexcept : JsonValue() { Raw::Relocate(*this, other); }

JsonValue& JsonValue::operator=(const JsonValue& other) {
  if (this != &other) {
    JsonValue copy(other);
    *this = std::move(copy);
  }
  return *this;
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
  if (this != &other) {
    // `other` may live inside this tree: take it out before the old content goes.
    JsonValue taken;
    Raw::Relocate(taken, other);
    Raw::DestroyContent(*this);
    Raw::Relocate(*this, taken);
  }
  return *this;
}

JsonValue::~JsonValue() {
  if (type_ == static_cast<uint8_t>(JsonType::String) ||
      type_ >= static_cast<uint8_t>(JsonType::Array)) {
    Raw::DestroyContent(*this);
  }
}

void JsonValue::AssignKeepingComments(const JsonValue& source) {
  if (this == &source) return;
  JsonValue copy(source);
  AssignKeepingComments(std::move(copy));
}

void JsonValue::AssignKeepingComments(JsonValue&& source) {
  if (this == &source) return;
  uint8_t marks = marks_;
  *this = std::move(source);
  marks_ = marks;
}

void JsonValue::ResetToType(JsonType type) {
  uint8_t marks = marks_;
  Raw::DestroyContent(*this);
  switch (type) {
    case JsonType::Int:
    case JsonType::UInt:
    case JsonType::Real:
    case JsonType::Bool:
    case JsonType::Array:
    case JsonType::Object:
      type_ = static_cast<uint8_t>(type);
      break;
    case JsonType::String:
      SetString(*this, {});
      break;
    default:
      break;  // null, and codes outside the eight types
  }
  marks_ = marks;
}

// ---- scalars ---------------------------------------------------------------------------------

int32_t JsonValue::IntValue() const noexcept {
  return Type() == JsonType::Int ? Raw::Load<int32_t>(*this) : 0;
}

uint32_t JsonValue::UIntValue() const noexcept {
  return Type() == JsonType::UInt ? Raw::Load<uint32_t>(*this) : 0;
}

double JsonValue::RealValue() const noexcept {
  return Type() == JsonType::Real ? Raw::Load<double>(*this) : 0.0;
}

bool JsonValue::BoolValue() const noexcept { return Type() == JsonType::Bool && payload_[0] != 0; }

// ---- arrays ----------------------------------------------------------------------------------

uint32_t JsonValue::Size() const noexcept {
  if (Type() == JsonType::Array) return Raw::ArrayChildren(*this).size;
  if (Type() == JsonType::Object) return Raw::ObjectChildren(*this).size;
  return 0;
}

void JsonValue::Clear() noexcept {
  if (IsContainer()) {
    JsonType type = Type();
    Raw::DestroyContent(*this);
    type_ = static_cast<uint8_t>(type);
  }
}

std::span<JsonValue> JsonValue::Elements() noexcept {
  if (!IsArray()) return {};
  auto children = Raw::ArrayChildren(*this);
  return {children.data, children.size};
}

std::span<const JsonValue> JsonValue::Elements() const noexcept {
  if (!IsArray()) return {};
  auto children = Raw::ArrayChildren(*this);
  return {children.data, children.size};
}

JsonValue& JsonValue::At(uint32_t index) {
  if (index >= Size() || !IsArray()) throw std::out_of_range("JSON array index");
  return Raw::ArrayChildren(*this).data[index];
}

const JsonValue& JsonValue::At(uint32_t index) const {
  if (index >= Size() || !IsArray()) throw std::out_of_range("JSON array index");
  return Raw::ArrayChildren(*this).data[index];
}

void JsonValue::Reserve(uint32_t capacity) {
  if (IsNull()) type_ = static_cast<uint8_t>(JsonType::Array);
  if (!IsArray()) throw std::logic_error("JSON value is not an array");
  const bool frozen = Raw::IsFrozen(*this);
  ArrayStore* old = Raw::Array(*this);
  const auto children = Raw::ArrayChildren(*this);
  const uint32_t size = children.size;
  if (!frozen && old != nullptr && old->capacity >= capacity) return;
  if (capacity <= size) return;
  ArrayStore* grown = Raw::NewArrayStore(capacity);
  if (children.data != nullptr) {
    std::memcpy(static_cast<void*>(grown->data()), static_cast<const void*>(children.data),
                size_t{size} * sizeof(JsonValue));
    if (frozen) {
      JsonArena::Release(children.data, Raw::FrozenOffset(*this));
    } else {
      FreeStoreBlock(old, old->ArenaOffset());
    }
  }
  grown->size = size;
  Raw::PutStore(*this, grown);
}

JsonValue& JsonValue::Append(JsonValue&& element) {
  if (IsNull()) type_ = static_cast<uint8_t>(JsonType::Array);
  if (!IsArray()) throw std::logic_error("JSON value is not an array");
  JsonValue taken(std::move(element));  // the element may live inside this array
  ArrayStore* store = Raw::Array(*this);
  if (store == nullptr || Raw::IsFrozen(*this) || store->size == store->capacity) {
    uint32_t size = Size();
    if (size == UINT32_MAX) throw std::length_error("JSON array too long");
    uint64_t wanted = std::max<uint64_t>(4, uint64_t{size} * 2);
    Reserve(static_cast<uint32_t>(std::min<uint64_t>(wanted, UINT32_MAX)));
    store = Raw::Array(*this);
  }
  JsonValue* slot = store->data() + store->size;
  new (slot) JsonValue();
  Raw::Relocate(*slot, taken);
  ++store->size;
  return *slot;
}

JsonValue& JsonValue::AppendNull() { return Append(JsonValue()); }

void JsonValue::Resize(uint32_t count) {
  if (IsNull()) type_ = static_cast<uint8_t>(JsonType::Array);
  if (!IsArray()) throw std::logic_error("JSON value is not an array");
  uint32_t size = Size();
  if (count > size) {
    Reserve(count);
    ArrayStore* store = Raw::Array(*this);
    std::memset(static_cast<void*>(store->data() + size), 0,
                size_t{count - size} * sizeof(JsonValue));
    store->size = count;
  } else {
    while (Size() > count) EraseAt(Size() - 1);
  }
}

void JsonValue::EraseAt(uint32_t index) noexcept {
  if (!IsArray() || index >= Size()) return;
  auto children = Raw::ArrayChildren(*this);
  JsonValue* elements = children.data;
  Raw::DestroyContent(elements[index]);
  std::memmove(static_cast<void*>(elements + index), static_cast<const void*>(elements + index + 1),
               size_t{children.size - index - 1} * sizeof(JsonValue));
  if (Raw::IsFrozen(*this)) {
    Raw::SetFrozenSize(*this, children.size - 1);
  } else {
    --Raw::Array(*this)->size;
  }
}

}  // namespace prisk::json
