// The text a date-time argument becomes when it is stored in a JSON value.
#pragma once

#include <string>

namespace prisk::json {

// Formats an OLE Automation date (days since 30 December 1899, the fraction being the time of
// day) as "YYYY-MM-DD HH:MM:SS", rounded to the nearest second. Dates outside the years
// 100-9999 (and values that are no number) give the empty text.
std::string FormatOleDateTime(double oleDate);

}  // namespace prisk::json
