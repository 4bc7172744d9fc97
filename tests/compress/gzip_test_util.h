// Helpers of the compress tests: the codec over strings, crafted gzip members, test payloads.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "compress/gzip_codec.h"

namespace gzip_test {

inline std::string ToString(const prisk::ByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

inline std::string Compress(std::string_view data) {
  return ToString(prisk::GzipCompressBuffer(data.data(), static_cast<int32_t>(data.size())));
}

inline std::string Decompress(std::string_view data, size_t limit = prisk::kGzipOutputLimit) {
  return ToString(
      prisk::GzipDecompressBuffer(data.data(), static_cast<int32_t>(data.size()), limit));
}

inline std::string LittleEndian32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

inline uint32_t Crc32(std::string_view data) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Optional header fields of a crafted member; the flag bits come from which are set, plus
// `extraFlags` for bits with no field (text hint, reserved bits).
struct MemberHeader {
  uint8_t method = 8;
  uint8_t extraFlags = 0;
  std::string extra;    // flag 0x04 when not empty
  std::string name;     // flag 0x08 when not empty (written with its NUL)
  std::string comment;  // flag 0x10 when not empty
  bool headerCrc = false;
};

// A gzip member holding `payload`, with the deflate data our own compressor makes, under the
// header described, and the given stored CRC (the payload's when omitted).
// A header built by setting fields: Header([](MemberHeader& h) { h.name = "a.txt"; }).
template <class Edit>
MemberHeader Header(Edit edit) {
  MemberHeader h;
  edit(h);
  return h;
}

inline std::string Member(std::string_view payload, const MemberHeader& h = {},
                          std::optional<uint32_t> storedCrc = std::nullopt) {
  std::string plain = Compress(payload);
  std::string deflated = plain.substr(10, plain.size() - 18);
  uint8_t flags = h.extraFlags;
  if (!h.extra.empty()) flags |= 0x04;
  if (!h.name.empty()) flags |= 0x08;
  if (!h.comment.empty()) flags |= 0x10;
  if (h.headerCrc) flags |= 0x02;
  std::string m = {'\x1F',
                   '\x8B',
                   static_cast<char>(h.method),
                   static_cast<char>(flags),
                   '\x12',
                   '\x34',
                   '\x56',
                   '\x78',
                   '\x02',
                   '\x03'};
  if (!h.extra.empty()) {
    m += static_cast<char>(h.extra.size() & 0xFF);
    m += static_cast<char>(h.extra.size() >> 8);
    m += h.extra;
  }
  if (!h.name.empty()) m += h.name + '\0';
  if (!h.comment.empty()) m += h.comment + '\0';
  if (h.headerCrc) m += "\xAB\xCD";
  m += deflated;
  m += LittleEndian32(storedCrc.value_or(Crc32(payload)));
  m += LittleEndian32(static_cast<uint32_t>(payload.size()));
  return m;
}

enum class Kind { kRandom, kText, kZeros };

// Deterministic payloads: random bytes (incompressible), words (typical text) or zeros.
inline std::string Payload(size_t size, Kind kind, uint32_t seed = 1) {
  std::mt19937 rng(seed);
  std::string s;
  s.reserve(size);
  static constexpr std::string_view kWords[] = {"gzip ", "member ", "澄砾 ", "deflate\n",
                                                "1F8B ", "header ", "crc "};
  while (s.size() < size) {
    switch (kind) {
      case Kind::kRandom:
        s += static_cast<char>(rng() & 0xFF);
        break;
      case Kind::kText:
        s += kWords[rng() % std::size(kWords)];
        break;
      case Kind::kZeros:
        s.append(size - s.size(), '\0');
        break;
    }
  }
  s.resize(size);
  return s;
}

}  // namespace gzip_test
