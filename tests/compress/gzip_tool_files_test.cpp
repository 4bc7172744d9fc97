// The reader on gzip files made by real tools (gzip, pigz, bgzip), whole, cut short and
// corrupted, and real tools reading the writer's members.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gzip_test_util.h"
#include "support/test_files.h"

namespace {

using namespace gzip_test;

// Fixtures live in the build folder. Linux makes them here with the tools; Windows programs
// under Wine cannot run those tools, so the Windows build reads what make_fixtures.sh wrote
// into its build folder beforehand, reaching the Unix path through Wine's drive Z:.
std::string FixtureDir() { return prisk_test::BuildFolderPath("compress_fixtures"); }

bool ReadFile(const std::string& path, std::string& content) {
  return prisk_test::ReadWholeFile(path, content);
}

// A file that can't be read fails the test without ending it and yields whatever was read, so
// later comparisons still run and may fail too.
std::string Fixture(const std::string& name) {
  std::string content;
  EXPECT_TRUE(ReadFile(FixtureDir() + "/" + name, content)) << name;
  return content;
}

class GzipToolFiles : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The single quotes keep a path with spaces in
  // one piece for the shell.
  static void SetUpTestSuite() {
#ifndef _WIN32
    std::string command = std::string("sh '") + PRISK_TEST_SOURCE_DIR +
                          "/compress/make_fixtures.sh' '" + FixtureDir() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
#endif
  }

  void SetUp() override {
    std::string probe;
    // One file stands for the whole set: if it can't be read, the test is skipped here and its
    // body does not run.
    if (!ReadFile(FixtureDir() + "/bgzip.gz", probe)) {
      GTEST_SKIP() << "no tool-made gzip files in " << FixtureDir()
                   << "; run tests/compress/make_fixtures.sh " << FixtureDir();
    }
    payload_ = Fixture("payload.bin");
    second_ = Fixture("second.bin");
  }

  // What the single-member files and bgzip.gz decode to; second_ is only the tail that two.gz
  // adds.
  std::string payload_;
  std::string second_;
};

TEST_F(GzipToolFiles, EveryToolFileDecodes) {
  const struct {
    const char* file;
    std::string expected;
  } cases[] = {
      {"noname.gz", payload_}, {"named.gz", payload_}, {"two.gz", payload_ + second_},
      {"pigz.gz", payload_},   {"bgzip.gz", payload_},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Decompress(Fixture(c.file)) == c.expected) << c.file;
  }
}

// One bgzip member: where it starts in the file, how long it is, where its data starts in the
// payload.
struct BgzipMember {
  // offset and size count bytes of the compressed file, dataOffset and dataSize bytes of the
  // decompressed payload.
  size_t offset, size, dataOffset, dataSize;
};

// Walks the members by their 'BC' extra field, which holds the member's size less one.
std::vector<BgzipMember> BgzipMembers(const std::string& file) {
  std::vector<BgzipMember> members;
  size_t offset = 0, dataOffset = 0;
  // Little-endian, with no bounds check of its own. The cast to uint8_t keeps a byte of 0x80 or
  // more from being sign-extended.
  auto u16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<uint8_t>(file[at])) |
           static_cast<size_t>(static_cast<uint8_t>(file[at + 1])) << 8;
  };
  // 18 bytes are the 10-byte fixed header, the 2-byte extra length and a 6-byte BC subfield.
  while (offset + 18 <= file.size()) {
    size_t extraLength = u16(offset + 10);
    size_t size = 0;
    // A subfield is two id bytes, a 16-bit length and that many bytes of value. With an extra
    // length of 6, a BC subfield of length 2 moves at from offset + 12 to offset + 18, which ends
    // the loop.
    for (size_t at = offset + 12; at + 4 <= offset + 12 + extraLength; at += 4 + u16(at + 2)) {
      if (file[at] == 'B' && file[at + 1] == 'C') size = u16(at + 4) + 1;
    }
    // Without a size the offset could not advance and the outer loop would never end.
    if (size == 0) {
      ADD_FAILURE() << "member without size at " << offset;
      break;
    }
    // The last four bytes of a member hold its uncompressed length, low half first: 00 FF 00 00
    // gives 0xFF00, or 65280.
    size_t dataSize = u16(offset + size - 4) | u16(offset + size - 2) << 16;
    members.push_back({offset, size, dataOffset, dataSize});
    offset += size;
    dataOffset += dataSize;
  }
  EXPECT_EQ(offset, file.size());
  return members;
}

TEST_F(GzipToolFiles, BgzipCutShortKeepsEveryWholeMember) {
  const std::string file = Fixture("bgzip.gz");
  const std::vector<BgzipMember> members = BgzipMembers(file);
  ASSERT_GE(members.size(), 5u);
  for (const BgzipMember& m : members) {
    SCOPED_TRACE("member at " + std::to_string(m.offset));
    std::string before = payload_.substr(0, m.dataOffset);
    EXPECT_TRUE(Decompress(file.substr(0, m.offset)) == before);
    // The cuts fall inside the fixed header, at two points further in, right after the deflate
    // data with the 8-byte trailer gone, and one byte before the member's end.
    for (size_t into : {size_t{5}, m.size / 3, m.size / 2, m.size - 8, m.size - 1}) {
      std::string out = Decompress(file.substr(0, m.offset + into));
      ASSERT_GE(out.size(), before.size()) << "cut " << into << " into the member";
      EXPECT_LE(out.size(), m.dataOffset + m.dataSize);
      EXPECT_TRUE(payload_.compare(0, out.size(), out) == 0) << "not a prefix, cut " << into;
    }
  }
}

