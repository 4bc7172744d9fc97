// JsonValue objects: members in name order with O(log n) lookup, appended members kept in an
// unordered tail (hash-indexed when long) until the order is next needed.
#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "json/json_value.h"
#include "json/json_value_store.h"

namespace prisk::json {

using A = JsonValueAccess;

// Open addressing over the tail: each slot holds a member index + 1, 0 when free.
struct TailIndex {
  // The slot count minus one. The count is a power of two, so "& mask" both picks the home slot
  // and wraps a probe from the last slot to the first.
  uint32_t mask;
  // Slots taken. Insertion keeps this at no more than half of the slots, so a probe for an absent
  // name meets a free slot and stops.
  uint32_t used;
  uint32_t* slots() noexcept { return reinterpret_cast<uint32_t*>(this + 1); }
};

namespace {

constexpr uint32_t kIndexedTail = 8;  // a tail longer than this gets a hash index

// Lookup, insertion and erasure cut the name they are given at its first zero byte, so "ab\0cd"
// and "ab" mean the same member.
std::string_view UpToZero(std::string_view name) noexcept {
  size_t zero = name.find('\0');
  return zero == std::string_view::npos ? name : name.substr(0, zero);
}

// FNV-1a over the name's bytes. The last step folds high bits into the low ones, since the mask
// keeps only the low bits.
uint32_t HashName(std::string_view name) noexcept {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h ^ (h >> 15);
}

// Header and slots share one block. slotCount must be a power of two for the mask to work, and
// zeroed slots count as free.
TailIndex* NewIndex(uint32_t slotCount) {
  void* block = ::operator new(sizeof(TailIndex) + size_t{slotCount} * sizeof(uint32_t));
  auto* index = static_cast<TailIndex*>(block);
  index->mask = slotCount - 1;
  index->used = 0;
  std::memset(index->slots(), 0, size_t{slotCount} * sizeof(uint32_t));
  return index;
}

// Linear probing from the home slot. It checks neither for a repeated name nor for a full table:
// the caller must pass a member that is not yet indexed and leave a free slot.
void IndexPut(TailIndex* index, ObjectStore* store, uint32_t member) noexcept {
  uint32_t* slots = index->slots();
  uint32_t at = HashName(store->data()[member].Name()) & index->mask;
  while (slots[at] != 0) at = (at + 1) & index->mask;
  // The index is stored plus one so that member 0 is not taken for a free slot.
  slots[at] = member + 1;
  ++index->used;
}

// (Re)builds the index of the tail with room to grow.
void RebuildIndex(ObjectStore* store) {
  uint32_t tail = store->size - store->sortedCount;
  // Doubles until the tail fills less than half: a tail of 9 needs 20 slots and gets 32, which
  // then serves up to 16 members before the next rebuild.
  uint32_t slotCount = 16;
  while (slotCount < tail * 2 + 2) slotCount *= 2;
  // Allocated before the old index is freed: if this throws, the store still has its previous
  // index, and the caller decides what to do with it.
  TailIndex* index = NewIndex(slotCount);
  for (uint32_t i = store->sortedCount; i < store->size; ++i) IndexPut(index, store, i);
  FreeTailIndex(store);
  store->tail = index;
}

// Gives the member's position or -1. The ordered part is searched by halving, then the tail
// through its index if there is one, else one by one.
int64_t FindMember(ObjectStore* store, std::string_view name) noexcept {
  if (store == nullptr) return -1;
  JsonMember* members = store->data();
  uint32_t lo = 0, hi = store->sortedCount;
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
  // The casts matter where char is signed: without them a byte such as 0x80 would sort before "a"
  // here but after it in the comparison below.
  if (!a.empty() && !b.empty() && a[0] != b[0]) {
    return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
  }
  return a < b;
}

bool NameLess(const JsonMember& a, const JsonMember& b) noexcept {
  return NameLess(a.Name(), b.Name());
}

// Stable insertion sort for the small objects documents are made of: sorts the names' views
// (cheap to compare), then moves the members into that order as bytes.
void SortSmall(JsonMember* members, uint32_t count) noexcept {
  // The caller must not pass more than this many members, as the arrays below have fixed room.
  constexpr uint32_t kMax = 24;
  std::string_view names[kMax];
  uint8_t order[kMax];
  for (uint32_t i = 0; i < count; ++i) {
    names[i] = members[i].Name();
    order[i] = static_cast<uint8_t>(i);
  }
  for (uint32_t i = 1; i < count; ++i) {
    std::string_view name = names[i];
    uint8_t index = order[i];
    uint32_t j = i;
    // Strictly less, so equal names stay in reading order. Merging repeated names relies on this
    // to see the latest one last.
    while (j > 0 && NameLess(name, names[j - 1])) {
      names[j] = names[j - 1];
      order[j] = order[j - 1];
      --j;
    }
    names[j] = name;
    order[j] = index;
  }
  // The members are gathered in a separate buffer, because copying them straight into place would
  // overwrite some that are still to be read.
  alignas(JsonMember) unsigned char sorted[kMax * sizeof(JsonMember)];
  for (uint32_t i = 0; i < count; ++i) {
    std::memcpy(sorted + i * sizeof(JsonMember), static_cast<const void*>(&members[order[i]]),
                sizeof(JsonMember));
  }
  std::memcpy(static_cast<void*>(members), sorted, count * sizeof(JsonMember));
}

// Puts the tail in order and merges it into the ordered part.
void Normalize(ObjectStore* store) {
  if (store == nullptr || store->sortedCount == store->size) return;
  JsonMember* members = store->data();
  auto less = [](const JsonMember& a, const JsonMember& b) { return NameLess(a, b); };
  // An unstable sort is enough here: insertion looks a name up first, so no two members share one.
  std::sort(members + store->sortedCount, members + store->size, less);
  std::inplace_merge(members, members + store->sortedCount, members + store->size, less);
  store->sortedCount = store->size;
  // The index holds positions, which the sort and merge have changed; with no tail left it is not
  // needed either.
  FreeTailIndex(store);
}

// Members move as bytes, so the old block is released without destroying them: their heap content
// now belongs to the new store.
ObjectStore* GrowStore(ObjectStore* old, uint32_t capacity) {
  ObjectStore* grown = A::NewObjectStore(capacity);
  if (old != nullptr) {
    std::memcpy(static_cast<void*>(grown->data()), static_cast<const void*>(old->data()),
                size_t{old->size} * sizeof(JsonMember));
    grown->size = old->size;
    grown->sortedCount = old->sortedCount;
    grown->tail = old->tail;  // member indices are unchanged
    ::operator delete(old);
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

ObjectStore* JsonValueAccess::NewObjectStore(uint32_t capacity) {
  void* block = ::operator new(sizeof(ObjectStore) + size_t{capacity} * sizeof(JsonMember));
  auto* store = static_cast<ObjectStore*>(block);
  store->size = 0;
  store->capacity = capacity;
  store->sortedCount = 0;
  store->reserved = 0;
  store->tail = nullptr;
  return store;
}

void JsonValueAccess::AdoptObject(JsonValue& target, JsonValue* source, uint32_t count) {
  SetType(target, JsonType::Object);
  if (count == 0) return;
  ObjectStore* store = NewObjectStore(count);
  JsonMember* members = store->data();
  // The source is a run of name, value, name, value, which is exactly the layout of count members.
  std::memcpy(static_cast<void*>(members), static_cast<const void*>(source),
              size_t{count} * sizeof(JsonMember));
  // Zero bytes make the source values null, so the content has one owner.
  std::memset(static_cast<void*>(source), 0, size_t{count} * sizeof(JsonMember));
  store->size = count;
  Store(target, store);

  // Names must strictly increase to pass. Equal neighbours fail the test too, which sends them to
  // the merging loop below.
  bool ordered = true;
  for (uint32_t i = 1; i < count && ordered; ++i) ordered = NameLess(members[i - 1], members[i]);
  if (!ordered) {
    if (count <= 24) {
      SortSmall(members, count);
    } else {
      std::stable_sort(members, members + count,
                       [](const JsonMember& a, const JsonMember& b) { return NameLess(a, b); });
    }
    // Compacts in place: members before kept are final. For a, a, b the second a is merged into
    // slot 0, then b moves from slot 2 to slot 1, and the size becomes 2.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (kept > 0 && members[kept - 1].Name() == members[i].Name()) {
        // A repeated name: the later content wins, the marks of all readings stay.
        uint8_t marks = members[kept - 1].value.CommentMarks() | members[i].value.CommentMarks();
        members[kept - 1].value = std::move(members[i].value);
        members[kept - 1].value.SetCommentMarks(marks);
        // The slot falls out of use, so the spare name's content has to be freed here.
        DestroyContent(members[i].name);
      } else if (kept != i) {
        Relocate(members[kept].name, members[i].name);
        Relocate(members[kept].value, members[i].value);
        ++kept;
      } else {
        ++kept;
      }
    }
    store->size = kept;
  }
  store->sortedCount = store->size;
}

const JsonValue* JsonValue::Find(std::string_view name) const noexcept {
  return const_cast<JsonValue*>(this)->Find(name);
}

JsonValue* JsonValue::Find(std::string_view name) noexcept {
  if (!IsObject()) return nullptr;
  ObjectStore* store = A::Object(*this);
  int64_t at = FindMember(store, UpToZero(name));
  return at < 0 ? nullptr : &store->data()[at].value;
}

// The reference points into the store, so it holds only until an insertion grows the store, or an
// erasure or a reordering moves the members.
JsonValue& JsonValue::FindOrInsertNull(std::string_view name) {
  name = UpToZero(name);
  // A null value turns into an object without a store; the first insertion below allocates one.
  if (IsNull()) type_ = static_cast<uint8_t>(JsonType::Object);
  if (!IsObject()) throw std::logic_error("JSON value is not an object");
  ObjectStore* store = A::Object(*this);
  int64_t at = FindMember(store, name);
  if (at >= 0) return store->data()[at].value;

  // Made before the store is touched, so a failed allocation here or in the growth below adds no
  // half-built member.
  JsonValue nameValue = MakeString(name);
  if (store == nullptr || store->size == store->capacity) {
    uint32_t size = store ? store->size : 0;
    if (size == UINT32_MAX) throw std::length_error("JSON object too large");
    // Capacity goes 4, 8, 16 and so on. The doubling is done in 64 bits and then capped, so it
    // cannot wrap.
    uint64_t wanted = std::max<uint64_t>(4, uint64_t{size} * 2);
    store = GrowStore(store, static_cast<uint32_t>(std::min<uint64_t>(wanted, UINT32_MAX)));
    A::Store(*this, store);
  }
  uint32_t slot = store->size;
  JsonMember* member = store->data() + slot;
  new (member) JsonMember();
  A::Relocate(member->name, nameValue);
  store->size = slot + 1;
  // Extends the ordered part only while there is no tail. After a, c, b the ordered part stays at
  // 2, and a following d joins the tail although it is the greatest.
  if (store->sortedCount == slot && (slot == 0 || store->data()[slot - 1].Name() < name)) {
    store->sortedCount = slot + 1;  // appended in order: nothing to sort later
  } else {
    try {
      // Checks the load as it will be after this insertion: with 32 slots the 16th member still
      // goes in, the 17th causes a rebuild.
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
  if (!IsObject() || A::Object(*this) == nullptr) return false;
  ObjectStore* store = A::Object(*this);
  int64_t found = FindMember(store, UpToZero(name));
  if (found < 0) return false;
  uint32_t at = static_cast<uint32_t>(found);
  JsonMember* members = store->data();
  A::DestroyContent(members[at].name);
  A::DestroyContent(members[at].value);
  // Closes the gap bytewise, keeping the order of the rest. The two contents were freed above, as
  // this overwrites their bytes or leaves them past the end.
  std::memmove(static_cast<void*>(members + at), static_cast<const void*>(members + at + 1),
               size_t{store->size - at - 1} * sizeof(JsonMember));
  --store->size;
  // Erasing from the ordered part shifts the start of the tail down by one; erasing from the tail
  // leaves that start where it is.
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

// Even the const form may reorder the members, since it goes through the other one; the order is
// put right on demand.
std::span<const JsonMember> JsonValue::Members() const {
  return const_cast<JsonValue*>(this)->Members();
}

// Sorting may move members, so pointers obtained from Find before this call must not be used after
// it.
std::span<JsonMember> JsonValue::Members() {
  if (!IsObject() || A::Object(*this) == nullptr) return {};
  ObjectStore* store = A::Object(*this);
  Normalize(store);
  return {store->data(), store->size};
}

}  // namespace prisk::json
