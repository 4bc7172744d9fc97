// White-box tests of the gzip codec: the member the writer makes, round trips, the lenient
// reader's rules on crafted members, streams cut short, and the output bound.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "compress/gzip_codec.h"
#include "gzip_test_util.h"

namespace {

using namespace gzip_test;

// zlib's own gzip decoder (window bits 31), which checks the CRC-32 and the length itself.
std::string ZlibGunzip(const std::string& member) {
  // Zero-initialising leaves the allocator hooks null, which makes zlib use its own. Window bits
  // 31 are 15 for the largest window plus 16 for a gzip wrapper only, so a raw or zlib-wrapped
  // stream ends in an error here.
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 31), Z_OK);
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
  z.avail_in = static_cast<uInt>(member.size());
  int status = Z_OK;
  char chunk[65536];
  // Each round offers a fresh chunk and keeps only the part inflate filled. Input that stops early
  // can't loop for ever: once inflate can make no progress it returns Z_BUF_ERROR, which ends the
  // loop and fails the Z_STREAM_END check below.
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  }
  EXPECT_EQ(status, Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the member";
  inflateEnd(&z);
  return out;
}

// A raw deflate stream of the data made in one call, with the settings the writer must use.
std::string ZlibRawDeflate(const std::string& data) {
  z_stream z{};
  // Level -1 is zlib's default, the negative window bits ask for a 32 KB window with no header or
  // trailer, and memory level 8 with strategy 0 are the defaults. Any other setting could change
  // the bytes, and the round-trip test compares them exactly.
  EXPECT_EQ(deflateInit2(&z, -1, 8, -15, 8, 0), Z_OK);
  // deflateBound is an upper limit for this stream's settings, so a single Z_FINISH call has room
  // to complete; the string is cut to total_out afterwards.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The 21 bytes are 10 of header, 3 of deflate data, 4 of CRC-32 and 4 of length. The deflate part
// is one fixed-Huffman block: 3 header bits, 8 for the letter and 7 for the end mark make 18 bits,
// which fill 3 bytes.
TEST(GzipWriter, OneByteIsAMemberOf21Bytes) {
  std::string member = Compress("A");
  ASSERT_EQ(member.size(), 21u);
  // The explicit count of 10 matters: the header holds NUL bytes, and a string built from the bare
  // literal would stop at the first.
  EXPECT_EQ(member.substr(0, 10), std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x0B", 10));
  EXPECT_EQ(member.substr(13, 4), LittleEndian32(Crc32("A")));
  EXPECT_EQ(member.substr(17), std::string("\x01\x00\x00\x00", 4));
}

TEST(GzipCodec, NullDataGivesEmptyBuffers) {
  EXPECT_TRUE(prisk::GzipCompressBuffer(nullptr, 10).empty());
  EXPECT_TRUE(prisk::GzipDecompressBuffer(nullptr, 10).empty());
}

TEST(GzipCodec, RoundTripsDataOfManySizes) {
  const size_t sizes[] = {0,     1,     2,     100,    4095,    4096,         4097,
                          65535, 65536, 65537, 300001, 1 << 20, (3 << 20) + 7};
  for (Kind kind : {Kind::kRandom, Kind::kText, Kind::kZeros}) {
    for (size_t size : sizes) {
      SCOPED_TRACE("kind " + std::to_string(static_cast<int>(kind)) + " size " +
                   std::to_string(size));
      std::string data = Payload(size, kind, static_cast<uint32_t>(size));
      std::string member = Compress(data);
      // Empty data gives the smallest member: 10 header bytes, 2 for an empty deflate block and 8
      // of trailer.
      ASSERT_GE(member.size(), 20u);
      EXPECT_EQ(member.substr(0, 10), std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x0B", 10));
      // Dropping 18 bytes removes the 10-byte header and the 8-byte trailer, leaving the bare
      // deflate stream.
      EXPECT_EQ(member.substr(10, member.size() - 18), ZlibRawDeflate(data));
      EXPECT_TRUE(ZlibGunzip(member) == data);
      EXPECT_TRUE(Decompress(member) == data);
    }
  }
}

struct ReaderCase {
  const char* name;
  std::string input;
  std::string expected;
};

std::string ZlibWrapped(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  // `size` goes in as the room available and comes back as the length written, so the resize below
  // must follow the call.
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 6);
  out.resize(size);
  return out;
}

TEST(GzipReader, FollowsTheLenientRules) {
  const std::string p1 = Payload(5000, Kind::kText, 7);
  const std::string p2 = "second payload";
  const std::string m1 = Member(p1);
  const std::string m2 = Member(p2);
  const std::string raw = Compress(p1).substr(10, Compress(p1).size() - 18);
  auto withFlags = [](uint8_t flags) {
    return Header([&](MemberHeader& h) { h.extraFlags = flags; });
  };
  auto withMethod = [](uint8_t method) {
    return Header([&](MemberHeader& h) { h.method = method; });
  };
  const MemberHeader named = Header([](MemberHeader& h) { h.name = "file.txt"; });
  const MemberHeader everything = Header([](MemberHeader& h) {
    h.extraFlags = 0x01;
    // One well-formed subfield: a two-letter id, the little-endian length 2, then two data bytes.
    // The count of 6 keeps the NUL inside the string.
    h.extra = std::string("BC\x02\x00\x34\x12", 6);
    h.name = "名字.txt";
    h.comment = "a comment";
    h.headerCrc = true;
  });
  std::string wrongLength = m1;
  // The last four bytes of a member are its length; p1 has 5000 bytes, so 12345 is plainly wrong
  // while the CRC before it stays right.
  wrongLength.replace(wrongLength.size() - 4, 4, LittleEndian32(12345));
  std::string longExtra = Member(p1, Header([](MemberHeader& h) { h.extra = "xyz"; }));
  // Offset 10, just behind the fixed header, is the low byte of the extra field's length, which
  // turns from 3 into 64.
  longExtra[10] = '\x40';  // the extra field claims 64 bytes the header does not have

  // A wrong CRC and a wrong length differ: both keep the member's data, but only the CRC stops the
  // reader before the next member. Cutting 6 bytes leaves half a CRC, cutting 2 a whole CRC and
  // half a length. Literals with \x1F before a letter are split in two because a hex escape would
  // swallow the A, B and C as further digits.
  const std::vector<ReaderCase> cases = {
      {"plain text passes through", "hello, world", "hello, world"},
      {"zlib-wrapped stream passes through", ZlibWrapped(p1), ZlibWrapped(p1)},
      {"raw deflate passes through", raw, raw},
      {"1F and another byte pass through",
       "\x1F"
       "ABC",
       "\x1F"
       "ABC"},
      {"one NUL byte passes through", std::string(1, '\0'), std::string(1, '\0')},
      {"a lone 1F gives nothing", "\x1F", ""},
      {"magic alone gives nothing", "\x1F\x8B", ""},
      {"header cut short gives nothing", m1.substr(0, 7), ""},
      {"name cut short gives nothing", Member(p1, named).substr(0, 14), ""},
      {"extra field past the end gives nothing", longExtra, ""},
      {"two members join", m1 + m2, p1 + p2},
      {"an empty member then another", Member("") + m2, p2},
      {"bytes after a member are copied", m1 + "abc", p1 + "abc"},
      {"1F and a byte after a member are copied",
       m1 + "\x1F"
            "A",
       p1 + "\x1F"
            "A"},
      {"a lone 1F after a member is dropped", m1 + "\x1F", p1},
      {"a header cut short after a member ends it", m1 + "\x1F\x8B\x08", p1},
      {"name and comment are skipped", Member(p1, Header([](MemberHeader& h) {
                                                h.name = "a.txt";
                                                h.comment = "note";
                                              })),
       p1},
      {"extra field is skipped",
       Member(p1, Header([](MemberHeader& h) { h.extra = std::string(300, 'x'); })), p1},
      {"header CRC is skipped", Member(p1, Header([](MemberHeader& h) { h.headerCrc = true; })),
       p1},
      {"text hint is ignored", Member(p1, withFlags(0x01)), p1},
      {"all fields together", Member(p1, everything) + Member(p2, everything), p1 + p2},
      {"reserved bit 0x20", Member(p1, withFlags(0x20)), ""},
      {"reserved bit 0x40", Member(p1, withFlags(0x40)), ""},
      {"reserved bit 0x80", Member(p1, withFlags(0x80)), ""},
      {"method 7", Member(p1, withMethod(7)), ""},
      {"a bad member after a good one", m1 + Member(p2, withFlags(0x20)), p1},
      {"wrong CRC keeps the data", Member(p1, {}, Crc32(p1) ^ 1), p1},
      {"wrong CRC stops reading", Member(p1, {}, Crc32(p1) ^ 1) + m2, p1},
      {"CRC cut short", m1.substr(0, m1.size() - 6), p1},
      {"length cut short", m1.substr(0, m1.size() - 2), p1},
      {"length not compared", wrongLength + m2, p1 + p2},
  };
  for (const ReaderCase& c : cases) {
    EXPECT_TRUE(Decompress(c.input) == c.expected)
        << c.name << ": got " << Decompress(c.input).size() << " bytes, expected "
        << c.expected.size();
  }
}

TEST(GzipReader, StreamCutShortGivesWhatCouldBeInflated) {
  for (Kind kind : {Kind::kText, Kind::kRandom}) {
    const std::string payload = Payload(20000, kind, 3);
    const std::string member = Compress(payload);
    // The 8 trailer bytes start here, so from this cut on the deflate data is complete and the
    // whole payload is expected, however much of the trailer is missing.
    const size_t deflateEnd = member.size() - 8;
    size_t previous = 0;
    bool partial = false;
    for (size_t cut = 0; cut <= member.size(); ++cut) {
      std::string out = Decompress(std::string_view(member).substr(0, cut));
      ASSERT_LE(out.size(), payload.size()) << "cut " << cut;
      ASSERT_TRUE(payload.compare(0, out.size(), out) == 0) << "not a prefix at cut " << cut;
      // One more input byte may never yield less output than the cut before it.
      ASSERT_GE(out.size(), previous) << "cut " << cut;
      if (cut <= 10) {
        EXPECT_TRUE(out.empty()) << "cut " << cut;
      }
      if (cut >= deflateEnd) {
        EXPECT_EQ(out.size(), payload.size()) << "cut " << cut;
      }
      // Without this, a reader that gave nothing until the stream was complete would pass every
      // check in the loop.
      partial = partial || (out.size() > 0 && out.size() < payload.size());
      previous = out.size();
    }
    EXPECT_TRUE(partial) << "no cut gave part of the data";
  }
}

TEST(GzipReader, StatedLengthIsOnlyAGuess) {
  const std::string payload = Payload(1 << 20, Kind::kText, 5);
  std::string member = Compress(payload);
  std::string understated = member;
  understated.replace(understated.size() - 4, 4, LittleEndian32(10));
  std::string overstated = member;
  overstated.replace(overstated.size() - 4, 4, LittleEndian32(0xFFFFFFF0u));
  EXPECT_TRUE(Decompress(understated) == payload);
  EXPECT_TRUE(Decompress(overstated) == payload);
  // The four extra bytes stand where a length is looked for and read as 0x7FFFFFFF, yet they are
  // plain trailing data to be copied.
  EXPECT_TRUE(Decompress(member + "\xFF\xFF\xFF\x7F") == payload + "\xFF\xFF\xFF\x7F");
}

// Room the caller lends is written in place while it lasts; output that needs more moves to
// the buffer's own memory. Room for the data and one byte more is enough to stay in place.
TEST(GzipReader, WritesIntoBorrowedRoomWhileItLasts) {
  const std::string payload = Payload(300000, Kind::kText, 4);
  const std::string member = Compress(payload);
  for (size_t room : {payload.size() + 1, payload.size(), payload.size() / 2, size_t{1}}) {
    // The block is declared before the buffer that borrows it and so outlives it.
    std::vector<uint8_t> block(room, 0xEE);
    prisk::ByteBuffer out =
        prisk::GzipDecompressBuffer(member.data(), static_cast<int32_t>(member.size()),
                                    prisk::ByteBuffer::Borrowing(block.data(), block.size()));
    EXPECT_TRUE(ToString(out) == payload) << room;
    if (room == payload.size()) continue;  // zlib may or may not finish without spare room
    const bool fits = room > payload.size();
    EXPECT_EQ(out.borrowed(), fits) << room;
    EXPECT_EQ(out.data() == block.data(), fits) << room;
  }
  EXPECT_EQ(prisk::GzipStatedLength(member.data(), static_cast<int32_t>(member.size())),
            payload.size());
  EXPECT_EQ(prisk::GzipStatedLength("plain text, not gzip", 20), 0u);
  EXPECT_EQ(prisk::GzipStatedLength(nullptr, 20), 0u);
}

TEST(GzipReader, OutputPastTheLimitGivesNothing) {
  const std::string zeros(1 << 20, '\0');
  const std::string bomb = Compress(zeros);
  ASSERT_LT(bomb.size(), 2000u);
  // The limit is inclusive: exactly 1 MiB passes, and one byte less empties the whole result
  // rather than cutting it short.
  EXPECT_EQ(Decompress(bomb, zeros.size()).size(), zeros.size());
  EXPECT_TRUE(Decompress(bomb, zeros.size() - 1).empty());
  // The limit covers the joined output: each member fits alone, but 2 MiB exceeds 1 MiB + 1000.
  // Copied bytes count too, as the 4-byte tail against 3 spare bytes and the 10-character plain
  // text against 9 show.
  EXPECT_TRUE(Decompress(bomb + bomb, zeros.size() + 1000).empty());
  EXPECT_EQ(Decompress(bomb + bomb, 2 * zeros.size()).size(), 2 * zeros.size());
  EXPECT_TRUE(Decompress(bomb + "tail", zeros.size() + 3).empty());
  EXPECT_EQ(Decompress("plain text", 10), "plain text");
  EXPECT_TRUE(Decompress("plain text", 9).empty());
}

}  // namespace
