// ByteBuffer growth.
#include "compress/byte_buffer.h"

#include <cstring>

namespace prisk {

bool ByteBuffer::Reserve(size_t capacity) {
  if (capacity <= capacity_) return true;
  void* grown = std::realloc(data_, capacity);
  if (grown == nullptr) return false;
  data_ = static_cast<uint8_t*>(grown);
  capacity_ = capacity;
  return true;
}

bool ByteBuffer::GrowSpare(size_t count, size_t maxSize) {
  if (count > maxSize || size_ > maxSize - count) return false;
  if (count <= spareSize()) return true;
  size_t needed = size_ + count;
  size_t doubled = capacity_ > maxSize / 2 ? maxSize : capacity_ * 2;
  size_t target = doubled > needed ? doubled : needed;
  // Near the end of a 32-bit address space the doubled block may not exist while the needed
  // one does.
  return Reserve(target) || Reserve(needed);
}

bool ByteBuffer::Append(const void* bytes, size_t count, size_t maxSize) {
  if (!GrowSpare(count, maxSize)) return false;
  if (count == 0) return true;
  std::memcpy(data_ + size_, bytes, count);
  size_ += count;
  return true;
}

}  // namespace prisk
