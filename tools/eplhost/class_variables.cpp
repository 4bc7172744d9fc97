// 澄砾JSON variables: construct, copy, free, and taking over returned objects.
#include "class_variables.h"

#include <cstring>
#include <vector>

#include "run_error.h"

namespace eplhost {

// Allocated as the host's own block, so the audit never counts it as the library's leak; the
// registry's zero fill is what makes it hold null.
void** ClassVariables::NewEmptyBlock() {
  void* block = host_.Registry().Allocate(sizeof(void*));
  if (block == nullptr) throw RunError("out of host memory");
  return static_cast<void**>(block);
}

void ClassVariables::CallLifecycle(std::optional<int> command, void** destination, void** source) {
  if (!command) return;
  std::vector<prisk::HostValue> records(source != nullptr ? 2 : 1);
  records[0].objectBlock = destination;
  records[0].type = prisk::SDT_PRISK_JSON;
  if (source != nullptr) {
    records[1].objectBlock = source;
    records[1].type = prisk::SDT_PRISK_JSON;
  }
  prisk::HostValue result;
  host_.Invoke(*command, result, records);
}

void ClassVariables::New(const std::string& name) {
  if (name.empty()) throw RunError("a variable needs a name");
  if (Has(name)) throw RunError("variable " + name + " already exists");
  void** block = NewEmptyBlock();
  // Entered before the construct command runs, so that if that throws, the block still has an
  // owner and ReleaseAll releases it.
  variables_[name] = block;
  CallLifecycle(host_.ConstructCommand(), block);
}

void ClassVariables::Free(const std::string& name) {
  void** block = Block(name);
  // ReleaseAll passes the map's own key as name, so after this erase name may dangle and must not
  // be read again.
  variables_.erase(name);
  CallLifecycle(host_.FreeCommand(), block);
  host_.Registry().Free(block);
}

void ClassVariables::Assign(const std::string& destination, const std::string& source,
                            CopyConvention convention) {
  // The source is looked up first, so that an unknown one throws before a missing destination is
  // created.
  void** from = Block(source);
  if (!Has(destination)) New(destination);
  void** to = Block(destination);
  // For X = X the free command is skipped, since it would release the very object the copy command
  // is about to read.
  if (convention == CopyConvention::kBlock && to != from) {
    CallLifecycle(host_.FreeCommand(), to);
    std::memcpy(to, from, sizeof(void*));
  }
  CallLifecycle(host_.CopyCommand(), to, from);
}

std::string ClassVariables::Adopt(void** block) {
  std::string name;
  // A name already taken is passed over: with $1 in use, the first result becomes $2.
  do {
    name = "$" + std::to_string(nextResult_++);
  } while (Has(name));
  variables_[name] = block;
  return name;
}

void** ClassVariables::Block(const std::string& name) const {
  auto it = variables_.find(name);
  if (it == variables_.end()) throw RunError("unknown variable " + name);
  return it->second;
}

void ClassVariables::ReleaseAll() {
  while (!variables_.empty()) Free(variables_.begin()->first);
}

}  // namespace eplhost
