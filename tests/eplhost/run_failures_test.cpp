// The host stand-in never hides a failure: a request line that cannot be read gets an error
// answer and counts as failed, the registry's record of released addresses stays bounded while
// still catching a double free of a recent block, the audit counts only the blocks the library
// holds (not the stand-in's own, not those the host took over),
// and the run format's comments and placeholders.
#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "allocation_registry.h"
#include "json_runner.h"
#include "support/host_session.h"

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#endif

namespace {

using eplhost::AllocationRegistry;
using nlohmann::json;

TEST(RunFailures, TheRecordOfReleasesStaysBoundedAndCatchesRecentDoubleFrees) {
  AllocationRegistry registry;
  // Every block live at once, so that each release is of an address of its own (as Wine's heap
  // hands out fresh addresses call after call).
  std::vector<void*> blocks;
  for (int i = 0; i < 200000; ++i) blocks.push_back(registry.Allocate(1, true));
  for (void* block : blocks) registry.Free(block);
  EXPECT_LE(registry.RememberedReleases(), AllocationRegistry::kRememberedReleases);
  EXPECT_EQ(registry.Report().frees, 200000);

  registry.Free(blocks.back());  // released a moment ago: a double free
  registry.Free(blocks[200000 - AllocationRegistry::kRememberedReleases + 1]);
  EXPECT_EQ(registry.Report().doubleFrees, 2);
  registry.Free(blocks.front());  // long forgotten: still a bad free, of an unknown address
  EXPECT_EQ(registry.Report().unknownFrees, 1);

  // An address taken again and released again is a double free once more, whatever the stale
  // entries of its earlier release say.
  void* again = registry.Allocate(1, true);
  registry.Free(again);
  registry.Free(again);
  EXPECT_EQ(registry.Report().doubleFrees, 3);
}

TEST(RunFailures, TheAuditCountsTheLibrarysBlocksOnly) {
  AllocationRegistry registry;
  registry.MakeCurrent();
  void* own = registry.Allocate(8);  // an argument the host builds
  const auto library = AllocationRegistry::Callback(prisk::NRS_MALLOC, 8, 0);
  ASSERT_NE(library, 0);
  eplhost::AuditReport report = registry.Report();
  EXPECT_EQ(report.liveBlocks, 1);
  EXPECT_EQ(report.allocs, 1);
  EXPECT_EQ(registry.OwnLiveBlocks(), 1);
  // The library may release the host's own block (an output variable's old text): no frees of
  // the library's blocks are counted for it, and the host's count goes down.
  AllocationRegistry::Callback(prisk::NRS_MFREE, reinterpret_cast<prisk::HostParam>(own), 0);
  EXPECT_EQ(registry.OwnLiveBlocks(), 0);
  EXPECT_EQ(registry.Report().frees, 0);
  // A block the host took over (a result, an output variable's text) is the host's too.
  registry.TakeOver(reinterpret_cast<void*>(library));
  EXPECT_EQ(registry.Report().liveBlocks, 0);
  EXPECT_EQ(registry.OwnLiveBlocks(), 1);
  registry.Free(reinterpret_cast<void*>(library));
  report = registry.Report();
  EXPECT_EQ(report.liveBlocks, 0);
  EXPECT_EQ(report.frees, 1);
  EXPECT_EQ(report.BadFrees(), 0);
  EXPECT_EQ(registry.OwnLiveBlocks(), 0);
  // A block the library keeps is its own leak until released.
  const auto kept = AllocationRegistry::Callback(prisk::NRS_MALLOC, 8, 0);
  EXPECT_EQ(registry.Report().liveBlocks, 1);
  registry.Free(reinterpret_cast<void*>(kept));
}

// Through the real library: returned objects are the host's variables, not the library's leak.
TEST(RunFailures, ReturnedObjectsAreTheHostsOnceTakenOver) {
  prisk_test::HostSession session;
  ASSERT_TRUE(session.Loaded());
  ASSERT_TRUE(session.Run({{"new", "doc"}})["ok"].get<bool>());
  session.Call("解析", {{{"text", R"({"b":{"c":1}})"}}}, "doc");
  const json taken = session.Call("取属性", {{{"text", "b"}}}, "doc");
  ASSERT_TRUE(taken["result"].contains("obj")) << taken.dump();
  const json audit = session.Audit();
  EXPECT_EQ(audit["live_blocks"], 0) << audit.dump();
  EXPECT_EQ(audit["allocs"].get<int64_t>() - audit["frees"].get<int64_t>(), 1);
  EXPECT_EQ(session.Host()->Registry().OwnLiveBlocks(), 2);  // doc's block and the result's
  session.ExpectCleanAudit();
  EXPECT_EQ(session.Host()->Registry().OwnLiveBlocks(), 0);
}

// A stream whose source runs out of memory once, part-way through the line that holds
// `marker`, as a line of hundreds of megabytes does under a memory limit.
class FailingOnceBuffer : public std::streambuf {
 public:
  FailingOnceBuffer(std::string text, std::string marker)
      : text_(std::move(text)), failAt_(text_.find(marker) + marker.size() / 2) {}

