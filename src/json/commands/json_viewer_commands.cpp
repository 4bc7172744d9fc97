// ViewJsonInfo (查看): the object's value in the viewer window. The command writes no result:
// the caller receives false, also after the window was shown and closed.
#include "host/command_guard.h"
#include "host/commands.h"
#include "json/value/json_instance.h"
#include "json/viewer/json_viewer.h"

namespace prisk::commands {

PRISK_DEFINE_COMMAND(ViewJsonInfo) {
  const json::JsonInstance* object = json::JsonInstanceOf(args[0]);
  if (object == nullptr) return;
  json::ShowJsonViewer(object->value);
}

}  // namespace prisk::commands
