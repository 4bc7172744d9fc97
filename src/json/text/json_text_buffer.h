// The growing byte buffer the text forms are written into. A writer asks once for room and
// then stores through a plain pointer. A long text is kept as a chain of blocks of growing
// size, so no byte is moved while it grows and the whole is copied once, where it goes.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace prisk::json {

class TextBuffer {
 public:
  TextBuffer() = default;
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // At least `room` writable bytes after the text, in one piece; returns where they start. A
  // writer stores there and then calls SetEnd. Throws std::bad_alloc when no block is had.
  char* Room(size_t room) {
    if (capacity_ - size_ < room) Grow(room);
    return data_.get() + size_;
  }
  void SetEnd(char* end) { size_ = static_cast<size_t>(end - data_.get()); }

  // For a writer that keeps its place in locals (see TextCursor): ends the text at `end` (when
  // not null) and gives at least `room` bytes after it, as [begin, limit) of one block.
  struct Span {
    char* begin;
    char* limit;
  };
  Span Continue(char* end, size_t room) {
    if (end != nullptr) SetEnd(end);
    char* begin = Room(room);
    return {begin, data_.get() + capacity_};
  }

  void Append(char c) {
    *Room(1) = c;
    ++size_;
  }
  void Append(std::string_view text) {
    if (text.empty()) return;  // no block may exist yet
    std::memcpy(Room(text.size()), text.data(), text.size());
    size_ += text.size();
  }

  bool Empty() const { return Size() == 0; }
  size_t Size() const { return retiredSize_ + size_; }
  char Back() const;  // the last byte; the text must not be empty

  // Copies the whole text to `out`, which has Size() bytes of room.
  void CopyTo(char* out) const;

 private:
  struct Block {
    std::unique_ptr<char[]> data;
    size_t size;
  };
  void Grow(size_t room);

  std::unique_ptr<char[]> data_;  // the block being written
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::vector<Block> retired_;  // the full blocks before it
  size_t retiredSize_ = 0;
};

}  // namespace prisk::json
