// JsonInstance's place in the host's data blocks.
#include "json/value/json_instance.h"

#include <new>

#include "host/host_calls.h"

namespace prisk::json {

JsonInstance* JsonInstanceOf(const HostValue& arg) {
  if (arg.objectBlock == nullptr) return nullptr;
  return static_cast<JsonInstance*>(*arg.objectBlock);
}

JsonInstance* NewResultInstance(HostValue* result) {
  auto* object = new (std::nothrow) JsonInstance();
  if (object == nullptr) return nullptr;
  // The block is one address wide: 4 bytes in the 32-bit host, 8 on x86-64.
  auto** block = static_cast<void**>(HostAlloc(static_cast<int32_t>(sizeof(void*))));
  if (block == nullptr) {
    delete object;
    return nullptr;
  }
  *block = object;
  result->objectBlock = block;
  return object;
}

}  // namespace prisk::json
