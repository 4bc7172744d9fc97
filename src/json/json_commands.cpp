// Methods of the JSON class. Not built yet: each gives its empty result.
#include "host/commands.h"

#include <cstring>

namespace prisk::commands {

// Gives each command a body that reads no argument and touches no JSON object, so no call here
// depends on an earlier one. The bodies come in two kinds: those that answer the caller clear the
// eight raw bytes of the result, and those that only act on the object leave the result as it was.
// The void casts keep unused parameters from raising warnings.
PRISK_COMMAND(Struct) { (void)result; (void)argCount; (void)args; }
PRISK_COMMAND(Release) { (void)result; (void)argCount; (void)args; }
// The destination's data block stays exactly as the host passed it, since neither record is read.
PRISK_COMMAND(CopyObject) { (void)result; (void)argCount; (void)args; }
// Clearing all eight bytes, not just the flag, leaves no stale bytes whichever width is read back.
PRISK_COMMAND(Parse) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(GetParserError) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(ToString) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(ToFormatString) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(SetType) { (void)result; (void)argCount; (void)args; }
PRISK_COMMAND(GetType) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(SetValue) { (void)result; (void)argCount; (void)args; }
PRISK_COMMAND(GetStringValue) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(GetIntValue) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
// A double fills all eight bytes, and all bits zero is 0.0.
PRISK_COMMAND(GetDoubleValue) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(GetBoolValue) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(AddElement) { (void)result; (void)argCount; (void)args; }
PRISK_COMMAND(DeleteElement) { (void)result; (void)argCount; (void)args; }
PRISK_COMMAND(GetElementCount) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(SetElement) { (void)result; (void)argCount; (void)args; }
PRISK_COMMAND(GetElement) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(GetStringElement) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(GetIntElement) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(GetDoubleElement) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(GetBoolElement) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(SetProperty) { (void)result; (void)argCount; (void)args; }
// Zero bytes make a null array pointer here, not an array with a count of 0.
PRISK_COMMAND(GetPropertyNames) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(GetProperty) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
// The name argument is not looked up, so reading a name adds no member.
PRISK_COMMAND(GetStringProperty) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(GetIntProperty) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(GettDoubleProperty) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(GetBoolProperty) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
// Opens no window; the cleared result reads as false.
PRISK_COMMAND(ViewJsonInfo) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(Query) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }

}  // namespace prisk::commands
