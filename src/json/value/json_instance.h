// JsonInstance: the library-private object behind a 澄砾JSON variable, and how it sits in the
// host's data block.
#pragma once

#include <string>

#include "host/abi.h"
#include "json/value/json_value.h"

namespace prisk::json {

// One per 澄砾JSON variable or class-typed result. The host's data block holds its address.
class JsonInstance {
 public:
  JsonInstance() = default;
  JsonInstance(const JsonInstance&) = delete;
  JsonInstance& operator=(const JsonInstance&) = delete;
  // The one virtual operation: destruction frees the value with all its children.
  virtual ~JsonInstance() = default;

  JsonValue value;
  std::string parseError;  // ANSI text of the last failed Parse; empty otherwise
};

// The object held in the data block an argument points to; null when the argument carries no
// block or the block holds no object.
JsonInstance* JsonInstanceOf(const HostValue& arg);

// A new null-valued object handed out as a class-typed result: its address goes into a data
// block from host memory, and the block's address into the result's value field. The host owns
// the block from then on and frees the object through Release. Null (and the result untouched)
// when either allocation fails.
JsonInstance* NewResultInstance(HostValue* result);

}  // namespace prisk::json
