// Query: a copy of the node a slash-separated path leads to.
#include "host/commands.h"
#include "host/host_calls.h"
#include "json/json_object.h"
#include "json/json_query.h"

namespace prisk::commands {

PRISK_COMMAND(Query) {
  (void)argCount;
  json::RunJsonMethod([&] {
    // The new object is the result whatever follows: null-valued unless the path leads somewhere.
    json::JsonObject* copy = json::NewResultObject(result);
    const json::JsonObject* object = json::JsonObjectOf(args[0]);
    if (copy == nullptr || object == nullptr) return;
    const json::JsonValue* node = json::ResolveQueryPath(object->value, ReadText(args[1]));
    if (node != nullptr) copy->value.AssignKeepingComments(*node);
  });
}

}  // namespace prisk::commands
