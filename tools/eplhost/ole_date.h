// OLE Automation dates (days since 1899-12-30, the fraction the time of day) and their
// "YYYY-MM-DD HH:MM:SS" text form, computed exactly without the platform's time services.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eplhost {

// Nothing for a malformed text or an impossible date (month 13, 30 February, hour 24...).
std::optional<double> OleDateFromText(std::string_view text);
// Rounded to the nearest second. Nothing for a value outside the years 1..9999 or not finite.
std::optional<std::string> OleDateToText(double ole);

}  // namespace eplhost
