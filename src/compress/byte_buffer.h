// ByteBuffer: the codec's growable, library-private output buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace prisk {

// A move-only block of bytes with a length and a capacity. It lives on malloc/realloc rather
// than std::vector because the codec writes straight into its spare room: a vector would
// zero-fill every byte of capacity first, and realloc can grow a large block in place (on Linux
// by remapping pages) where a vector always copies. Allocation failure is reported, not thrown,
// so that the codec can turn it into its empty result.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ~ByteBuffer() { FreeOwned(); }
  ByteBuffer(ByteBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)),
        borrowed_(std::exchange(other.borrowed_, false)),
        release_(std::exchange(other.release_, nullptr)),
        releaseContext_(std::exchange(other.releaseContext_, nullptr)),
        refused_(std::exchange(other.refused_, SIZE_MAX)) {}
  ByteBuffer& operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
      FreeOwned();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
      borrowed_ = std::exchange(other.borrowed_, false);
      release_ = std::exchange(other.release_, nullptr);
      releaseContext_ = std::exchange(other.releaseContext_, nullptr);
      refused_ = std::exchange(other.refused_, SIZE_MAX);
    }
    return *this;
  }
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // An empty buffer that writes into the caller's `capacity` bytes at `block` until it needs
  // more room, and then moves its data to memory of its own and calls `release(context)` (when
  // given) so that the caller can let the block go at once. The buffer never frees or resizes
  // the block itself; the block must outlive the buffer while the buffer still borrows it.
  using ReleaseFunction = void (*)(void* context);
  static ByteBuffer Borrowing(uint8_t* block, size_t capacity, ReleaseFunction release = nullptr,
                              void* context = nullptr) {
    ByteBuffer buffer;
    if (block == nullptr) return buffer;
    buffer.data_ = block;
    buffer.capacity_ = capacity;
    buffer.borrowed_ = true;
    buffer.release_ = release;
    buffer.releaseContext_ = context;
    return buffer;
  }
  // True while the data lies in the block given to Borrowing.
  bool borrowed() const { return borrowed_; }

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }

  // The spare room after the data, for writers that fill it and then Commit what they wrote.
  uint8_t* spare() { return data_ + size_; }
  size_t spareSize() const { return capacity_ - size_; }
  void Commit(size_t count) { size_ += count; }

  // Makes the capacity at least `capacity`; false (buffer unchanged) when memory runs out. A
  // capacity once refused is not asked for again: a later request of that size or more fails
  // at once, as it would have then.
  bool Reserve(size_t capacity);

  // Makes room for `count` more bytes, doubling the capacity so that a buffer filled piece by
  // piece costs linear time, but not past `maxSize`. False when `count` more bytes would make
  // the data longer than `maxSize`, or memory runs out. A failed allocation is final: there is
  // no retry with a smaller block, since the writers ask for room again and again, and a buffer
  // growing by the bare need would repeat the failing allocation for every piece.
  bool GrowSpare(size_t count, size_t maxSize);

  // Appends the bytes, unless they would make the data longer than `maxSize`.
  bool Append(const void* bytes, size_t count, size_t maxSize);

  // Releases the memory; the buffer becomes empty.
  void Reset() { *this = ByteBuffer(); }

  // Every ByteBuffer obtains its memory through this function (std::realloc unless replaced).
  // Tests replace it to count allocations or to make them fail; returns the previous one.
  using ReallocFunction = void* (*)(void* block, size_t size);
  static ReallocFunction SetReallocFunction(ReallocFunction function);

 private:
  void FreeOwned() {
    if (!borrowed_) std::free(data_);
  }

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool borrowed_ = false;
  ReleaseFunction release_ = nullptr;
  void* releaseContext_ = nullptr;
  size_t refused_ = SIZE_MAX;  // the smallest capacity the allocator refused
};

}  // namespace prisk
