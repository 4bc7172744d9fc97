// The five enumerations of constants: member records, values and the texts the host's editor
// shows. Compiled to GBK like the library, so literals compare as the host's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/abi.h"
#include "host/descriptor.h"

namespace {

using prisk::LibDataTypeElement;
using prisk::LibDataTypeInfo;

// Data type codes are 1-based positions in the descriptor's data type array.
const LibDataTypeInfo& Type(int code) { return prisk::LibraryDescriptor().dataTypes[code - 1]; }
// The codes are consecutive, and the tests loop over them and index by the distance from
// kJsonType: kHttpStatus reads counts[7 - 5], the third entry.
constexpr int kJsonType = 5, kUrlCode = 6, kHttpStatus = 7, kInternetFlag = 8, kDownloadUrl = 9;

// Keeps the table order, so comparing the result with a list checks sequence and duplicates as
// well as the set of values.
std::vector<int32_t> Values(int code) {
  std::vector<int32_t> values;
  for (int i = 0; i < Type(code).memberCount; ++i) values.push_back(Type(code).members[i].value);
  return values;
}

// Compares names byte for byte and returns the first match, so with a repeated name the later
// member is not reached. The pointer leads into the library's own table and is not to be freed;
// null means no such member.
const LibDataTypeElement* Find(int code, const char* name) {
  for (int i = 0; i < Type(code).memberCount; ++i) {
    if (std::strcmp(Type(code).members[i].name, name) == 0) return &Type(code).members[i];
  }
  return nullptr;
}

// Gives a placeholder instead of null for a missing member, so the comparison fails with a
// readable text and the string_view built from a result below is not made from a failed lookup's
// null.
const char* ExplanationOf(int code, const char* name) {
  const LibDataTypeElement* member = Find(code, name);
  return member == nullptr ? "(no such member)" : member->explanation;
}

// The standard Base64 alphabet, to check that the example links really wrap their address.
std::string DecodeBase64(std::string_view text) {
  static const std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    // Padding ends the data; the fewer than 8 bits still held are filler and are dropped.
    if (c == '=') break;
    // A character's index in the alphabet is its 6-bit value, and count is the number of bits not
    // yet written out. For "QU", Q is 16 and U is 20, so bits is 16 * 64 + 20 = 1044 and count is
    // 12; a byte is due, count drops to 4, and 1044 >> 4 is 65, 'A'. Bits already written stay
    // above the new ones, hence the mask with 0xFF.
    bits = (bits << 6) | static_cast<uint32_t>(kAlphabet.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

TEST(ConstantTypes, EnumerationRecords) {
  const int counts[] = {8, 2, 39, 28, 4};
  for (int code = kJsonType; code <= kDownloadUrl; ++code) {
    SCOPED_TRACE(testing::Message() << "data type " << code);
    const LibDataTypeInfo& type = Type(code);
    EXPECT_EQ(type.state, prisk::LDT_ENUM);
    EXPECT_EQ(type.methodCount, 0);
    EXPECT_EQ(type.methodIndexes, nullptr);
    ASSERT_EQ(type.memberCount, counts[code - kJsonType]);
    for (int i = 0; i < type.memberCount; ++i) {
      const LibDataTypeElement& member = type.members[i];
      EXPECT_EQ(member.type, prisk::SDT_INT) << "member " << i;
      EXPECT_EQ(member.arraySpec, nullptr) << "member " << i;
      EXPECT_EQ(member.state, 0x1u) << "member " << i;
      // Fatal, since strlen below would read through a null name. Only the name must be non-empty:
      // an explanation may be the empty text, as that of ANSI is.
      ASSERT_NE(member.name, nullptr);
      ASSERT_NE(member.englishName, nullptr);
      ASSERT_NE(member.explanation, nullptr);
      EXPECT_GT(std::strlen(member.name), 0u) << "member " << i;
    }
  }
}

TEST(ConstantTypes, SmallEnumerationsRunWithoutGaps) {
  EXPECT_EQ(Values(kJsonType), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Values(kUrlCode), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Values(kDownloadUrl), (std::vector<int32_t>{0, 1, 2, 3}));
  // Values start at 0 and have no gaps, so members[7] is also the member whose value is 7.
  EXPECT_STREQ(Type(kJsonType).members[7].name, "对象");
  EXPECT_STREQ(Type(kJsonType).members[7].englishName, "objectValue");
  EXPECT_STREQ(Type(kUrlCode).members[1].name, "UTF8");
  EXPECT_STREQ(Type(kDownloadUrl).members[3].englishName, "qqdl");
}

TEST(ConstantTypes, HttpStatusSetIsExactlyTheListedCodes) {
  const std::vector<int32_t> expected = {100, 101, 200, 201, 202, 203, 204, 205, 206, 300,
                                         301, 302, 303, 304, 305, 307, 400, 401, 402, 403,
                                         404, 405, 406, 407, 408, 409, 410, 411, 412, 413,
                                         414, 415, 449, 500, 501, 502, 503, 504, 505};
  EXPECT_EQ(Values(kHttpStatus), expected);
  const LibDataTypeElement* redirect = Find(kHttpStatus, "临时重定向");
  ASSERT_NE(redirect, nullptr);
  EXPECT_EQ(redirect->value, 307);
  EXPECT_STREQ(redirect->englishName, "HTTP_STATUS_REDIRECT_KEEP_VERB");
  // Position 32 is 449: two codes in the 100s, seven in the 200s, seven in the 300s and sixteen
  // from 400 to 415 fill positions 0 to 31.
  EXPECT_STREQ(Type(kHttpStatus).members[32].englishName, "HTTP_STATUS_RETRY_WITH");
}

TEST(ConstantTypes, InternetFlagsDescendThenTransferModes) {
  const std::vector<int32_t> values = Values(kInternetFlag);
  ASSERT_EQ(values.size(), 28u);
  EXPECT_EQ(values[0], INT32_MIN);
  EXPECT_EQ(static_cast<uint32_t>(values[0]), 0x80000000u);
  for (size_t i = 1; i < 26; ++i) {
    // Compared as unsigned because INT32_MIN, as a signed number, would be below the flag that
    // follows it.
    EXPECT_LT(static_cast<uint32_t>(values[i]), static_cast<uint32_t>(values[i - 1])) << i;
  }
  EXPECT_EQ(values[25], 0x10);
  EXPECT_EQ(values[26], 1);
  EXPECT_EQ(values[27], 2);
  for (int32_t value : values) {
    const uint32_t bits = static_cast<uint32_t>(value);
    // Subtracting 1 and masking clears the lowest set bit, so a single flag leaves 0: 0x80000 &
    // 0x7FFFF is 0, while 0x18 & 0x17 is 0x10.
    EXPECT_EQ(bits & (bits - 1), 0u) << "not a single flag bit: " << bits;
    // Bits 31 down to 4 are 28 positions; without 0x20000 and 0x20, 26 remain. As the first 26
    // values are strictly descending single bits ending at 0x10, these checks together fix the
    // whole list.
    EXPECT_TRUE(bits != 0x20000 && bits != 0x20 && bits != 0x8 && bits != 0x4) << bits;
  }
  // The HTTP commands' argument explanations send users to this member by name.
  const LibDataTypeElement* noCookies = Find(kInternetFlag, "禁止自动设置COOKIE");
  ASSERT_NE(noCookies, nullptr);
  EXPECT_EQ(noCookies->value, 0x80000);
  EXPECT_STREQ(noCookies->englishName, "INTERNET_FLAG_NO_COOKIES");
}

TEST(ConstantTypes, ExplanationsKeepTheirIrregularSpacing) {
  const struct {
    int code;
    const char* member;
    const char* text;
  } cases[] = {
      {kJsonType, "空类型", "'null' value"},
      {kJsonType, "数组", " array value (ordered list)"},
      {kJsonType, "对象", " object value (collection of name/value pairs)"},
      {kUrlCode, "ANSI", ""},
      {kHttpStatus, "成功",
       "（成功）  服务器已成功处理了请求。 通常，这表示服务器提供了请求的网页。"},
      {kHttpStatus, "无内容", "（无内容）  服务器成功处理了请求，但没有返回任何内容。"},
      {kHttpStatus, "重置内容", "（重置内容） 服务器成功处理了请求，但没有返回任何内容。"},
      {kHttpStatus, "协议不完整", "没有完全实现HTTP协议"},
      {kHttpStatus, "网址过长",
       "（请求的 URL 过长） 请求的 URL（通常为网址）过长，服务器无法处理。"},
      {kHttpStatus, "版本错误", "（HTTP 版本不受支持） 服务器不支持请求中所用的 HTTP 协议版本。"},
      {kInternetFlag, "RAW_DATA", "FTP/gopher find: receive the item as raw (structured) data"},
      {kInternetFlag, "安全连接",
       "使用安全传输语义。这次传输使用安全套字节层/专用通信技术（的SSL / PCT ），这只有在HTTP请求时"
       "有意义。"},
      {kInternetFlag, "使用二进制数据", "应用于FTP连接"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(ExplanationOf(c.code, c.member), c.text) << c.member;
  }
  // （成功） then two spaces: A3A8 B3C9 B9A6 A3A9 20 20.
  std::string_view ok = ExplanationOf(kHttpStatus, "成功");
  // Four two-byte characters fill offsets 0 to 7, so offset 8 starts the two spaces, and B7 is the
  // lead byte of the next character. It is written as an escape because half a character cannot be
  // typed as text.
  EXPECT_EQ(ok.substr(8, 3), std::string_view("  \xB7", 3));
}

TEST(ConstantTypes, DownloadLinkExamplesWrapOneAddress) {
  const std::string kPrefixes[] = {"原始地址,比如：", "迅雷地址,比如：", "快车地址,比如：",
                                   "QQ旋风地址,比如："};
  std::string links[4];
  for (int i = 0; i < 4; ++i) {
    const std::string text = Type(kDownloadUrl).members[i].explanation;
    // With position 0, rfind can match only at the start, so this is a prefix test.
    ASSERT_EQ(text.rfind(kPrefixes[i], 0), 0u) << text;
    links[i] = text.substr(kPrefixes[i].size());
  }
  const std::string address = links[0];
  EXPECT_EQ(address, "http://www.example.com/file.zip");

  const std::string thunder = "thunder://", flashget = "Flashget://", qqdl = "qqdl://";
  ASSERT_EQ(links[1].rfind(thunder, 0), 0u);
  EXPECT_EQ(DecodeBase64(links[1].substr(thunder.size())), "AA" + address + "ZZ");
  ASSERT_EQ(links[2].rfind(flashget, 0), 0u);
  // Ensures that the subtractions of 5, the length of "&1926", cannot wrap below zero.
  ASSERT_GE(links[2].size(), flashget.size() + 5);
  EXPECT_EQ(links[2].substr(links[2].size() - 5), "&1926");
  // The suffix stands outside the Base64 text and is cut off before decoding; the markers around
  // the address are inside it.
  EXPECT_EQ(DecodeBase64(links[2].substr(flashget.size(), links[2].size() - flashget.size() - 5)),
            "[FLASHGET]" + address + "[FLASHGET]");
  ASSERT_EQ(links[3].rfind(qqdl, 0), 0u);
  EXPECT_EQ(DecodeBase64(links[3].substr(qqdl.size())), address);
}

}  // namespace
