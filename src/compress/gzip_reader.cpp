// GzipDecompressBuffer: the lenient reader of gzip members. Whole members are inflated by
// libdeflate; zlib's raw inflate takes over a member libdeflate refuses (cut short, corrupt, a
// wrong CRC-32, output past the bound), so that every such member gives what zlib makes of it.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "compress/gzip_codec.h"

namespace prisk {
namespace {

constexpr int kEndOfInput = -1;

uint32_t LittleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A single member states its length in its last four bytes. Believed only as far as deflate
// can expand (about 1032 to 1), it spares growing the output; members in a row or bytes after
// them just make the guess wrong. 0 when there is nothing to believe.
size_t StatedLength(const uint8_t* data, size_t length) {
  if (length < 18 || data[0] != 0x1F || data[1] != 0x8B) return 0;
  const size_t stated = LittleEndian32(data + length - 4);
  return stated / 1040 <= length ? stated : 0;
}

// Flag bits of a member header.
constexpr int kHeaderCrc = 0x02;
constexpr int kExtraField = 0x04;
constexpr int kFileName = 0x08;
constexpr int kComment = 0x10;
constexpr int kReservedFlags = 0xE0;

// Output is inflated in pieces of this size at most, so that the CRC-32 of each piece is
// computed while the piece is still in the cache.
constexpr size_t kInflateStep = 256 * 1024;
constexpr size_t kSmallestBuffer = 16 * 1024;

// kOk: more to read. kStreamEnd: nothing more to read (input used up, or a member cut short).
// kDataError: a bad header, trailer or deflate stream ends reading; the output so far stands.
// kFailed: out of memory or past the output bound; the result is empty.
enum class ReadState { kOk, kStreamEnd, kDataError, kFailed };

class GzipReader {
 public:
  GzipReader(const uint8_t* data, size_t length, size_t outputLimit, ByteBuffer output,
             GzipInflater inflater)
      : source_(data),
        length_(length),
        limit_(outputLimit),
        inflater_(inflater),
        out_(std::move(output)) {}
  ~GzipReader() {
    if (streamOpen_) inflateEnd(&stream_);
    if (whole_ != nullptr) libdeflate_free_decompressor(whole_);
  }
  GzipReader(const GzipReader&) = delete;
  GzipReader& operator=(const GzipReader&) = delete;

  ByteBuffer Run() {
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return {};
    streamOpen_ = true;
    // Without it every member goes through zlib, as slowly as before and with the same result.
    if (inflater_ == GzipInflater::kWholeMembers) whole_ = libdeflate_alloc_decompressor();
    // A guess that cannot be had may still be wrong: start small and let the output decide.
    // Room the caller gave is used as it is.
    if (out_.capacity() == 0 && !out_.Reserve(InitialCapacity()) &&
        !out_.Reserve(kSmallestBuffer)) {
      return {};
    }
    ReadState state = CheckHeader();
    while (state == ReadState::kOk) {
      state = passThrough_ ? CopyRest() : streamMember_ ? InflateStep() : InflateWhole();
    }
    if (state == ReadState::kFailed) return {};
    return std::move(out_);
  }

 private:
  int TakeByte() {
    if (position_ < length_) return source_[position_++];
    endOfInput_ = true;
    return kEndOfInput;
  }

  // Reads a 4-byte little-endian trailer field; false when the input ends inside it.
  bool TakeLittleEndian32(uint32_t& value) {
    value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      int byte = TakeByte();
      if (byte == kEndOfInput) return false;
      value |= static_cast<uint32_t>(byte) << shift;
    }
    return true;
  }

  ReadState RemainingInputState() const {
    return position_ < length_ ? ReadState::kOk : ReadState::kStreamEnd;
  }

  // Runs at the start and after each member. Bytes that do not begin a member switch the reader
  // to copying them. A lone 1F at the very end is left for inflate, which rejects it, so that it
  // is neither copied nor taken for a member.
  ReadState CheckHeader() {
    int byte = TakeByte();
    if (byte != 0x1F) {
      if (byte != kEndOfInput) {
        --position_;
        passThrough_ = true;
      }
      return RemainingInputState();
    }
    byte = TakeByte();
    if (byte != 0x8B) {
      --position_;
      if (byte != kEndOfInput) {
        --position_;
        passThrough_ = true;
      }
      return RemainingInputState();
    }
    int method = TakeByte();
    int flags = TakeByte();
    if (method != Z_DEFLATED || flags == kEndOfInput || (flags & kReservedFlags) != 0) {
      return ReadState::kDataError;
    }
    for (int i = 0; i < 6; ++i) TakeByte();  // time, extra flags, operating system
    if ((flags & kExtraField) != 0) {
      int low = TakeByte();
      int high = TakeByte();
      if (high != kEndOfInput) {
        size_t extraLength = static_cast<size_t>(low) | static_cast<size_t>(high) << 8;
        if (extraLength > length_ - position_) {
          position_ = length_;
          endOfInput_ = true;
        } else {
          position_ += extraLength;
        }
      }
    }
    if ((flags & kFileName) != 0) SkipThroughNul();
    if ((flags & kComment) != 0) SkipThroughNul();
    if ((flags & kHeaderCrc) != 0) {
      TakeByte();
      TakeByte();
    }
    return endOfInput_ ? ReadState::kDataError : ReadState::kOk;
  }

  void SkipThroughNul() {
    int byte;
    do {
      byte = TakeByte();
    } while (byte != 0 && byte != kEndOfInput);
  }

  ReadState CopyRest() {
    if (!out_.Append(source_ + position_, length_ - position_, limit_)) return ReadState::kFailed;
    position_ = length_;
    return ReadState::kStreamEnd;
  }

