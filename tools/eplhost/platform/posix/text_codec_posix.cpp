// UTF-8 <-> ANSI (code page 936) for the Linux build, through glibc iconv.
#include <errno.h>
#include <iconv.h>

#include <stdexcept>

#include "text_codec.h"

namespace eplhost {
namespace {

// iconv's CP936 lacks the one single-byte extension Windows has: 0x80 is the euro sign.
constexpr unsigned char kAnsiEuro = 0x80;
constexpr char kUtf8Euro[] = "\xE2\x82\xAC";
constexpr char kUtf8Replacement[] = "\xEF\xBF\xBD";

class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as possible; returns how many input bytes were consumed (stops at the
  // first byte sequence iconv cannot take).
  size_t Convert(std::string_view in, std::string& out) {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof(buffer);
      size_t rc = iconv(handle_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, dst - buffer);
      if (rc == static_cast<size_t>(-1) && errno != E2BIG) break;
    }
    return in.size() - srcLeft;
  }

 private:
  iconv_t handle_;
};

// Length of the UTF-8 sequence starting at s[i] when well formed, otherwise 0.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  unsigned char c = s[i];
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  }
  return n;
}

}  // namespace

std::string Utf8ToAnsi(std::string_view utf8) {
  Converter converter("CP936", "UTF-8");
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    i += converter.Convert(utf8.substr(i), out);
    if (i >= utf8.size()) break;
    size_t n = Utf8SequenceLength(utf8, i);
    if (utf8.substr(i, n) == kUtf8Euro) {
      out += static_cast<char>(kAnsiEuro);
    } else if (n == 4) {
      // Windows converts through UTF-16: a character beyond U+FFFF is two units, two "?".
      out += "??";
    } else {
      out += '?';
    }
    i += n == 0 ? 1 : n;
  }
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  Converter converter("UTF-8", "CP936");
  std::string out;
  size_t i = 0;
  while (i < ansi.size()) {
    i += converter.Convert(ansi.substr(i), out);
    if (i >= ansi.size()) break;
    unsigned char c = ansi[i];
    if (c == kAnsiEuro) {
      out += kUtf8Euro;
      i += 1;
    } else if (c >= 0x81 && c <= 0xFE && i + 1 < ansi.size() &&
               static_cast<unsigned char>(ansi[i + 1]) >= 0x40 &&
               static_cast<unsigned char>(ansi[i + 1]) != 0x7F &&
               static_cast<unsigned char>(ansi[i + 1]) != 0xFF) {
      // A well-formed pair that maps to nothing (user-defined areas): one character.
      out += kUtf8Replacement;
      i += 2;
    } else {
      out += kUtf8Replacement;
      i += 1;
    }
  }
  return out;
}

}  // namespace eplhost
