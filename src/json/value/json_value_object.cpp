// JsonValue objects: members in name order with O(log n) lookup, appended members kept in an
// unordered tail (hash-indexed when long) until the order is next needed.
#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "json/value/json_value.h"
#include "json/value/json_value_store.h"

namespace prisk::json {

using Raw = JsonValueAccess;  // the byte-level access to values

// Open addressing over the tail: each slot holds a member index + 1, 0 when free.
struct TailIndex {
  uint32_t mask;
  uint32_t used;
  uint32_t* slots() noexcept { return reinterpret_cast<uint32_t*>(this + 1); }
};

namespace {

constexpr uint32_t kIndexedTail = 8;  // a tail longer than this gets a hash index

std::string_view UpToZero(std::string_view name) noexcept {
  size_t zero = name.find('\0');
  return zero == std::string_view::npos ? name : name.substr(0, zero);
}

uint32_t HashName(std::string_view name) noexcept {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h ^ (h >> 15);
}

TailIndex* NewIndex(uint32_t slotCount) {
  void* block = ::operator new (sizeof(TailIndex) + size_t{slotCount} * sizeof(uint32_t));
  auto* index = static_cast<TailIndex*>(block);
  index->mask = slotCount - 1;
  index->used = 0;
  std::memset(index->slots(), 0, size_t{slotCount} * sizeof(uint32_t));
  return index;
}

void IndexPut(TailIndex* index, ObjectStore* store, uint32_t member) noexcept {
  uint32_t* slots = index->slots();
  uint32_t at = HashName(store->data()[member].Name()) & index->mask;
  while (slots[at] != 0) at = (at + 1) & index->mask;
  slots[at] = member + 1;
  ++index->used;
}

// (Re)builds the index of the tail with room to grow.
void RebuildIndex(ObjectStore* store) {
  uint32_t tail = store->size - store->sortedCount;
  uint32_t slotCount = 16;
  while (slotCount < tail * 2 + 2) slotCount *= 2;
  TailIndex* index = NewIndex(slotCount);
  for (uint32_t i = store->sortedCount; i < store->size; ++i) IndexPut(index, store, i);
  FreeTailIndex(store);
  store->tail = index;
}

// The member named `name` among an object's members (either form); -1 when there is none.
int64_t FindMember(const JsonValue& object, std::string_view name) noexcept {
  auto children = Raw::ObjectChildren(object);
  if (children.data == nullptr) return -1;
  JsonMember* members = children.data;
  ObjectStore* store = Raw::IsFrozen(object) ? nullptr : Raw::Object(object);
  uint32_t lo = 0, hi = store != nullptr ? store->sortedCount : children.size;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    int order = members[mid].Name().compare(name);
    if (order == 0) return mid;
    if (order < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (store == nullptr) return -1;  // a frozen object is all in order
  if (store->tail != nullptr) {
    TailIndex* index = store->tail;
    uint32_t* slots = index->slots();
    for (uint32_t at = HashName(name) & index->mask; slots[at] != 0; at = (at + 1) & index->mask) {
      if (members[slots[at] - 1].Name() == name) return slots[at] - 1;
    }
    return -1;
  }
  for (uint32_t i = store->sortedCount; i < store->size; ++i) {
    if (members[i].Name() == name) return i;
  }
  return -1;
}

// Unsigned byte order; most names differ in their first byte, which decides without a call.
inline bool NameLess(std::string_view a, std::string_view b) noexcept {
  if (!a.empty() && !b.empty() && a[0] != b[0]) {
    return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
  }
  return a < b;
}

bool NameLess(const JsonMember& a, const JsonMember& b) noexcept {
  return NameLess(a.Name(), b.Name());
}

// A name with its first eight bytes as a big-endian number (zero-padded). Names hold no zero
// byte, so comparing the numbers is comparing those bytes as unsigned values, and equal numbers
// leave only the bytes after the eighth (or the lengths, for a shorter name) to decide.
struct NameKey {
  uint64_t prefix;
  std::string_view name;
};

inline NameKey KeyOf(const JsonValue& name) noexcept {
  std::string_view bytes = name.StringValue();
  uint64_t word = 0;
  // An inline string has its 14 bytes of storage and a heap string more than 13 bytes: eight
  // bytes can always be read.
  std::memcpy(&word, bytes.data(), 8);
  if (bytes.size() < 8) word &= (uint64_t{1} << (8 * bytes.size())) - 1;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return {word, bytes};
}

inline bool KeyLess(const NameKey& a, const NameKey& b) noexcept {
  if (a.prefix != b.prefix) return a.prefix < b.prefix;
  if (a.name.size() <= 8 || b.name.size() <= 8) return a.name.size() < b.name.size();
  return a.name.substr(8) < b.name.substr(8);
}

inline bool KeyEqual(const NameKey& a, const NameKey& b) noexcept {
  return a.prefix == b.prefix && a.name.size() == b.name.size() &&
         (a.name.size() <= 8 || a.name.substr(8) == b.name.substr(8));
}

constexpr uint32_t kSmallObject = MemberOrderEntry::kCapacity;

bool MemoMatches(const MemberOrderEntry& memo, const NameKey* keys, uint32_t count) noexcept {
  if (memo.count != count) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const NameKey& key = keys[i];
    if (key.prefix != memo.prefix[i] || key.name.size() != memo.length[i]) return false;
    if (key.name.size() > 8 && std::memcmp(key.name.data() + 8, memo.tails.data() + memo.tailAt[i],
                                           key.name.size() - 8) != 0) {
      return false;
    }
  }
  return true;
}

// Remembers an order for the next object of this size. Never throws: when the names cannot be
// copied nothing is remembered (the memo only saves sorts). Out of line: it runs only when the
// memo misses.
[[gnu::noinline]] void Remember(MemberOrderEntry& memo, const JsonMember* reading,
                                const NameKey* readingKeys, const uint8_t* order, uint32_t count,
                                bool ordered) noexcept {
  memo.count = 0;  // stays unset if copying the names fails
  memo.tails.clear();
  memo.imaged = true;
  for (uint32_t i = 0; i < count && memo.imaged; ++i) {
    memo.imaged = !JsonValueAccess::HasOutOfLineBytes(reading[i].name);
    std::memcpy(memo.image[i], static_cast<const void*>(&reading[i].name), sizeof(JsonValue));
  }
  try {
    for (uint32_t i = 0; i < count; ++i) {
      const NameKey& key = readingKeys[i];
      memo.prefix[i] = key.prefix;
      memo.length[i] = static_cast<uint32_t>(key.name.size());
      memo.tailAt[i] = static_cast<uint32_t>(memo.tails.size());
      if (key.name.size() > 8) memo.tails.append(key.name.data() + 8, key.name.size() - 8);
      memo.order[i] = order[i];
    }
  } catch (...) {
    memo.tails.clear();
    return;
  }
  memo.ordered = ordered;
  memo.count = count;
}

// Copies the members from where they were read into their store in the given order.
void CopyInOrder(const JsonMember* from, JsonMember* to, const uint8_t* order,
                 uint32_t count) noexcept {
  for (uint32_t i = 0; i < count; ++i) {
    std::memcpy(static_cast<void*>(to + i), static_cast<const void*>(&from[order[i]]),
                sizeof(JsonMember));
  }
}

// Puts the members of a small object (as documents are made of) into `to` in name order, by a
// stable insertion sort over their keys, merging repeated names: the later content wins, the
// marks of all readings stay. The members are taken from `from` (left as dead bytes) in one
// copy, straight into their places. Returns the number of members kept.
uint32_t SortSmall(JsonMember* from, JsonMember* to, uint32_t count,
                   MemberOrderMemo* memos) noexcept {
  MemberOrderEntry* memo = memos != nullptr ? &memos->For(count) : nullptr;
  if (memo != nullptr && memo->imaged && memo->count == count) {
    bool same = true;
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t image[2];
      std::memcpy(image, static_cast<const void*>(&from[i].name), sizeof image);
      same &= (image[0] == memo->image[i][0]) & (image[1] == memo->image[i][1]);
    }
    if (same) {
      if (memo->ordered) {
        std::memcpy(static_cast<void*>(to), static_cast<const void*>(from),
                    size_t{count} * sizeof(JsonMember));
      } else {
        CopyInOrder(from, to, memo->order, count);
      }
      return count;
    }
  }
  // Keys are made for the members there are only (an initialised array would cost more than
  // the sort of a small object). They point into the names where they were read.
  alignas(NameKey) unsigned char keyStorage[kSmallObject * sizeof(NameKey)];
  auto* keys = reinterpret_cast<NameKey*>(keyStorage);
  uint8_t order[kSmallObject];
  bool ordered = true;
  for (uint32_t i = 0; i < count; ++i) {
    new (keys + i) NameKey(KeyOf(from[i].name));
    order[i] = static_cast<uint8_t>(i);
    if (i > 0 && ordered) ordered = KeyLess(keys[i - 1], keys[i]);
  }
  // The names as the memo has them: their order is known, sorted or not.
  const bool matches = memo != nullptr && MemoMatches(*memo, keys, count);
  if (matches && !memo->ordered) {
    CopyInOrder(from, to, memo->order, count);
    return count;
  }
  if (ordered) {
    if (memo != nullptr && !matches) Remember(*memo, from, keys, order, count, true);
    std::memcpy(static_cast<void*>(to), static_cast<const void*>(from),
                size_t{count} * sizeof(JsonMember));
    return count;
  }
  NameKey readingKeys[kSmallObject];
  if (memo != nullptr) std::memcpy(readingKeys, keys, count * sizeof(NameKey));
  for (uint32_t i = 1; i < count; ++i) {
    NameKey key = keys[i];
    uint8_t index = order[i];
    uint32_t j = i;
    while (j > 0 && KeyLess(key, keys[j - 1])) {
      keys[j] = keys[j - 1];
      order[j] = order[j - 1];
      --j;
    }
    keys[j] = key;
    order[j] = index;
  }
  bool repeated = false;
  for (uint32_t i = 1; i < count && !repeated; ++i) repeated = KeyEqual(keys[i - 1], keys[i]);
  if (!repeated) {
    if (memo != nullptr) Remember(*memo, from, readingKeys, order, count, false);
    CopyInOrder(from, to, order, count);
    return count;
  }
  uint32_t kept = 0;
  NameKey keptKey{};  // of the last member kept: the names of merged readings are freed
  for (uint32_t i = 0; i < count; ++i) {
    JsonMember& member = from[order[i]];
    if (kept > 0 && KeyEqual(keptKey, keys[i])) {
      JsonMember& last = to[kept - 1];
      uint8_t marks = last.value.CommentMarks() | member.value.CommentMarks();
      JsonValueAccess::DestroyContent(last.value);
      std::memcpy(static_cast<void*>(&last.value), static_cast<const void*>(&member.value),
                  sizeof(JsonValue));
      last.value.SetCommentMarks(marks);
      JsonValueAccess::DestroyContent(member.name);
    } else {
      std::memcpy(static_cast<void*>(to + kept), static_cast<const void*>(&member),
                  sizeof(JsonMember));
      keptKey = keys[i];
      ++kept;
    }
  }
  return kept;
}

// Puts the tail in order and merges it into the ordered part.
void Normalize(ObjectStore* store) {
  if (store == nullptr || store->sortedCount == store->size) return;
  JsonMember* members = store->data();
  auto less = [](const JsonMember& a, const JsonMember& b) { return NameLess(a, b); };
  std::sort(members + store->sortedCount, members + store->size, less);
  std::inplace_merge(members, members + store->sortedCount, members + store->size, less);
  store->sortedCount = store->size;
  FreeTailIndex(store);
}

// A store of `capacity` members with the object's members moved into it (a frozen object's
// piece goes back to its arena); the caller installs it.
ObjectStore* GrowStore(const JsonValue& object, uint32_t capacity) {
  ObjectStore* grown = Raw::NewObjectStore(capacity);
  if (Raw::IsFrozen(object)) {
    auto children = Raw::ObjectChildren(object);
    std::memcpy(static_cast<void*>(grown->data()), static_cast<const void*>(children.data),
                size_t{children.size} * sizeof(JsonMember));
    grown->size = children.size;
    grown->sortedCount = children.size;
    JsonArena::Release(children.data, Raw::FrozenOffset(object));
    return grown;
  }
  ObjectStore* old = Raw::Object(object);
  if (old != nullptr) {
    std::memcpy(static_cast<void*>(grown->data()), static_cast<const void*>(old->data()),
                size_t{old->size} * sizeof(JsonMember));
    grown->size = old->size;
    grown->sortedCount = old->sortedCount;
    grown->tail = old->tail;  // member indices are unchanged
    FreeStoreBlock(old, old->arenaOffset);
  }
  return grown;
}

}  // namespace