 protected:
  int_type underflow() override {
    if (at_ >= text_.size()) return traits_type::eof();
    if (at_ == failAt_ && !failed_) {
      failed_ = true;
      throw std::bad_alloc();
    }
    return traits_type::to_int_type(text_[at_]);
  }
  int_type uflow() override {
    const int_type c = underflow();
    if (c != traits_type::eof()) ++at_;
    return c;
  }

 private:
  std::string text_;
  size_t failAt_;
  size_t at_ = 0;
  bool failed_ = false;
};

std::vector<json> Lines(const std::string& text) {
  std::vector<json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

TEST(RunFailures, ALineThatCannotBeReadIsAnsweredAsFailed) {
  prisk_test::HostSession session;
  ASSERT_TRUE(session.Loaded());
  eplhost::JsonRunner runner(*session.Host());
  FailingOnceBuffer buffer(
      "{\"audit\":true}\n{\"call\":\"PriskURLEncode\",\"args\":[{\"text\":\"TOO LONG\"}]}\n"
      "{\"call\":\"PriskURLEncode\",\"args\":[{\"text\":\"a b\"}]}\n",
      "TOO LONG");
  std::istream in(&buffer);
  std::ostringstream out;
  EXPECT_EQ(runner.RunStream(in, out), 1);
  const std::vector<json> answers = Lines(out.str());
  ASSERT_EQ(answers.size(), 3u) << out.str();
  EXPECT_TRUE(answers[0]["ok"].get<bool>());
  EXPECT_FALSE(answers[1]["ok"].get<bool>());
  EXPECT_NE(answers[1]["error"].get<std::string>().find("line 2 could not be read"),
            std::string::npos);
  // The line behind it runs as usual.
  EXPECT_EQ(answers[2]["result"]["text"], "a%20b");
  session.ExpectCleanAudit();
}

TEST(RunFailures, CommentsPlaceholdersAndTheFailedCount) {
  prisk_test::HostSession session;
  ASSERT_TRUE(session.Loaded());
  eplhost::JsonRunner runner(*session.Host());
  runner.SetVariable("WORD", "a b");
  const std::string script =
      "# a comment: no answer, not counted\n"
      "{\"call\":\"PriskURLEncode\",\"args\":[{\"text\":\"{{WORD}}\"}]}\n"
      "#{\"call\":\"PriskURLEncode\"}\n"
      "{\"call\":\"PriskURLDecode\",\"args\":[{\"text_hex\":\"{{hex:1}}\"}]}\n"
      "{\"call\":\"澄砾取代码片段\",\"args\":[{\"text\":\"<a>1</a><a>2</a>\"},{\"text\":\"<a>\"},"
      "{\"text\":\"</a>\"},{\"int\":0},{\"out_int\":\"pos\"}]}\n"
      "{\"call\":\"澄砾取代码片段\",\"args\":[{\"text\":\"<a>1</a><a>2</a>\"},{\"text\":\"<a>\"},"
      "{\"text\":\"</a>\"},{\"int\":{{out:pos}}},{\"out_int\":\"pos\"}]}\n"
      "{\"call\":\"PriskURLEncode\",\"args\":[{\"text\":\"{{NOBODY}}\"}]}\n"
      "{\"call\":\"PriskURLEncode\",\"args\":[{\"text\":\"{{hex:5}}\"}]}\n";
  std::istringstream named(script);
  runner.KeepResultsOf(eplhost::JsonRunner::ResultsNamedIn(named));
  std::istringstream in(script);
  std::ostringstream out;
  EXPECT_EQ(runner.RunStream(in, out), 2);
  const std::vector<json> answers = Lines(out.str());
  ASSERT_EQ(answers.size(), 6u) << out.str();
  EXPECT_EQ(answers[0]["result"]["text"], "a%20b");
  EXPECT_EQ(answers[1]["result"]["text"], "a b");
  EXPECT_EQ(answers[2]["result"]["text"], "1");
  EXPECT_EQ(answers[3]["result"]["text"], "2");
  EXPECT_NE(answers[4]["error"].get<std::string>().find("--var NOBODY="), std::string::npos);
  // Request 5 failed: there is no result of it to fill in.
  EXPECT_FALSE(answers[5]["ok"].get<bool>());
  session.ExpectCleanAudit();
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// The real thing: a 300 MB line under a 512 MiB address-space limit (not under ASan, whose
// shadow memory needs the address space).
TEST(RunFailures, AHugeLineUnderAMemoryLimitFailsTheRun) {
  const std::string out = testing::TempDir() + "eplhost_huge_out";
  const std::string script = testing::TempDir() + "eplhost_huge.sh";
  std::ofstream(script) << "{ echo '{\"audit\":true}'; head -c 300000000 /dev/zero | tr '\\0' a;"
                           " echo; echo '{\"audit\":true}'; } | (ulimit -v 524288; "
                        << PRISK_TEST_BINARY_DIR "/bin/eplhost run) >" << out << " 2>&1\n";
  const int status = std::system(("sh " + script).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream file(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[1].find("line 2 could not be read"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("\"live_blocks\":0"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("1 line(s) failed"), std::string::npos) << lines[3];
}
#endif

}  // namespace
