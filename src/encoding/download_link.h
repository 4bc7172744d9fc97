// Conversion between plain addresses and the thunder://, Flashget:// and qqdl:// links of three
// download managers, which wrap the address's ANSI bytes in Base64.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace prisk {

// The forms of the 专用链 constant type.
enum class DownloadLinkForm : int32_t { kPlain = 0, kThunder = 1, kFlashget = 2, kQqdl = 3 };

// Each decoder gets a link whose scheme prefix has already been recognised.
std::string DecodeThunderLink(std::string_view link);
std::string DecodeFlashgetLink(std::string_view link);
std::string DecodeQqdlLink(std::string_view link);

std::string EncodeThunderLink(std::string_view address);
std::string EncodeFlashgetLink(std::string_view address);
std::string EncodeQqdlLink(std::string_view address);

// Turns any address or link into the plain address, then wraps it into `form` (values other
// than 1 to 3 give the plain address).
std::string ConvertDownloadLink(std::string_view address, int32_t form);

}  // namespace prisk
