// TextBuffer's blocks, from operator new like the library's other private memory (so that a
// failure reaches the command guard as std::bad_alloc).
#include "json/text/json_text_buffer.h"

#include <limits>
#include <new>

namespace prisk::json {

namespace {

constexpr size_t kFirstBlock = 4096;
// Chained blocks double up to this size, then stay there: few blocks for a long text, and no
// more room unused at its end than one block.
constexpr size_t kLargestChainedBlock = size_t{4} << 20;

}  // namespace

char TextBuffer::Back() const {
  if (size_ != 0) return data_[size_ - 1];
  const Block& last = retired_.back();
  return last.data[last.size - 1];
}

void TextBuffer::CopyTo(char* out) const {
  for (const Block& block : retired_) {
    std::memcpy(out, block.data.get(), block.size);
    out += block.size;
  }
  if (size_ != 0) std::memcpy(out, data_.get(), size_);
}

void TextBuffer::Grow(size_t room) {
  constexpr size_t kLimit = std::numeric_limits<size_t>::max() / 4;
  if (room > kLimit || Size() > kLimit) throw std::bad_alloc();
  size_t capacity = capacity_ < kFirstBlock ? kFirstBlock : capacity_ * 2;
  if (capacity > kLargestChainedBlock) capacity = kLargestChainedBlock;
  if (capacity < room) capacity = room;
  std::unique_ptr<char[]> block(new char[capacity]);
  if (size_ != 0) {
    retired_.reserve(retired_.size() + 1);  // before the move: a failure here loses nothing
    retired_.push_back({std::move(data_), size_});
    retiredSize_ += size_;
  }
  data_ = std::move(block);
  size_ = 0;
  capacity_ = capacity;
}

}  // namespace prisk::json
