// The reader's tokens: white space, punctuation, literals, the extent of strings and numbers
// (eight bytes at a time through strings), and comments with where they are placed.
#include <array>
#include <cstdint>
#include <cstring>

#include "json/reader/json_reader_internal.h"
#include "json/reader/json_reader_number.h"
#include "json/reader/json_reader_string_scan.h"

namespace prisk::json::detail {

namespace {

// Byte classes: white space (number tokens are scanned in json_reader_number.h).
enum : uint8_t { kSpace = 1 };

constexpr auto kByteClass = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned char c : {' ', '\t', '\r', '\n'}) table[c] = kSpace;
  return table;
}();

inline uint8_t ClassOf(char c) { return kByteClass[static_cast<unsigned char>(c)]; }

}  // namespace

void Reader::ReadToken(Token& t) {
  for (;;) {
    while (cur_ != end_ && ClassOf(*cur_) == kSpace) ++cur_;
    t.type = Tok::Error;
    t.escaped = false;
    t.start = cur_;
    t.end = cur_;
    if (cur_ == end_) {
      t.type = Tok::EndOfStream;
      return;
    }
    char c = *cur_++;
    switch (c) {
      case '{':
        t.type = Tok::ObjectBegin;
        break;
      case '}':
        t.type = Tok::ObjectEnd;
        break;
      case '[':
        t.type = Tok::ArrayBegin;
        break;
      case ']':
        t.type = Tok::ArrayEnd;
        break;
      case ',':
        t.type = Tok::ArraySeparator;
        break;
      case ':':
        t.type = Tok::MemberSeparator;
        break;
      case '"':
        t.type = ScanString(cur_, end_, t.escaped) ? Tok::String : Tok::Error;
        break;
      case '/':
        if (ReadComment(t.start)) continue;
        t.type = Tok::Error;
        break;
      case 't':
      case 'f':
      case 'n': {
        const char* word = c == 't' ? "rue" : c == 'f' ? "alse" : "ull";
        size_t length = std::strlen(word);
        if (static_cast<size_t>(end_ - cur_) >= length && std::memcmp(cur_, word, length) == 0) {
          cur_ += length;
          t.type = c == 't' ? Tok::True : c == 'f' ? Tok::False : Tok::Null;
        }
        break;
      }
      default:
        if ((c >= '0' && c <= '9') || c == '-') {
          cur_ = ScanNumberToken(t.start, end_, t);
          t.type = Tok::Number;
        }
        break;
    }
    t.end = cur_;
    return;
  }
}

bool Reader::ReadComment(const char* commentBegin) {
  char kind = cur_ != end_ ? *cur_++ : '\0';
  if (kind == '*') {
    bool closed = false;
    while (cur_ != end_) {
      char c = *cur_++;
      if (c == '*' && cur_ != end_ && *cur_ == '/') {
        ++cur_;
        closed = true;
        break;
      }
    }
    if (!closed) return false;
  } else if (kind == '/') {
    while (cur_ != end_) {
      char c = *cur_++;
      if (c == '\r' || c == '\n') break;
    }
  } else {
    return false;
  }
  bool sameLine = lastValueEnd_ != nullptr && !NewLineSinceLastValue(commentBegin);
  if (sameLine && kind == '*') {
    for (const char* p = commentBegin; p != cur_; ++p) {
      if (*p == '\r' || *p == '\n') {
        sameLine = false;
        break;
      }
    }
  }
  if (sameLine) {
    if (lastValue_ != kNoSlot) stack_[lastValue_].AddCommentMarks(kCommentAfterOnSameLine);
  } else {
    commentsBefore_ = true;
  }
  return true;
}

// Whether a line break stands between the end of the last value and `upTo`; remembers how far
// it looked so that a run of comments is scanned once.
bool Reader::NewLineSinceLastValue(const char* upTo) {
  if (!newLineSeen_) {
    for (const char* p = newLineScanFrom_; p < upTo; ++p) {
      if (*p == '\r' || *p == '\n') {
        newLineSeen_ = true;
        break;
      }
    }
    if (!newLineSeen_ && upTo > newLineScanFrom_) newLineScanFrom_ = upTo;
  }
  return newLineSeen_;
}

}  // namespace prisk::json::detail
