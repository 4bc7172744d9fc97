// The wide Base64 paths: groups of bytes encoded, or runs of alphabet characters decoded, many at
// a time in vector registers (SSSE3: sixteen characters a step; AVX2: thirty-two, two steps a
// round), chosen at run time by what the processor has.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding/text_length.h"  // the vector measurement Base64TextLength picks

namespace prisk {

// How the codec computes: the table rounds alone, or a vector path with the table rounds for
// what it leaves. Each gives the same bytes; the tests hold every path to the table rounds.
// AVX-512 VBMI has an encoder of its own; it decodes and measures texts with the AVX2 loops.
enum class Base64Path { kTable, kSsse3, kAvx2, kAvx512Vbmi };

// The fastest path this processor runs.
Base64Path Base64FastestPath();
// Whether this processor runs `path`.
bool Base64PathAvailable(Base64Path path);

struct Base64BlocksDecoded {
  size_t used;     // characters taken, line breaks included
  size_t written;  // bytes written
};

// Decodes blocks of alphabet characters (no "=" or other byte) of `text`, each block of sixteen
// (SSSE3) or thirty-two (AVX2) characters into three bytes for every four at `out`. A block that
// a CR or LF stops where a group starts gives its whole groups, and the run of CR and LF there
// is skipped, as the table rounds skip line breaks where a group would start, so text broken
// into lines stays on this path. It ends at any other stop, leaving that group to the table
// rounds. A block is only started while `limit` characters leave room for it; each block may
// store four bytes past its last whole group, so `out` needs four spare bytes behind the bytes
// the characters up to `limit` give. Nothing is decoded on the table path.
Base64BlocksDecoded DecodeBase64Blocks(Base64Path path, const uint8_t* text, size_t limit,
                                       uint8_t* out);

// Encodes groups of bytes while the path's reads stay inside `length` (SSSE3: twelve bytes a
// step, sixteen read; AVX2: twenty-four a step, twenty-eight read; AVX-512 VBMI: forty-eight a
// step, sixty-four read, then the AVX2 steps), four characters for every three bytes at `out`,
// and returns how many bytes it encoded (a multiple of 3; 0 on the table path).
size_t EncodeBase64Blocks(Base64Path path, const uint8_t* data, size_t length, char* out);

// The length of the NUL-ended `text`, as strlen gives it, measured on the path: the vector paths
// read whole aligned blocks (so no read reaches a page the text does not touch) and the table
// path is strlen itself. An EPL text carries no length, and the decoder's host block is sized
// from it before a character is decoded.
size_t Base64TextLength(Base64Path path, const char* text);

#if defined(__i386__) || defined(__x86_64__)
// The vector loops themselves, for the dispatch above (base64_blocks.cpp, base64_avx2.cpp).
Base64BlocksDecoded DecodeBase64Ssse3(const uint8_t* text, size_t limit, uint8_t* out);
size_t EncodeBase64Ssse3(const uint8_t* data, size_t length, char* out);
Base64BlocksDecoded DecodeBase64Avx2(const uint8_t* text, size_t limit, uint8_t* out);
size_t EncodeBase64Avx2(const uint8_t* data, size_t length, char* out);
size_t EncodeBase64Avx512(const uint8_t* data, size_t length, char* out);  // base64_avx512.cpp

// After a vector block that some character stopped at place `stop` (the first place whose
// character is not in the alphabet; `at` is the block's start), moves past the block's whole
// groups before it and, where the stop is a CR or LF at the start of a group, past the run of
// line breaks there. Returns whether the vector loop goes on.
inline bool PassBlockStop(const uint8_t* text, size_t limit, unsigned stop, size_t& at,
                          uint8_t*& out) {
  const unsigned whole = stop & ~3u;
  at += whole;
  out += whole / 4 * 3;
  if (whole != stop) return false;
  const size_t from = at;
  while (at < limit && (text[at] == '\r' || text[at] == '\n')) ++at;
  return at != from;
}
#endif

}  // namespace prisk
