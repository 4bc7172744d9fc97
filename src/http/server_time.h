// A web server's clock, read from the Date header of its response and turned into the
// computer's seconds count; the computer's own clock when there is no usable Date.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace prisk::http {

// The "Y-M-D H:M:S" text made of an HTTP Date value ("Tue, 15 Nov 1994 08:12:31 GMT" gives
// "1994-11-15 08:12:31"): the weekday before ", " dropped, then day, month, year and time cut off
// at blanks (a field is taken only when a blank follows it; missing ones stay "0"), the month
// name replaced by its number. Nothing when the value has no ", ".
std::optional<std::string> DateTextFromHeader(std::string_view date);

// The seconds count of the server's clock (its UTC fields read as local time), or of the
// computer's clock when the address is empty or no Date header gives a usable time.
int32_t FetchServerTime(std::string_view address);

// Days since 1899-12-30, the fraction being the time of day (the host's date-time value).
double OleDateFromFields(const platform::CalendarTime& fields);

}  // namespace prisk::http
