// 澄砾GZIP压缩 and 澄砾GZIP解压 through the host: null and empty byte sets, the member written,
// round trips, and the reader's rules as the commands show them.
#include <gtest/gtest.h>

#include <string>

#include "gzip_test_util.h"
#include "support/host_session.h"

namespace {

using nlohmann::json;
using prisk_test::FromHex;
using prisk_test::HostSession;
using prisk_test::ToHex;
using namespace gzip_test;

json Bytes(const std::string& bytes) { return {{"bin_hex", ToHex(bytes)}}; }

// The command's byte set, or nullopt for the null byte set.
std::optional<std::string> RunCodec(HostSession& host, const char* command, const json& arg) {
  json answer = host.Call(command, json::array({arg}));
  const json& result = answer["result"];
  if (result.contains("bytes") && result["bytes"].is_null()) return std::nullopt;
  EXPECT_TRUE(result.contains("bytes_hex")) << answer.dump();
  return FromHex(result.value("bytes_hex", ""));
}

TEST(GzipCommands, NullOrEmptyByteSetsGiveNull) {
  HostSession host;
  for (const char* command :
       {"澄砾GZIP压缩", "澄砾GZIP解压", "PriskGZipCompress", "PriskGZipDecompress"}) {
    for (const json& arg :
         {json{{"bin_null", true}}, json{{"bin_hex", ""}}, json{{"omit", true}}}) {
      EXPECT_EQ(RunCodec(host, command, arg), std::nullopt) << command << " " << arg.dump();
    }
  }
  host.ExpectCleanAudit();
}

TEST(GzipCommands, CompressOneByte) {
  HostSession host;
  std::optional<std::string> member = RunCodec(host, "澄砾GZIP压缩", Bytes("\x7F"));
  ASSERT_TRUE(member.has_value());
  EXPECT_EQ(member->size(), 21u);
  EXPECT_EQ(ToHex(member->substr(0, 10)), "1F8B080000000000000B");
  EXPECT_EQ(member->substr(13), LittleEndian32(Crc32("\x7F")) + std::string("\x01\0\0\0", 4));
  host.ExpectCleanAudit();
}

TEST(GzipCommands, RoundTripThroughBothCommands) {
  HostSession host;
  for (size_t size : {size_t{1}, size_t{4096}, size_t{150000}}) {
    for (Kind kind : {Kind::kText, Kind::kRandom}) {
      const std::string data = Payload(size, kind, 11);
      std::optional<std::string> member = RunCodec(host, "澄砾GZIP压缩", Bytes(data));
      ASSERT_TRUE(member.has_value()) << size;
      EXPECT_TRUE(*member == Compress(data)) << "the codec's member, size " << size;
      std::optional<std::string> back = RunCodec(host, "澄砾GZIP解压", Bytes(*member));
      ASSERT_TRUE(back.has_value()) << size;
      EXPECT_TRUE(*back == data) << size;
    }
  }
  host.ExpectCleanAudit();
}

TEST(GzipCommands, DecompressFollowsTheLenientReader) {
  const std::string payload = Payload(3000, Kind::kText, 2);
  const std::string member = Compress(payload);
  const std::string reserved =
      Member(payload, Header([](MemberHeader& h) { h.extraFlags = 0x20; }));
  const struct {
    const char* what;
    std::string input;
    std::optional<std::string> expected;
  } cases[] = {
      {"not gzip: copied", "plain text, 澄砾", "plain text, 澄砾"},
      {"a lone 1F", "\x1F", std::nullopt},
      {"reserved flag bit", reserved, std::nullopt},
      {"two members", member + member, payload + payload},
      {"bytes after a member", member + "abc", payload + "abc"},
      {"header cut short", member.substr(0, 9), std::nullopt},
  };
  HostSession host;
  for (const auto& c : cases) {
    EXPECT_EQ(RunCodec(host, "澄砾GZIP解压", Bytes(c.input)), c.expected) << c.what;
  }

  std::optional<std::string> cut =
      RunCodec(host, "澄砾GZIP解压", Bytes(member.substr(0, member.size() / 2)));
  ASSERT_TRUE(cut.has_value()) << "a member cut in half gives its first part";
  EXPECT_GT(cut->size(), 0u);
  EXPECT_LT(cut->size(), payload.size());
  EXPECT_TRUE(payload.compare(0, cut->size(), *cut) == 0);
  host.ExpectCleanAudit();
}

// The command inflates into a host byte set of the length the member states, when that length
// is believable; every other length must give the same bytes as the reader itself, with the
// host block given back. Around the stated length: the data fills the block exactly, needs its
// spare byte, or needs more; a wrong CRC with a right length keeps the data.
TEST(GzipCommands, DecompressWhateverLengthTheMemberStates) {
  const std::string payload = Payload(300000, Kind::kText, 9);  // more than one inflate step
  const std::string member = Compress(payload);
  auto stating = [&](uint32_t length) {
    std::string m = member;
    m.replace(m.size() - 4, 4, LittleEndian32(length));
    return m;
  };
  const auto n = static_cast<uint32_t>(payload.size());
  const struct {
    const char* what;
    std::string input;
    std::string expected;
  } cases[] = {
      {"right length", member, payload},
      {"one byte short: the spare byte fills", stating(n - 1), payload},
      {"two bytes short: grows", stating(n - 2), payload},
      {"far too short", stating(1), payload},
      {"one byte long", stating(n + 1), payload},
      {"far too long", stating(n * 100), payload},
      {"unbelievable", stating(0xFFFFFFF0u), payload},
      {"empty member", Compress(""), ""},
      {"wrong CRC", Member(payload, {}, Crc32(payload) ^ 1), payload},
      {"member cut short", member.substr(0, member.size() - 9), ""},
      {"a member after it", member + Compress("tail"), payload + "tail"},
      {"bytes after it", member + "tail", payload + "tail"},
      {"stated by the member before", Compress(payload.substr(0, 5)) + member,
       payload.substr(0, 5) + payload},
  };
  HostSession host;
  for (const auto& c : cases) {
    std::optional<std::string> out = RunCodec(host, "澄砾GZIP解压", Bytes(c.input));
    const std::string expected = c.expected.empty() ? Decompress(c.input) : c.expected;
    if (expected.empty()) {
      EXPECT_EQ(out, std::nullopt) << c.what;
    } else {
      ASSERT_TRUE(out.has_value()) << c.what;
      EXPECT_TRUE(*out == expected) << c.what << ": " << out->size() << " bytes";
    }
  }
  host.ExpectCleanAudit();
}

}  // namespace