  // One byte past the limit is room enough to tell output that stops at the limit from output
  // that would pass it.
  size_t GrowthBound() const { return limit_ == SIZE_MAX ? limit_ : limit_ + 1; }

  // A member from the start of its deflate data, in one call into the output's spare room. The
  // room grows exactly as it does under zlib's steps (doubled whenever the data does not fit),
  // so that the same blocks are asked for in the same order and a refusal falls on the same
  // one. libdeflate only ever gives the data of a whole member whose CRC-32 matches; for
  // anything else zlib inflates the member again from its start and decides.
  ReadState InflateWhole() {
    if (out_.spareSize() == 0 && !out_.GrowSpare(1, GrowthBound())) return ReadState::kFailed;
    while (whole_ != nullptr) {
      size_t used = 0;
      size_t produced = 0;
      const libdeflate_result result =
          libdeflate_deflate_decompress_ex(whole_, source_ + position_, length_ - position_,
                                           out_.spare(), out_.spareSize(), &used, &produced);
      if (result == LIBDEFLATE_SUCCESS) {
        const size_t end = position_ + used;
        const uint32_t crc = libdeflate_crc32(0, out_.spare(), produced);
        if (length_ - end < 4 || LittleEndian32(source_ + end) != crc) break;
        out_.Commit(produced);
        if (out_.size() > limit_) return ReadState::kFailed;
        position_ = end;
        crc_ = crc;
        return EndMember();
      }
      // A refused block leaves zlib to find out whether the member needs it; the buffer refuses
      // it again at once if so.
      if (result != LIBDEFLATE_INSUFFICIENT_SPACE ||
          !out_.GrowSpare(out_.spareSize() + 1, GrowthBound())) {
        break;
      }
    }
    streamMember_ = true;
    return ReadState::kOk;
  }

  ReadState InflateStep() {
    if (out_.spareSize() == 0 && !out_.GrowSpare(1, GrowthBound())) return ReadState::kFailed;
    const auto room = static_cast<uInt>(std::min(out_.spareSize(), kInflateStep));
    const size_t unread = length_ - position_;
    stream_.next_in = const_cast<Bytef*>(source_ + position_);
    stream_.avail_in = static_cast<uInt>(std::min<size_t>(unread, UINT_MAX));
    stream_.next_out = out_.spare();
    stream_.avail_out = room;
    const int status = inflate(&stream_, Z_NO_FLUSH);
    const size_t produced = room - stream_.avail_out;
    position_ = static_cast<size_t>(stream_.next_in - source_);
    crc_ = crc32(crc_, out_.spare(), static_cast<uInt>(produced));
    out_.Commit(produced);
    if (out_.size() > limit_) return ReadState::kFailed;

    switch (status) {
      case Z_OK:
        // Without input left inflate cannot go on: the stream was cut short.
        return position_ < length_ || stream_.avail_out == 0 ? ReadState::kOk
                                                             : ReadState::kStreamEnd;
      case Z_STREAM_END:
        return EndMember();
      case Z_BUF_ERROR:
        return ReadState::kStreamEnd;  // no input left: a member cut short
      case Z_MEM_ERROR:
        return ReadState::kFailed;
      default:
        return ReadState::kDataError;
    }
  }

  // After a member's deflate stream: its trailer, then whatever follows it.
  ReadState EndMember() {
    uint32_t storedCrc = 0;
    if (!TakeLittleEndian32(storedCrc) || storedCrc != static_cast<uint32_t>(crc_)) {
      return ReadState::kDataError;
    }
    uint32_t storedLength = 0;
    TakeLittleEndian32(storedLength);  // not compared: members in a row have their own lengths
    ReadState state = CheckHeader();
    if (state == ReadState::kOk && !passThrough_) {
      if (streamMember_) inflateReset(&stream_);
      streamMember_ = false;
      crc_ = 0;
    }
    return state;
  }

  size_t InitialCapacity() const {
    size_t guess = std::max(kSmallestBuffer, length_ < SIZE_MAX / 4 ? length_ * 4 : length_);
    const size_t stated = StatedLength(source_, length_);
    if (stated > 0) guess = stated + 64;
    return std::min(guess, GrowthBound());
  }

  const uint8_t* source_;
  size_t length_;
  size_t limit_;
  GzipInflater inflater_;
  size_t position_ = 0;
  bool endOfInput_ = false;
  bool passThrough_ = false;
  z_stream stream_{};
  bool streamOpen_ = false;
  libdeflate_decompressor* whole_ = nullptr;
  bool streamMember_ = false;  // the current member goes through zlib's inflate
  uLong crc_ = 0;
  ByteBuffer out_;
};

}  // namespace

size_t GzipStatedLength(const void* data, int32_t length) {
  if (data == nullptr || length < 0) return 0;
  return StatedLength(static_cast<const uint8_t*>(data), static_cast<size_t>(length));
}

ByteBuffer GzipDecompressBuffer(const void* data, int32_t length, size_t outputLimit) {
  return GzipDecompressBuffer(data, length, ByteBuffer(), outputLimit);
}

ByteBuffer GzipDecompressBuffer(const void* data, int32_t length, ByteBuffer output,
                                size_t outputLimit) {
  return GzipDecompressBuffer(data, length, std::move(output), outputLimit,
                              GzipInflater::kWholeMembers);
}

ByteBuffer GzipDecompressBuffer(const void* data, int32_t length, ByteBuffer output,
                                size_t outputLimit, GzipInflater inflater) {
  if (data == nullptr) return {};
  GzipReader reader(static_cast<const uint8_t*>(data), length < 0 ? 0 : static_cast<size_t>(length),
                    outputLimit, std::move(output), inflater);
  return reader.Run();
}

}  // namespace prisk
