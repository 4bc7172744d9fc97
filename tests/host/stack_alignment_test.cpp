// Commands entered with the stack at any 4-byte offset from a 16-byte boundary. EPL's own code
// and Visual C++ keep the stack only 4-byte aligned, while GCC's i686 code assumes 16 bytes at
// every call; the vector paths (URL, Base64, keyword search, libdeflate's inflate and CRC-32)
// keep 16-byte data on the stack and must realign it themselves, or the host crashes in them.
// 32-bit builds only: x86-64 callers always keep 16 bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_session.h"

#if defined(__i386__)

namespace {

using nlohmann::json;

// Calls fn(context) with the stack `shift` bytes below a 16-byte boundary at the call. The code
// between here and the library (the test harness, the host stand-in) uses no vector
// instructions on this target, so the shift reaches the library's entry as it is.
extern "C" void CallWithStackShift(void (*fn)(void*), void* context, int shift);
__asm__(
    ".globl _CallWithStackShift\n_CallWithStackShift:\n"
    "\tpush %ebp\n\tmov %esp, %ebp\n\tand $-16, %esp\n\tsub 16(%ebp), %esp\n"
    "\tsub $12, %esp\n\tpush 12(%ebp)\n\tcall *8(%ebp)\n\tmov %ebp, %esp\n\tpop %ebp\n\tret\n");

struct Request {
  prisk_test::HostSession* host;
  const char* command;
  json args;
  json answer;
};

void RunRequest(void* context) {
  auto* request = static_cast<Request*>(context);
  request->answer = request->host->Call(request->command, request->args);
}

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(StackAlignment, VectorPathsGiveTheSameAnswersAtEveryStackOffset) {
  prisk_test::HostSession host;
  ASSERT_TRUE(host.Loaded());
  // Inputs long enough for every wide loop: runs of escapes, Chinese text, long Base64 and a
  // keyword found far into a text.
  const std::string escapes = Repeat("%41%42%43%E4%B8%AD%44%45%46%47", 40);
  const std::string chinese = Repeat("\xD6\xD0\xCE\xC4 text-", 200);
  const std::string base64 = Repeat("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo0", 60);
  const std::string haystack = Repeat("abcdefghijklmnop", 300) + "<b>found</b>";
  const json member = host.Call("澄砾GZIP压缩", json::array({{{"bin_hex",
                                                                prisk_test::ToHex(Repeat(
                                                                    haystack + chinese, 20))}}}));
  const std::vector<std::pair<const char*, json>> requests = {
      {"澄砾URL解码", json::array({{{"text", escapes}}})},
      {"澄砾URL编码", json::array({{{"text_hex", prisk_test::ToHex(chinese)}}})},
      {"澄砾BASE64解码", json::array({{{"text", base64}}})},
      {"澄砾BASE64编码", json::array({{{"bin_hex", prisk_test::ToHex(haystack)}}})},
      {"澄砾GZIP解压", json::array({{{"bin_hex", member["result"].value("bytes_hex", "")}}})},
      {"澄砾取代码片段",
       json::array({{{"text", haystack}}, {{"text", "<B>"}}, {{"text", "</B>"}}, {{"int", 1}},
                    {{"out_int", "position"}, {"init", 0}}, {{"bool", false}},
                    {{"bool", false}}, {{"bool", false}}})},
  };
  for (const auto& [command, args] : requests) {
    Request aligned{&host, command, args, {}};
    RunRequest(&aligned);
    ASSERT_TRUE(aligned.answer["ok"].get<bool>()) << command;
    for (int shift = 0; shift < 16; shift += 4) {
      Request shifted{&host, command, args, {}};
      CallWithStackShift(&RunRequest, &shifted, shift);
      EXPECT_EQ(shifted.answer["result"], aligned.answer["result"]) << command << " shift " << shift;
    }
  }
  host.ExpectCleanAudit();
}

}  // namespace

#endif
