// Placeholder descriptor until the full catalogue lands: counts and function array only.
#include "host/command_table.h"
#include "host/commands.h"
#include "host/descriptor.h"
#include "host/notify.h"

namespace prisk {
namespace {

#define PRISK_FUNCTION_ENTRY(Name) &commands::Name,
const CommandFunction kFunctions[kCommandCount] = {PRISK_FOR_EACH_COMMAND(PRISK_FUNCTION_ENTRY)};
#define PRISK_NAME_ENTRY(Name) "PriskHttp_" #Name,
const char* const kNames[kCommandCount] = {PRISK_FOR_EACH_COMMAND(PRISK_NAME_ENTRY)};

const CmdInfo kCommands[kCommandCount] = {};
const LibDataTypeInfo kDataTypes[kDataTypeCount] = {};

const LibInfo kLibInfo = {
    kLibFormatVersion, "0", 1, 6, 0, 3, 0, 3, 0, "", 1, "", 0, "", "", "", "", "", "", "", "",
    kDataTypeCount, kDataTypes, kCategoryCount, "\0", kCommandCount, kCommands, kFunctions,
    nullptr, nullptr, &ProcessNotifyLib, nullptr, nullptr, 0, nullptr, nullptr};

}  // namespace

const LibInfo& LibraryDescriptor() { return kLibInfo; }
const char* const* CommandFunctionNames() { return kNames; }

}  // namespace prisk
