// UTF-8 <-> ANSI for the Windows build: the system's own converters, through UTF-16.
#include "platform/win32/eplhost_windows_api.h"
#include "text_codec.h"

namespace eplhost {
namespace {

// Both directions take two steps, source bytes to UTF-16 and UTF-16 to target bytes, with each
// step measuring its output before converting. Empty input returns early because the converters
// reject a length of 0.
std::wstring ToWide(UINT codePage, std::string_view in) {
  if (in.empty()) return {};
  int n = MultiByteToWideChar(codePage, 0, in.data(), static_cast<int>(in.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(codePage, 0, in.data(), static_cast<int>(in.size()), out.data(), n);
  return out;
}

std::string FromWide(UINT codePage, const std::wstring& in) {
  if (in.empty()) return {};
  // The explicit length means no terminator is counted, and embedded zero bytes survive.
  int n = WideCharToMultiByte(codePage, 0, in.data(), static_cast<int>(in.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(codePage, 0, in.data(), static_cast<int>(in.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

}  // namespace

// On code page 936 the three bytes E4 B8 AD become one UTF-16 unit, then D6 D0.
std::string Utf8ToAnsi(std::string_view utf8) { return FromWide(CP_ACP, ToWide(CP_UTF8, utf8)); }
std::string AnsiToUtf8(std::string_view ansi) { return FromWide(CP_UTF8, ToWide(CP_ACP, ansi)); }

}  // namespace eplhost