void FreeTailIndex(ObjectStore* store) noexcept {
  if (store->tail != nullptr) {
    ::operator delete(store->tail);
    store->tail = nullptr;
  }
}

ObjectStore* JsonValueAccess::NewObjectStore(uint32_t capacity, JsonArena* arena) {
  size_t bytes = sizeof(ObjectStore) + size_t{capacity} * sizeof(JsonMember);
  uint32_t offset = 0;
  void* block = arena != nullptr ? arena->AllocateStore(bytes, offset) : nullptr;
  if (block == nullptr) block = ::operator new(bytes);
  auto* store = static_cast<ObjectStore*>(block);
  store->size = 0;
  store->capacity = capacity;
  store->sortedCount = 0;
  store->arenaOffset = offset;
  store->tail = nullptr;
  return store;
}

void JsonValueAccess::AdoptObject(JsonValue& target, JsonValue* source, uint32_t count,
                                  MemberOrderMemo* memo, JsonArena* arena) {
  SetType(target, JsonType::Object);
  if (count == 0) return;
  // The members go into an arena piece without a header (frozen) when the arena has room,
  // else into a store of their own; the target owns them before they are sorted.
  const size_t bytes = size_t{count} * sizeof(JsonMember);
  uint32_t offset = 0;
  ObjectStore* store = nullptr;
  JsonMember* members;
  if (void* piece = arena != nullptr ? arena->AllocateStore(bytes, offset) : nullptr) {
    members = static_cast<JsonMember*>(piece);
    PutFrozen(target, piece, count, offset);
  } else {
    store = NewObjectStore(count);
    members = store->data();
    store->size = count;
    Store(target, store);
  }
  auto setSize = [&](uint32_t size) {
    if (store != nullptr) {
      store->size = size;
      store->sortedCount = size;
    } else {
      SetFrozenSize(target, size);
    }
  };

  if (count <= kSmallObject) {
    setSize(SortSmall(reinterpret_cast<JsonMember*>(source), members, count, memo));
    return;
  }
  std::memcpy(static_cast<void*>(members), static_cast<const void*>(source), bytes);
  bool ordered = true;
  for (uint32_t i = 1; i < count && ordered; ++i) ordered = NameLess(members[i - 1], members[i]);
  if (!ordered) {
    std::stable_sort(members, members + count,
                     [](const JsonMember& a, const JsonMember& b) { return NameLess(a, b); });
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (kept > 0 && members[kept - 1].Name() == members[i].Name()) {
        // A repeated name: the later content wins, the marks of all readings stay.
        uint8_t marks = members[kept - 1].value.CommentMarks() | members[i].value.CommentMarks();
        members[kept - 1].value = std::move(members[i].value);
        members[kept - 1].value.SetCommentMarks(marks);
        DestroyContent(members[i].name);
      } else if (kept != i) {
        Relocate(members[kept].name, members[i].name);
        Relocate(members[kept].value, members[i].value);
        ++kept;
      } else {
        ++kept;
      }
    }
    setSize(kept);
  }
}

