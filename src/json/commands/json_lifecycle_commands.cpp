// The three methods the host itself calls on 澄砾JSON variables: construct, free and copy.
#include <memory>
#include <new>

#include "host/command_guard.h"
#include "host/commands.h"
#include "json/value/json_instance.h"

namespace prisk::commands {

using json::JsonInstance;
using json::JsonInstanceOf;

PRISK_DEFINE_METHOD(Struct) {
  if (args[0].objectBlock == nullptr) return;
  // Whatever the block held before is not ours to free: the host constructs into fresh blocks.
  *args[0].objectBlock = new (std::nothrow) JsonInstance();
}

PRISK_DEFINE_METHOD(Release) {
  void** block = args[0].objectBlock;
  if (block == nullptr || *block == nullptr) return;
  delete static_cast<JsonInstance*>(*block);
  *block = nullptr;
}

// The host may present the destination in either of two ways: constructed, owning an object of
// its own, or with its data block overwritten by the source's block, so that it holds the
// source's object (or null, when the source has none). In the second case the object found in
// the destination is the source's and must be left alone; the destination gets a new object
// instead. Either way the destination ends up owning an object of its own: a destination found
// without one gets a null-valued object even when the source has nothing to copy.
PRISK_DEFINE_METHOD(CopyObject) {
  void** destinationBlock = args[0].objectBlock;
  if (destinationBlock == nullptr) return;
  if (destinationBlock == args[1].objectBlock) return;  // a variable assigned to itself
  const JsonInstance* source = JsonInstanceOf(args[1]);
  auto* destination = static_cast<JsonInstance*>(*destinationBlock);
  if (destination != nullptr && destination != source) {
    if (source != nullptr) destination->value.AssignKeepingComments(source->value);
    return;
  }
  auto own = std::make_unique<JsonInstance>();
  if (source != nullptr) own->value.AssignKeepingComments(source->value);
  *destinationBlock = own.release();
}

}  // namespace prisk::commands
