// JsonArena: the blocks a reader carves a document's stores and long strings from, so that a
// parsed document costs no allocator header per store or string and a few calls per block.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace prisk::json {

// Pieces are not owned by the arena: a piece is released on its own, from wherever its value
// went (moved into another document, kept after the reader is gone), by the offset from its
// block's header that the piece's owner keeps. A block counts its live pieces and is freed
// when the last one goes, once the arena has moved on from it. Released pieces are not reused;
// values made later come from the general heap, so replacing values inside a parsed document
// frees its blocks as they empty and never grows them.
//
// Thread-safe release: a block's count is atomic, so pieces of one block may be released on
// different threads. Carving (Allocate*) is for the arena's own thread.
class JsonArena {
 public:
  // Sizes the blocks for a text of this many bytes; small texts get no arena (every
  // Allocate* returns null, and the caller uses the heap).
  explicit JsonArena(size_t textBytes) noexcept;
  ~JsonArena();
  JsonArena(const JsonArena&) = delete;
  JsonArena& operator=(const JsonArena&) = delete;

  // Pieces are at most this long, and their offsets below 2^16.
  static constexpr size_t kLargestPiece = 16384;

  // A piece of `bytes` bytes (a multiple of 8), 8-aligned, and its offset for Release; null
  // when the arena is off or the piece is too large. Throws std::bad_alloc.
  void* AllocateStore(size_t bytes, uint32_t& offset);
  // Room for a string's bytes, unaligned (carved from the other end of the block, so that
  // strings leave no gaps between stores); null as for AllocateStore.
  char* AllocateString(size_t length, uint32_t& offset);

  // Releases `count` pieces of the block `piece` lies in (one atomic step for all of them).
  static void Release(void* piece, uint32_t offset, uint32_t count = 1) noexcept;

  // Blocks alive in the process: lets tests see that released pieces free their blocks.
  static size_t LiveBlocks() noexcept;

 private:
  struct Block;
  void NewBlock(size_t atLeast);
  void Retire() noexcept;

  Block* block_ = nullptr;
  size_t used_ = 0;       // stores carved from the bottom of the current block, header included
  size_t top_ = 0;        // strings carved from the top: the offset of the lowest
  size_t capacity_ = 0;   // bytes of the current block, header included
  uint32_t pieces_ = 0;   // pieces carved from the current block
  size_t nextBlock_ = 0;  // size of the next block; 0: the arena is off
};

}  // namespace prisk::json
