// Download-link conversion: scheme recognition, the three decoders and the three encoders.
#include "encoding/download_link.h"

#include <cstring>

#include "encoding/base64.h"

namespace prisk {
namespace {

constexpr std::string_view kFlashgetMarker = "[FLASHGET]";

// A piece of a text: a start beyond the end gives nothing, a count running past the end stops
// there, a negative count is 0.
std::string_view Piece(std::string_view text, int64_t start, int64_t count) {
  if (start < 0) start = 0;
  if (start >= static_cast<int64_t>(text.size()) || count <= 0) return {};
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

// The payload decoded with a zero byte appended and read as a text: it ends at its first zero.
std::string DecodedText(std::string_view payload) {
  Base64Buffer buffer;
  DecodeBase64(payload.data(), static_cast<int32_t>(payload.size()), true, buffer);
  if (buffer.length() == 0) return {};
  const char* text = reinterpret_cast<const char*>(buffer.data());
  return std::string(text, std::strlen(text));
}

std::string Base64Of(std::string_view bytes) {
  return EncodeBase64(bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

std::string DecodeThunderLink(std::string_view link) {
  std::string text = DecodedText(Piece(link, 10, static_cast<int64_t>(link.size())));
  // The "AA" and "ZZ" around the address are cut without being looked at.
  if (text.size() < 4) return {};
  return text.substr(2, text.size() - 4);
}

std::string DecodeFlashgetLink(std::string_view link) {
  std::string_view payload = Piece(link, 11, static_cast<int64_t>(link.size()));
  size_t amp = payload.find('&');
  if (amp != std::string_view::npos && amp > 0) payload = payload.substr(0, amp);
  std::string text = DecodedText(payload);
  size_t marker = text.find(kFlashgetMarker);
  if (marker == std::string::npos) return text;
  const int64_t start = static_cast<int64_t>(marker) + 10;
  const int64_t count = static_cast<int64_t>(text.size()) - 20 - static_cast<int64_t>(marker);
  return std::string(Piece(text, start, count));
}

std::string DecodeQqdlLink(std::string_view link) {
  return DecodedText(Piece(link, 7, static_cast<int64_t>(link.size())));
}

std::string EncodeThunderLink(std::string_view address) {
  if (address.empty()) return {};
  std::string payload = "AA";
  payload.append(address);
  payload += "ZZ";
  return "thunder://" + Base64Of(payload);
}

// Unlike the other two, an empty address still gives a link: the one of the bare markers.
std::string EncodeFlashgetLink(std::string_view address) {
  std::string payload(kFlashgetMarker);
  payload.append(address);
  payload.append(kFlashgetMarker);
  return "Flashget://" + Base64Of(payload) + "&1926";
}

std::string EncodeQqdlLink(std::string_view address) {
  if (address.empty()) return {};
  return "qqdl://" + Base64Of(address);
}

std::string ConvertDownloadLink(std::string_view address, int32_t form) {
  if (address.empty()) return {};
  // The scheme is what precedes the first "://", with it, lower-cased; "://" at the very start
  // gives no scheme.
  std::string scheme;
  size_t separator = address.find("://");
  if (separator != std::string_view::npos && separator > 0) {
    scheme = LowerAscii(address.substr(0, separator + 3));
  }
  std::string plain;
  if (scheme == "thunder://") {
    plain = DecodeThunderLink(address);
  } else if (scheme == "flashget://") {
    plain = DecodeFlashgetLink(address);
  } else if (scheme == "qqdl://") {
    plain = DecodeQqdlLink(address);
  } else {
    plain = std::string(address);
  }
  switch (static_cast<DownloadLinkForm>(form)) {
    case DownloadLinkForm::kThunder:
      return EncodeThunderLink(plain);
    case DownloadLinkForm::kFlashget:
      return EncodeFlashgetLink(plain);
    case DownloadLinkForm::kQqdl:
      return EncodeQqdlLink(plain);
    default:
      return plain;
  }
}

}  // namespace prisk