const JsonValue* JsonValue::Find(std::string_view name) const noexcept {
  return const_cast<JsonValue*>(this)->Find(name);
}

JsonValue* JsonValue::Find(std::string_view name) noexcept {
  if (!IsObject()) return nullptr;
  int64_t at = FindMember(*this, UpToZero(name));
  return at < 0 ? nullptr : &Raw::ObjectChildren(*this).data[at].value;
}

JsonValue& JsonValue::FindOrInsertNull(std::string_view name) {
  name = UpToZero(name);
  if (IsNull()) type_ = static_cast<uint8_t>(JsonType::Object);
  if (!IsObject()) throw std::logic_error("JSON value is not an object");
  int64_t at = FindMember(*this, name);
  if (at >= 0) return Raw::ObjectChildren(*this).data[at].value;

  JsonValue nameValue = MakeString(name);
  ObjectStore* store = Raw::Object(*this);
  if (store == nullptr || Raw::IsFrozen(*this) || store->size == store->capacity) {
    uint32_t size = Size();
    if (size == UINT32_MAX) throw std::length_error("JSON object too large");
    uint64_t wanted = std::max<uint64_t>(4, uint64_t{size} * 2);
    store = GrowStore(*this, static_cast<uint32_t>(std::min<uint64_t>(wanted, UINT32_MAX)));
    Raw::PutStore(*this, store);
  }
  uint32_t slot = store->size;
  JsonMember* member = store->data() + slot;
  new (member) JsonMember();
  Raw::Relocate(member->name, nameValue);
  store->size = slot + 1;
  if (store->sortedCount == slot && (slot == 0 || store->data()[slot - 1].Name() < name)) {
    store->sortedCount = slot + 1;  // appended in order: nothing to sort later
  } else {
    try {
      if (store->tail != nullptr && (store->tail->used + 1) * 2 <= store->tail->mask + 1) {
        IndexPut(store->tail, store, slot);
      } else if (store->tail != nullptr || store->size - store->sortedCount > kIndexedTail) {
        RebuildIndex(store);
      }
    } catch (...) {
      FreeTailIndex(store);  // an index missing the new member would hide it; search linearly
    }
  }
  return member->value;
}

