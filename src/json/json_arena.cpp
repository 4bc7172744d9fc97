// JsonArena: blocks that count their live pieces, carved by bumping an offset.
#include "json/json_arena.h"

#include <cstring>
#include <new>

namespace prisk::json {

namespace {

constexpr size_t kSmallestText = 4096;               // smaller texts are read onto the heap
constexpr size_t kFirstBlock = 4096;                 // blocks double from here ...
constexpr size_t kLargestBlock = 65536;              // ... to here
constexpr size_t kLargestPiece = kLargestBlock / 4;  // larger pieces go to the heap

// While the arena carves from a block, the block's count holds this reserve on top of the
// pieces released so far; leaving the block takes away the reserve less the pieces carved.
constexpr uint32_t kReserve = 0x80000000u;

std::atomic<size_t> liveBlocks{0};

}  // namespace

struct alignas(8) JsonArena::Block {
  std::atomic<uint32_t> live;
  uint32_t unused;
};

JsonArena::JsonArena(size_t textBytes) noexcept {
  if (textBytes < kSmallestText) return;
  nextBlock_ = kFirstBlock;
  while (nextBlock_ < kLargestBlock && nextBlock_ < textBytes) nextBlock_ *= 2;
}

JsonArena::~JsonArena() { Retire(); }

void JsonArena::Retire() noexcept {
  if (block_ == nullptr) return;
  Block* block = block_;
  block_ = nullptr;
  uint32_t drop = kReserve - pieces_;
  if (block->live.fetch_sub(drop, std::memory_order_acq_rel) == drop) {
    ::operator delete(block);
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  }
}

void JsonArena::NewBlock(size_t atLeast) {
  size_t size = nextBlock_;
  while (size < atLeast) size *= 2;
  void* memory = ::operator new(size);  // may throw: the current block is still in use then
  Retire();
  block_ = new (memory) Block{};
  block_->live.store(kReserve, std::memory_order_relaxed);
  liveBlocks.fetch_add(1, std::memory_order_relaxed);
  used_ = sizeof(Block);
  capacity_ = size;
  pieces_ = 0;
  if (nextBlock_ < kLargestBlock) nextBlock_ *= 2;
}

void* JsonArena::Carve(size_t bytes, size_t alignment, uint32_t& offset) {
  if (nextBlock_ == 0 || bytes > kLargestPiece) return nullptr;
  size_t at = (used_ + alignment - 1) & ~(alignment - 1);
  if (block_ == nullptr || at + bytes > capacity_) {
    NewBlock(sizeof(Block) + bytes);
    at = (used_ + alignment - 1) & ~(alignment - 1);
  }
  used_ = at + bytes;
  ++pieces_;
  offset = static_cast<uint32_t>(at);
  return reinterpret_cast<unsigned char*>(block_) + at;
}

void* JsonArena::AllocateStore(size_t bytes, uint32_t& offset) { return Carve(bytes, 8, offset); }

char* JsonArena::AllocateString(size_t length) {
  // The offset of the bytes is kept in the four bytes before them.
  uint32_t offset;
  auto* piece = static_cast<unsigned char*>(Carve(length + 4, 4, offset));
  if (piece == nullptr) return nullptr;
  offset += 4;
  std::memcpy(piece, &offset, 4);
  return reinterpret_cast<char*>(piece + 4);
}

void JsonArena::Release(void* piece, uint32_t offset) noexcept {
  auto* block = reinterpret_cast<Block*>(static_cast<unsigned char*>(piece) - offset);
  if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    block->~Block();
    ::operator delete(block);
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  }
}

void JsonArena::ReleaseString(const char* bytes) noexcept {
  uint32_t offset;
  std::memcpy(&offset, bytes - 4, 4);
  Release(const_cast<char*>(bytes), offset);
}

size_t JsonArena::LiveBlocks() noexcept { return liveBlocks.load(std::memory_order_relaxed); }

}  // namespace prisk::json