TEST_F(GzipToolFiles, SingleMemberFilesCutShortGivePrefixes) {
  for (const char* name : {"noname.gz", "named.gz", "pigz.gz"}) {
    const std::string file = Fixture(name);
    size_t previous = 0;
    // Fifteen cuts, from 1/16 to 15/16 of the file. Since previous starts at 0, the first must
    // already give data, and each later one must give more than the one before.
    for (int sixteenth = 1; sixteenth < 16; ++sixteenth) {
      std::string out = Decompress(file.substr(0, file.size() * sixteenth / 16));
      EXPECT_TRUE(payload_.compare(0, out.size(), out) == 0) << name << " " << sixteenth << "/16";
      EXPECT_GT(out.size(), previous) << name << " " << sixteenth << "/16";
      EXPECT_LT(out.size(), payload_.size()) << name << " " << sixteenth << "/16";
      previous = out.size();
    }
    // Five bytes less leaves three bytes of the stored CRC: the deflate data is whole, so the
    // payload is too. Eight bytes are less than the fixed header and give nothing.
    EXPECT_TRUE(Decompress(file.substr(0, file.size() - 5)) == payload_) << name;
    EXPECT_TRUE(Decompress(file.substr(0, 8)).empty()) << name;
  }
}

TEST_F(GzipToolFiles, CorruptionEndsReadingAtTheDamagedMember) {
  const std::string file = Fixture("bgzip.gz");
  const std::vector<BgzipMember> members = BgzipMembers(file);
  ASSERT_GE(members.size(), 5u);
  // The third of at least five, so there are members on both sides to show what is kept and what
  // is lost.
  const BgzipMember& m = members[2];
  const std::string before = payload_.substr(0, m.dataOffset);
  const std::string through = payload_.substr(0, m.dataOffset + m.dataSize);
  auto corrupt = [&](size_t at, char value) {
    std::string damaged = file;
    damaged[at] = value;
    return damaged;
  };
  const size_t crcAt = m.offset + m.size - 8;
  const size_t lengthAt = m.offset + m.size - 4;
  // A wrong CRC keeps the member's data but ends reading there, while a wrong length is ignored
  // and reading goes on. 0x24 is the extra-field flag 0x04 plus reserved bit 0x20; a refused
  // header gives nothing of its member. Without the magic, the rest of the file is copied as
  // trailing bytes.
  const struct {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"stored CRC", corrupt(crcAt, static_cast<char>(file[crcAt] ^ 0x01)), through},
      {"stored length", corrupt(lengthAt, static_cast<char>(file[lengthAt] ^ 0x01)), payload_},
      {"reserved flag", corrupt(m.offset + 3, '\x24'), before},
      {"method", corrupt(m.offset + 2, '\x07'), before},
      {"magic", corrupt(m.offset, '\x1E'), before + "\x1E" + file.substr(m.offset + 1)},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Decompress(c.input) == c.expected) << c.name;
  }

  // Damage inside the deflate data: whatever inflate makes of the member, nothing of the
  // members after it comes out.
  for (size_t into : {size_t{40}, m.size / 2, m.size - 12}) {
    // XOR with a nonzero value always changes the byte, whatever the tool wrote there.
    std::string damaged = corrupt(m.offset + into, static_cast<char>(file[m.offset + into] ^ 0x5A));
    std::string out = Decompress(damaged);
    EXPECT_TRUE(out.compare(0, before.size(), before) == 0) << "deflate data, " << into;
    EXPECT_LT(out.size(), payload_.size()) << "deflate data, " << into;
  }
}

TEST_F(GzipToolFiles, SingleMemberCorruption) {
  for (const char* name : {"noname.gz", "named.gz", "pigz.gz"}) {
    const std::string file = Fixture(name);
    std::string badCrc = file;
    badCrc[file.size() - 8] ^= 0x10;
    EXPECT_TRUE(Decompress(badCrc) == payload_) << name << ": a wrong CRC keeps the data";
    std::string notGzip = file;
    notGzip[1] = '\x8C';
    EXPECT_TRUE(Decompress(notGzip) == notGzip) << name << ": no magic, copied as it is";
    std::string badMethod = file;
    // The magic still matches, so this counts as gzip with an unknown method and gives nothing,
    // unlike the copied input above.
    badMethod[2] = '\x09';
    EXPECT_TRUE(Decompress(badMethod).empty()) << name;
  }
}

#ifndef _WIN32
// Not part of the fixture class, so its set-up does not run and the folder has to be made here.
TEST(GzipToolsReadOurMembers, GzipAndPigzDecodeTheWritersOutput) {
  const std::string dir = FixtureDir();
  std::string command = "mkdir -p '" + dir + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (size_t size : {size_t{1}, size_t{70000}, size_t{2} << 20}) {
    const std::string data = Payload(size, size > 1000 ? Kind::kText : Kind::kRandom, 9);
    const std::string ours = dir + "/ours.gz";
    {
      // The inner block closes the stream, so the file is fully written before a tool opens it.
      std::ofstream out(ours, std::ios::binary);
      out << Compress(data);
    }
    for (const char* tool : {"gzip", "pigz"}) {
      std::string decoded;
      command = std::string(tool) + " -dc '" + ours + "' > '" + dir + "/ours.out'";
      // The tools check the trailer themselves, so a zero exit status also vouches for the CRC and
      // length we wrote.
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      ASSERT_TRUE(ReadFile(dir + "/ours.out", decoded));
      EXPECT_TRUE(decoded == data) << tool << " size " << size;
    }
  }
}
#endif

}  // namespace