bool JsonValue::EraseMember(std::string_view name) noexcept {
  if (!IsObject() || Raw::Object(*this) == nullptr) return false;
  int64_t found = FindMember(*this, UpToZero(name));
  if (found < 0) return false;
  uint32_t at = static_cast<uint32_t>(found);
  if (Raw::IsFrozen(*this)) {
    auto children = Raw::ObjectChildren(*this);
    Raw::DestroyContent(children.data[at].name);
    Raw::DestroyContent(children.data[at].value);
    std::memmove(static_cast<void*>(children.data + at),
                 static_cast<const void*>(children.data + at + 1),
                 size_t{children.size - at - 1} * sizeof(JsonMember));
    Raw::SetFrozenSize(*this, children.size - 1);
    return true;
  }
  ObjectStore* store = Raw::Object(*this);
  JsonMember* members = store->data();
  Raw::DestroyContent(members[at].name);
  Raw::DestroyContent(members[at].value);
  std::memmove(static_cast<void*>(members + at), static_cast<const void*>(members + at + 1),
               size_t{store->size - at - 1} * sizeof(JsonMember));
  --store->size;
  if (at < store->sortedCount) --store->sortedCount;
  // Tail positions may have moved: the index is rebuilt when it is next needed.
  FreeTailIndex(store);
  if (store->size - store->sortedCount > kIndexedTail) {
    try {
      RebuildIndex(store);
    } catch (...) {
      // Without an index the tail is searched linearly: slower, still right.
    }
  }
  return true;
}

std::span<const JsonMember> JsonValue::Members() const {
  return const_cast<JsonValue*>(this)->Members();
}

std::span<JsonMember> JsonValue::Members() {
  if (!IsObject() || Raw::Object(*this) == nullptr) return {};
  if (Raw::IsFrozen(*this)) {
    auto children = Raw::ObjectChildren(*this);
    return {children.data, children.size};
  }
  ObjectStore* store = Raw::Object(*this);
  Normalize(store);
  return {store->data(), store->size};
}

}  // namespace prisk::json
