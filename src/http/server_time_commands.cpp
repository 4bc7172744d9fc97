// The server-time commands: the server's clock as a date-time value or as a timestamp, shifted
// by a time-zone difference in hours and minutes.
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"
#include "http/server_time.h"

namespace prisk::commands {
namespace {

std::string_view AddressArgument(int32_t argCount, HostValue* args) {
  return argCount > 0 ? ReadText(args[0]) : std::string_view();
}

int32_t IntArgument(int32_t argCount, HostValue* args, int32_t index) {
  return argCount > index ? ReadInt(args[index]) : 0;
}

}  // namespace

PRISK_DEFINE_COMMAND(PriskGetHttpDate) {
  const int32_t seconds = http::FetchServerTime(AddressArgument(argCount, args));
  // Back to the fields FetchServerTime read (the server's UTC reading), to the second.
  std::optional<platform::CalendarTime> fields = platform::LocalTimeFromSeconds(seconds);
  if (!fields) return;
  double date = http::OleDateFromFields(*fields);
  const int32_t hours = IntArgument(argCount, args, 1);
  const int32_t minutes = IntArgument(argCount, args, 2);
  if (hours != 0 || minutes != 0) date += hours / 24.0 + minutes / 1440.0;
  result->doubleValue = date;
}

PRISK_DEFINE_COMMAND(PriskGetHttpTimeStamp) {
  uint32_t seconds = static_cast<uint32_t>(http::FetchServerTime(AddressArgument(argCount, args)));
  const int32_t hours = IntArgument(argCount, args, 1);
  const int32_t minutes = IntArgument(argCount, args, 2);
  if (hours != 0 || minutes != 0) {
    // 32-bit arithmetic, wrapping as the count does.
    seconds += static_cast<uint32_t>(hours) * 3600u + static_cast<uint32_t>(minutes) * 60u;
  }
  int64_t stamp = static_cast<int32_t>(seconds);
  if (argCount > 3 && ReadBool(args[3])) stamp *= 1000;
  result->int64Value = stamp;
}

}  // namespace prisk::commands
