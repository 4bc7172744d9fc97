// JsonArena: blocks that count their live pieces, carved by bumping an offset.
#include "json/value/json_arena.h"

#include <cstring>
#include <new>

namespace prisk::json {

namespace {

constexpr size_t kSmallestText = 4096;   // smaller texts are read onto the heap
constexpr size_t kFirstBlock = 4096;     // blocks double from here ...
constexpr size_t kLargestBlock = 65536;  // ... to here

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
  top_ = size;
  capacity_ = size;
  pieces_ = 0;
  if (nextBlock_ < kLargestBlock) nextBlock_ *= 2;
}

// Stores are carved upwards from the header (their sizes are multiples of 8, so they stay
// aligned), strings downwards from the end of the block.
void* JsonArena::AllocateStore(size_t bytes, uint32_t& offset) {
  if (nextBlock_ == 0 || bytes > kLargestPiece) return nullptr;
  if (block_ == nullptr || top_ - used_ < bytes) NewBlock(sizeof(Block) + bytes);
  offset = static_cast<uint32_t>(used_);
  used_ += bytes;
  ++pieces_;
  return reinterpret_cast<unsigned char*>(block_) + offset;
}

char* JsonArena::AllocateString(size_t length, uint32_t& offset) {
  if (nextBlock_ == 0 || length > kLargestPiece) return nullptr;
  if (block_ == nullptr || top_ - used_ < length) NewBlock(sizeof(Block) + length);
  top_ -= length;
  ++pieces_;
  offset = static_cast<uint32_t>(top_);
  return reinterpret_cast<char*>(block_) + offset;
}

void JsonArena::Release(void* piece, uint32_t offset, uint32_t count) noexcept {
  auto* block = reinterpret_cast<Block*>(static_cast<unsigned char*>(piece) - offset);
  if (block->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
    block->~Block();
    ::operator delete(block);
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  }
}

size_t JsonArena::LiveBlocks() noexcept { return liveBlocks.load(std::memory_order_relaxed); }

}  // namespace prisk::json
