// TextCursor: a writer's place in a TextBuffer, kept in locals while it writes. The buffer's
// own fields sit in memory that every byte stored through a char pointer may alias, so a
// writer storing through the buffer reloads them after each byte; a cursor that lives in the
// writer's frame (its address never taken) stays in registers and checks its room against one
// pointer.
#pragma once

#include <cstddef>

#include "json/text/json_text_buffer.h"

namespace prisk::json {

class TextCursor {
 public:
  explicit TextCursor(TextBuffer& buffer) : buffer_(&buffer) {}
  TextCursor(const TextCursor&) = delete;
  TextCursor& operator=(const TextCursor&) = delete;
  ~TextCursor() { Finish(); }

  // At least `room` writable bytes at the end of the text; store there, then call Advance.
  [[gnu::always_inline]] char* Room(size_t room) {
    if (static_cast<size_t>(limit_ - at_) < room) [[unlikely]] {
      const TextBuffer::Span span = buffer_->Continue(at_, room);
      at_ = span.begin;
      limit_ = span.limit;
      begin_ = span.begin;
    }
    return at_;
  }
  void Advance(char* end) { at_ = end; }
  void Put(char c) {
    char* o = Room(1);
    *o = c;
    at_ = o + 1;
  }

  // The last byte of the text, or -1 when it is empty.
  int LastByte() {
    if (at_ != begin_) return static_cast<unsigned char>(at_[-1]);
    Finish();
    return buffer_->Empty() ? -1 : static_cast<unsigned char>(buffer_->Back());
  }

  // Hands the written end to the buffer (also done when the cursor goes).
  void Finish() {
    if (at_ != nullptr) buffer_->SetEnd(at_);
  }

 private:
  TextBuffer* buffer_;
  char* at_ = nullptr;
  char* limit_ = nullptr;
  char* begin_ = nullptr;  // where the cursor took up the current block's text
};

}  // namespace prisk::json
