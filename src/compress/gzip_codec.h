// The in-memory gzip codec: one gzip member written around a raw deflate stream, and a lenient
// reader of gzip members (RFC 1952). The commands and the HTTP text command use it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compress/byte_buffer.h"

namespace prisk {

// The most the reader produces. Whatever it produces becomes one host byte set, whose length is
// an int32 after an 8-byte header. A 32-bit host holds the result twice at once (here and in
// its own copy) inside 2 GB of address space shared with the program; there the bound is
// 256 MiB, so that the pair takes at most a quarter of it. (Under Wine a 512 MiB result left
// no room for the host's 512 MiB copy.)
inline constexpr size_t kGzipOutputLimit =
    sizeof(void*) == 4 ? size_t{256} << 20 : size_t{INT32_MAX} - 8;

// One complete gzip member holding the data: header 1F 8B 08 00 00000000 00 0B, the raw
// deflate stream (zlib's default level, 32 KB window, memory level 8, default strategy), the
// CRC-32 and the length modulo 2^32. Empty for a null address, and when memory runs out; a
// deflate error leaves the header and the data compressed so far, without trailer.
ByteBuffer GzipCompressBuffer(const void* data, int32_t length);

// Everything the lenient reader makes of the data:
// - input that does not begin with 1F 8B comes back unchanged;
// - members in a row decode into their data joined; bytes after the last member that do not
//   begin another member are copied as they are;
// - header CRC, extra field, file name and comment are skipped; a method other than deflate or
//   a reserved flag bit ends reading before that member;
// - a member with a wrong CRC-32 gives all its data and ends reading; a member cut short gives
//   what could be inflated of it;
// - the single byte 1F gives nothing.
// Empty for a null address, when memory runs out, and when the output would pass
// `outputLimit`: a gzip bomb ends in the empty result, not in a host out of memory.
ByteBuffer GzipDecompressBuffer(const void* data, int32_t length,
                                size_t outputLimit = kGzipOutputLimit);

// The same, written into `output` (empty) as long as its room lasts, for a caller that has
// the final home of the data ready (see ByteBuffer::Borrowing); without room it starts from
// the reader's own guess.
ByteBuffer GzipDecompressBuffer(const void* data, int32_t length, ByteBuffer output,
                                size_t outputLimit = kGzipOutputLimit);

// How the reader inflates a member: in one call to libdeflate, with zlib taking over a member
// libdeflate refuses (the default), or with zlib's stream alone, in steps. The results are the
// same; the second is the reference that tests and the fuzz target hold the first to.
enum class GzipInflater { kWholeMembers, kZlibSteps };
ByteBuffer GzipDecompressBuffer(const void* data, int32_t length, ByteBuffer output,
                                size_t outputLimit, GzipInflater inflater);

// The length a gzip input states for its data in its last four bytes, when it begins like a
// member and the length is one deflate could have made the input from; else 0. Right for a
// single member; members in a row, bytes after the member or a member cut short make it wrong.
size_t GzipStatedLength(const void* data, int32_t length);

}  // namespace prisk
