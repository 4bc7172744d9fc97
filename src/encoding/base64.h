// The Base64 codec: standard alphabet and padding when encoding, a lenient decoder that never
// rejects input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "encoding/base64_blocks.h"

namespace prisk {

// The number of characters EncodeBase64 writes for `length` bytes (0 for a length below 1).
inline int64_t Base64EncodedLength(int64_t length) { return length < 1 ? 0 : (length + 2) / 3 * 4; }

// Writes the Base64 text of `length` bytes to `out` (Base64EncodedLength(length) characters, no
// terminator, no line breaks).
void EncodeBase64To(const uint8_t* data, int32_t length, char* out);
// The same on the given path (one this processor runs); the tests hold every path to the same
// text.
void EncodeBase64ToWith(Base64Path path, const uint8_t* data, int32_t length, char* out);

// The Base64 text of `length` bytes; empty when the length is below 1.
std::string EncodeBase64(const void* data, int32_t length);

// The bytes of one decode, owned by the codec object that made them. A new decode into the
// same buffer releases the previous bytes first.
class Base64Buffer {
 public:
  const uint8_t* data() const { return bytes_.get(); }
  int32_t length() const { return length_; }
  void Release() {
    bytes_.reset();
    length_ = 0;
  }

 private:
  friend void DecodeBase64(const char* text, int32_t length, bool appendZero, Base64Buffer& out);
  std::unique_ptr<uint8_t[]> bytes_;
  int32_t length_ = 0;
};

// The most bytes DecodeBase64To writes for `length` characters: three for every four, and one
// spare byte for its word stores.
inline size_t Base64DecodeCapacity(size_t length) { return (length + 3) / 4 * 3 + 1; }

// Decodes `length` characters of `text` into `out` (room for Base64DecodeCapacity(length)
// bytes) by the rules of DecodeBase64 below and returns the number of bytes decoded.
size_t DecodeBase64To(const char* text, size_t length, uint8_t* out);

// The same on the given path (one this processor runs); the tests hold every path to the same
// bytes.
size_t DecodeBase64ToWith(Base64Path path, const char* text, size_t length, uint8_t* out);

// The length of the NUL-ended `text` (strlen's), measured on the fastest path.
size_t Base64TextLength(const char* text);

// Decodes `length` characters of `text` (-1: up to its NUL) into `out`. Characters outside the
// alphabet, "=" in the first two places of a group and CR or LF inside a group all count as
// the value 0; CR and LF are skipped only where a group would start. A "=" in the third or
// fourth place ends the group early: the read position then lags behind the consumed count
// (by two or one characters), while the loop still ends when the consumed count reaches the
// length. When nothing but "=" and line breaks follows a padded group, decoding ends there.
// Places at or beyond the end of the text read as a character of value 0 that is not "=", so
// nothing outside the text is ever read. With `appendZero` one zero byte follows the
// decoded bytes and is counted. A length below 1 leaves `out` empty.
void DecodeBase64(const char* text, int32_t length, bool appendZero, Base64Buffer& out);

}  // namespace prisk
