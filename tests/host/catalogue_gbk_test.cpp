// The descriptor's texts byte for byte. This file is compiled to GBK like the library, so its
// literals are the host's bytes; a few hex checks pin the conversion itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/abi.h"
#include "host/descriptor.h"
#include "support/test_hex.h"

namespace {

using prisk::CmdInfo;

const prisk::LibInfo& Lib() { return prisk::LibraryDescriptor(); }
const CmdInfo& Cmd(int index) { return Lib().commands[index]; }

using prisk_test::ToHex;

TEST(CatalogueTexts, ConversionToGbkIsTheHostsCodePage) {
  // 澄砾 is B3CE C0F9 in code page 936; a wrong execution charset would give UTF-8 bytes here.
  EXPECT_EQ(ToHex(Lib().name), "B3CEC0F948545450B2D9D7F7D6A7B3D6BFE2");
  EXPECT_EQ(ToHex(Cmd(18).name), "B9B9D4EC");  // 构造
  EXPECT_STREQ(Lib().name, "澄砾HTTP操作支持库");
  EXPECT_STREQ(Lib().description, "提供HTTP读文件、编码转换、JSON解析等操作支持");
}

TEST(CatalogueTexts, CategoryListEndsWithAnEmptyText) {
  std::vector<std::string> texts;
  const char* p = Lib().categories;
  while (*p != '\0') {
    texts.emplace_back(p);
    p += texts.back().size() + 1;
    ASSERT_LE(texts.size(), 4u) << "the list is not closed after four texts";
  }
  const std::vector<std::string> expected = {"0000HTTP操作", "0000FTP操作", "0015编码转换",
                                             "0000其他操作"};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(ToHex(texts[2]), "30303135B1E0C2EBD7AABBBB");
}

TEST(CatalogueTexts, ProductWordBeginsEveryNameButTheMethods) {
  for (int i = 0; i < 60; ++i) {
    const bool method = i >= 18 && i <= 49;
    EXPECT_EQ(ToHex(Cmd(i).name).rfind("B3CEC0F9", 0) == 0, !method) << "command " << i;
  }
  EXPECT_STREQ(Cmd(0).name, "澄砾HTTP读文件");
  EXPECT_STREQ(Cmd(46).name, "取小数属性");
  EXPECT_STREQ(Cmd(55).name, "澄砾取代码片段Ex");
  EXPECT_STREQ(Cmd(59).name, "澄砾HTTP取时间戳");
}

TEST(CatalogueTexts, CommandExplanations) {
  const struct {
    int command;
    const char* text;
  } cases[] = {
      {1,
       "获取互联网上指定HTTP地址处的网页或数据文件，返回文本内容,会自动将UTF-8编码的网页代码转换"
       "成ANSI,自动解压GZIP"},
      {6, ""},
      {9, "将文本进行USC2编码,编码后的格式为:“\\u6F84\\u783E”或“%u6F84%u783E”"},
      {12, ""},
      {26, "返回JSON的类型,参考 #澄砾JSON类型 相关常量"},
      {51, "将文本或字节集进行BASE64编码,编码后的格式为:“s87A+c34wuc=”"},
      {57, "解码“&quot;&nbsp;&#34;&#169;”这样的HTML转义字符，返回解码后的文本"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(Cmd(c.command).explanation, nullptr);
    EXPECT_STREQ(Cmd(c.command).explanation, c.text) << "command " << c.command;
  }
}

TEST(CatalogueTexts, ArgumentExplanations) {
  const struct {
    int command;
    int argument;
    const char* text;
  } cases[] = {
      {0, 0,
       "完整的网页地址,比如http://www.example.com/；如果是路由器等需要帐号密码的服务器:"
       "http://admin:password@192.168.1.1/"},
      {0, 1, "“GET”或 “POST”、“HEAD”,为空默认“GET”"},
      {0, 3,
       "自定义协议头,设置一些自定义的HTTP头,比如“Referer: http://www.example.com/”、“cookie: Test "
       "Cookie”;设置了Cookie并且不希望系统自动添加Cookie,可以在“附加标记”里设置“#HTTP标记.禁止"
       "自动设置COOKIE”"},
      {0, 6,
       "可以使用 #HTTP标记.禁止缓存、#HTTP标记.禁止自动设置COOKIE .. 等常量,多个常量请使用位或,默认"
       "为0"},
      {7, 0, "NULL"},
      {8, 0, ""},
      {9, 1, "请传递“\\”或“%”对应“\\u6F84\\u783E”或“%u6F84%u783E”,默认为“\\”"},
      {14, 0, "NULL"},
      {17, 0, "NULL"},
      {21, 0, "文本必须符合JSON格式,比如 {\"age\":26,\"name\":\"张三\"}"},
      {21, 1, "是否对JSON文本中的USC2编码进行转换，如\"\\u6F84\\u783E\",留空默认为假。"},
      {32, 0, "可以是澄砾JSON或文本型、字节型、小数型、浮点型、短整数型、整数型、长整数型、逻辑型"},
      {40, 0, "索引值从 0 开始,不能小于0、不能大于等于数组成员数"},
      {49, 0, "比如: 一级节点/二级节点 "},
      {50, 6,
       "默认为假，如果为真，“开始关键字”、“结束关键字”转义易的部分字符常量和转义符：#引号；#换行"
       "符；\\r；\\n；\\t"},
      {53, 1, "0：#专用链.原始地址；1：#专用链.迅雷；2：#专用链.快车；3：#专用链.旋风；"},
      {54, 0, "完整网页地址,比如：http://www.example.com/"},
      {58, 0, "HTTP服务器地址,比如http://www.example.com/，留空取本机时间。"},
      {59, 3, "是否返回毫秒级别的时间戳，默认为假。"},
  };
  for (const auto& c : cases) {
    ASSERT_LT(c.argument, Cmd(c.command).argCount);
    EXPECT_STREQ(Cmd(c.command).args[c.argument].explanation, c.text)
        << "command " << c.command << " argument " << c.argument;
  }
  // The trailing space is part of the path example.
  EXPECT_EQ(ToHex(Cmd(49).args[0].explanation), "B1C8C8E73A20D2BBBCB6BDDAB5E32FB6FEBCB6BDDAB5E320");
}

TEST(CatalogueTexts, ExtendedExtractorRepeatsTheTailOfThePlainOne) {
  ASSERT_EQ(Cmd(50).argCount, 8);
  ASSERT_EQ(Cmd(55).argCount, 9);
  EXPECT_STREQ(Cmd(55).args[2].name, "开始关键字2");
  for (int k = 2; k < 8; ++k) {
    const prisk::ArgInfo& plain = Cmd(50).args[k];
    const prisk::ArgInfo& extended = Cmd(55).args[k + 1];
    EXPECT_STREQ(plain.name, extended.name);
    EXPECT_STREQ(plain.explanation, extended.explanation);
    EXPECT_EQ(plain.type, extended.type);
    EXPECT_EQ(plain.state, extended.state);
  }
  EXPECT_STREQ(Cmd(50).args[4].name, "结束字符位置");
}

TEST(CatalogueTexts, DataTypeNames) {
  const prisk::LibDataTypeInfo* types = Lib().dataTypes;
  const struct {
    const char* name;
    const char* englishName;
    const char* explanation;
  } expected[] = {
      {"澄砾JSON", "PriskJson", "JSON对象支持"},
      {"澄砾JSON类型", "", ""},
      {"URL编码", "URLCode", ""},
      {"HTTP状态", "HTTP_STATUS", ""},
      {"HTTP标记", "INTERNET_FLAG", "互联网传输时的一些标记常量"},
      {"专用链", "DownloadURL", ""},
  };
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(testing::Message() << "data type " << i + 4);
    EXPECT_STREQ(types[i + 3].name, expected[i].name);
    EXPECT_STREQ(types[i + 3].englishName, expected[i].englishName);
    EXPECT_STREQ(types[i + 3].explanation, expected[i].explanation);
  }
}

}  // namespace
