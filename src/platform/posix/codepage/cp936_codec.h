// Code page 936 (GBK as Windows has it) converted from the tables read off Windows, so that a
// build without the Windows code-page service gives the same units and bytes.
#pragma once

#include <cstdint>

namespace prisk::cp936 {

// As MultiByteToWideChar(936, 0, ...): a lead byte and the byte after it form one character,
// unless the lead byte is the last byte or is followed by a zero byte; then the lead byte alone
// gives "?". Pairs Windows does not define give "?" and consume both bytes. With capacity 0 the
// number of units is returned and nothing is written; 0 when the units do not fit.
int32_t ToWide(const char* bytes, int32_t count, char16_t* out, int32_t capacity);

// As WideCharToMultiByte(936, 0, ..., nullptr, nullptr): each unit on its own (best fit
// included, so a surrogate pair gives "??"), "?" for units code page 936 lacks.
int32_t FromWide(const char16_t* units, int32_t count, char* out, int32_t capacity);

// Code page 936 straight to UTF-8, and UTF-8 straight to code page 936: exactly what the
// conversion to UTF-16 and on from there gives when the second step reads the units up to the
// first zero unit (the compositions of CodePageConverter). Code page 936 gives no surrogates,
// so each unit converts on its own; the result ends before the first zero unit. Same size
// query and capacity rules as above.
int32_t ToUtf8(const char* bytes, int32_t count, char* out, int32_t capacity);
// As ToUtf8, for a result of at most `capacity - 2` bytes (0 when it needs more): characters
// are stored as whole words while the room allows, so the bytes after the result, up to
// `capacity`, may be overwritten.
int32_t ToUtf8WithSlack(const char* bytes, int32_t count, char* out, int32_t capacity);
int32_t FromUtf8(const char* bytes, int32_t count, char* out, int32_t capacity);

// The unit one character decodes to: a byte below 0x100, or (lead << 8) | trail. Lead bytes
// alone and undefined pairs give '?'.
char16_t DecodeCharacter(uint16_t code);
// The bytes one unit encodes to, written as DecodeCharacter reads them.
uint16_t EncodeUnit(char16_t unit);
inline bool IsLeadByte(uint8_t byte) { return byte >= 0x81 && byte <= 0xFE; }

}  // namespace prisk::cp936
