// ByteBuffer growth.
#include "compress/byte_buffer.h"

#include <atomic>
#include <cstring>
#include <utility>

namespace prisk {
namespace {

// FreeOwned hands the blocks to std::free, so a replacement must return memory that std::free
// accepts.
std::atomic<ByteBuffer::ReallocFunction> reallocFunction{&std::realloc};

}  // namespace

ByteBuffer::ReallocFunction ByteBuffer::SetReallocFunction(ReallocFunction function) {
  return reallocFunction.exchange(function != nullptr ? function : &std::realloc);
}

bool ByteBuffer::Reserve(size_t capacity) {
  if (capacity <= capacity_) return true;
  if (capacity >= refused_) return false;
  const ReallocFunction allocate = reallocFunction.load(std::memory_order_relaxed);
  // A borrowed block is not the allocator's to resize; passing null makes realloc allocate a fresh
  // block instead.
  void* grown = allocate(borrowed_ ? nullptr : data_, capacity);
  if (grown == nullptr) {
    refused_ = capacity;
    return false;
  }
  // The copy comes before the release call, after which the caller may let the old block go.
  if (borrowed_) {
    if (size_ > 0) std::memcpy(grown, data_, size_);
    borrowed_ = false;
    if (release_ != nullptr) std::exchange(release_, nullptr)(releaseContext_);
  }
  data_ = static_cast<uint8_t*>(grown);
  capacity_ = capacity;
  return true;
}

bool ByteBuffer::GrowSpare(size_t count, size_t maxSize) {
  // Checking count first keeps maxSize - count from wrapping, and size_ + count is never computed
  // before it is known to fit.
  if (count > maxSize || size_ > maxSize - count) return false;
  if (count <= spareSize()) return true;
  size_t needed = size_ + count;
  // With capacity 100, size 90, count 20 and maxSize 150, doubling is capped at 150, above the
  // needed 110; from capacity 0 the needed size wins.
  size_t doubled = capacity_ > maxSize / 2 ? maxSize : capacity_ * 2;
  return Reserve(doubled > needed ? doubled : needed);
}

bool ByteBuffer::Append(const void* bytes, size_t count, size_t maxSize) {
  if (!GrowSpare(count, maxSize)) return false;
  if (count == 0) return true;
  std::memcpy(data_ + size_, bytes, count);
  size_ += count;
  return true;
}

}  // namespace prisk
