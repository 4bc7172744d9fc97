// What an EPL programmer types at `eplhost call` and `describe`: 真 and 假, 0x integers,
// constants by name, a method on a document given with --json, UTF-8 results shown as what
// they are, one command described by either name in any case, and the closest names for a
// name that is none. In-process, so the same cases run on both builds.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli_call.h"
#include "describe.h"
#include "run_error.h"
#include "support/host_session.h"

namespace {

using nlohmann::json;

struct Printed {
  int exitCode;
  std::string out;
  std::string error;  // a RunError's text (bad input)
};

Printed Call(eplhost::Host& host, const std::string& command, std::vector<std::string> args,
             const std::string& document = "", bool withDocument = false) {
  eplhost::CliCallOptions options;
  options.json = document;
  options.hasJson = withDocument;
  std::ostringstream out, err;
  try {
    const int code = eplhost::RunCliCall(host, command, args, options, out, err);
    return {code, out.str(), err.str()};
  } catch (const eplhost::RunError& e) {
    return {2, out.str(), e.what()};
  }
}

TEST(CliTyping, BooleansHexIntegersAndConstantNames) {
  prisk_test::HostSession session;
  ASSERT_TRUE(session.Loaded());
  eplhost::Host& host = *session.Host();
  struct Case {
    const char* command;
    std::vector<std::string> args;
    const char* printed;
  } cases[] = {
      {"澄砾格式化文件大小", {"0x480"}, "1.13 KB\n"},
      {"澄砾格式化文件大小", {"0X10"}, "16 B\n"},
      {"澄砾格式化文件大小", {"-0x10"}, "-16 B\n"},
      {"澄砾URL编码", {"澄砾", "#URL编码.UTF8"}, "%E6%BE%84%E7%A0%BE\n"},
      {"澄砾URL编码", {"a b", "#URL编码.ANSI", "真"}, "%61%20%62\n"},
      {"澄砾URL编码", {"a b", "0", "假"}, "a%20b\n"},
      {"PriskMidCode", {"aXbXc", "x", "x", "0", "-", "假"}, "b\n"},
      {"PriskMidCode", {"aXbXc", "x", "x", "0", "-", "真"}, "(null)\n"},
  };
  for (const Case& c : cases) {
    const Printed p = Call(host, c.command, c.args);
    EXPECT_EQ(p.exitCode, 0) << c.command << " " << p.error;
    EXPECT_EQ(p.out, c.printed) << c.command << " " << c.args[0];
  }
  // The constant's value, whatever the type is called.
  const prisk::LibInfo& info = host.Descriptor();
  for (int t = 0; t < info.dataTypeCount; ++t) {
    const prisk::LibDataTypeInfo& type = info.dataTypes[t];
    for (int m = 0; m < type.memberCount; ++m) {
      const std::string name = "#" + eplhost::DescriptorText(type.name) + "." +
                               eplhost::DescriptorText(type.members[m].name);
      prisk::ArgInfo declared{};
      declared.type = prisk::SDT_INT;
      EXPECT_EQ(eplhost::CliArgumentForm(declared, name, &host)["int"], type.members[m].value)
          << name;
    }
  }
  const struct {
    std::vector<std::string> args;
    const char* message;
  } bad[] = {
      {{"a", "#URL编码.GBK"}, "has no constant GBK (it has ANSI, UTF8)"},
      {{"a", "#编码.UTF8"}, "no constant type 编码"},
      {{"a", "0x"}, "is not a 32-bit integer"},
      {{"a", "0x100000000"}, "is not a 32-bit integer"},
      {{"a", "1", "对"}, "is not 真, 假, true, false, 1 or 0"},
  };
  for (const auto& b : bad) {
    const Printed p = Call(host, "澄砾URL编码", b.args);
    EXPECT_EQ(p.exitCode, 2);
    EXPECT_NE(p.error.find(b.message), std::string::npos) << p.error;
  }
  session.ExpectCleanAudit();
}

TEST(CliTyping, AMethodOnADocumentGivenAsJson) {
  prisk_test::HostSession session;
  ASSERT_TRUE(session.Loaded());
  eplhost::Host& host = *session.Host();
  EXPECT_EQ(Call(host, "取整数属性", {"a"}, R"({"a":1})", true).out, "1\n");
  EXPECT_EQ(Call(host, "取文本属性", {"b"}, R"({"b":"澄砾"})", true).out, "澄砾\n");
  const Printed broken = Call(host, "取整数属性", {"a"}, R"({"a":1)", true);
  EXPECT_EQ(broken.exitCode, 2);
  EXPECT_NE(broken.error.find("does not parse"), std::string::npos) << broken.error;
  EXPECT_NE(Call(host, "澄砾URL编码", {"a"}, "{}", true).error.find("not one"), std::string::npos);
  session.ExpectCleanAudit();
  EXPECT_EQ(host.Registry().OwnLiveBlocks(), 0);
}

TEST(CliTyping, Utf8ResultsArePrintedAsWhatTheyAre) {
  prisk_test::HostSession session;
  ASSERT_TRUE(session.Loaded());
  eplhost::Host& host = *session.Host();
  // E6 BE 84 ends on a lone lead byte: not GBK, and valid UTF-8.
  EXPECT_EQ(Call(host, "澄砾ANSI转UTF8", {"澄"}).out, "澄  (UTF-8 text, not GBK; hex E6BE84)\n");
  // ASCII and GBK texts are printed as before.
  EXPECT_EQ(Call(host, "澄砾ANSI转UTF8", {"abc"}).out, "abc\n");
  EXPECT_EQ(Call(host, "PriskURLDecode", {"%D6%D0%CE%C4"}).out, "中文\n");
  // Bytes that read both ways: the GBK reading, then the UTF-8 one.
  EXPECT_EQ(Call(host, "PriskURLDecode", {"%C3%A9"}).out,
            "茅  (GBK; read as UTF-8: é; hex C3A9)\n");
  session.ExpectCleanAudit();
}

TEST(CliTyping, DescribeOneCommandByEitherNameInAnyCase) {
  prisk_test::HostSession session;
  ASSERT_TRUE(session.Loaded());
  eplhost::Host& host = *session.Host();
  const std::string one = eplhost::DescribeCommand(host, "澄砾URL编码");
  EXPECT_EQ(one.rfind("  #7 澄砾URL编码 (PriskURLEncode)", 0), 0u) << one;
  EXPECT_EQ(eplhost::DescribeCommand(host, "priskurlencode"), one);
  EXPECT_EQ(eplhost::DescribeCommand(host, "PRISKURLENCODE"), one);
  EXPECT_EQ(eplhost::DescribeCommand(host, "澄砾url编码"), one);
  EXPECT_EQ(eplhost::DescribeCommand(host, "#7"), one);
  EXPECT_EQ(one.find("#8 "), std::string::npos);  // that command alone
  try {
    eplhost::DescribeCommand(host, "澄砾URL编马");
    ADD_FAILURE() << "an unknown name was described";
  } catch (const eplhost::RunError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("closest: 澄砾URL编码 (PriskURLEncode)"), std::string::npos) << message;
  }
  EXPECT_EQ(host.ClosestCommands("PriskGetHttpTxt", 1),
            std::vector<int>{*host.FindCommand("PriskGetHttpText")});
  EXPECT_NE(Call(host, "PriskURLEncod", {"a"}).error.find("closest: 澄砾URL编码"),
            std::string::npos);
}

}  // namespace
