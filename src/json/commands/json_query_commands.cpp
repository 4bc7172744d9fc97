// Query: a copy of the node a slash-separated path leads to.
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"
#include "json/value/json_instance.h"
#include "json/query/json_query.h"

namespace prisk::commands {

PRISK_DEFINE_METHOD(Query) {
  // The new object is the result whatever follows: null-valued unless the path leads somewhere.
  json::JsonInstance* copy = json::NewResultInstance(result);
  const json::JsonInstance* object = json::JsonInstanceOf(args[0]);
  if (copy == nullptr || object == nullptr) return;
  const json::JsonValue* node = json::ResolveQueryPath(object->value, ReadText(args[1]));
  if (node != nullptr) copy->value.AssignKeepingComments(*node);
}

}  // namespace prisk::commands
