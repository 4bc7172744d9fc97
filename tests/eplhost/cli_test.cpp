// The eplhost executable itself: a call, the JSON lines, and exit codes for bad input. Spawning
// a process from a test under Wine is awkward, so these run on the Linux build.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

// Each case runs the built eplhost through the shell and judges it by exit code, standard output
// and standard error. RunCli writes the input to a scratch file, redirects all three streams to
// files and returns what it read back as a CliResult. The scratch files have the same names on
// every run, so runs must follow one another; the result holds copies, and a later run does not
// change it.
struct CliResult {
  int exitCode;
  std::string out;
  std::string err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream s;
  s << file.rdbuf();
  return s.str();
}

// Runs eplhost with `args` (already quoted for the shell) and optional standard input.
CliResult RunCli(const std::string& args, const std::string& input = "") {
  const std::string dir = testing::TempDir();
  const std::string in = dir + "eplhost_cli_in", out = dir + "eplhost_cli_out",
                    err = dir + "eplhost_cli_err";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the shell opens it as standard input.
  std::ofstream(in, std::ios::binary) << input;
  const std::string command = std::string(PRISK_TEST_BINARY_DIR "/bin/eplhost ") + args + " <" +
                              in + " >" + out + " 2>" + err;
  int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit code. WEXITSTATUS means something only after a
  // normal exit, so other endings become -1, which no test expects.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
}

TEST(CliTest, CallPrintsTheResult) {
  // 1152 / 1024 is 1.125, shown with two decimals as 1.13.
  CliResult r = RunCli("call 澄砾格式化文件大小 1152");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "1.13 KB\n");
  EXPECT_EQ(r.err, "");
  // The quotes keep the shell from reading # as the start of a comment.
  EXPECT_EQ(RunCli("call '#17' -").out, "0 B\n");
}

TEST(CliTest, ByteSetResultsGoToHexOrAFile) {
  const std::string file = testing::TempDir() + "eplhost_cli_bytes";
  CliResult r = RunCli("call --out " + file + " PriskGZipCompress 414243");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string bytes = ReadAll(file);
  // A file of n bytes must print as 2n hex digits and a newline, hence the + 1 in the size check.
  CliResult hex = RunCli("call PriskGZipCompress 414243");
  ASSERT_EQ(hex.exitCode, 0) << hex.err;
  // The same byte set both ways; hex upper case without spaces.
  EXPECT_EQ(hex.out.size(), bytes.size() * 2 + 1);
  EXPECT_EQ(hex.out.find_first_not_of("0123456789ABCDEF\n"), std::string::npos);
}

TEST(CliTest, RunAnswersEachLine) {
  CliResult r =
      RunCli("run", "{\"call\":17,\"args\":[{\"int64\":\"1152\"}]}\nnope\n{\"audit\":true}\n");
  // The line that failed makes the exit code 1, after every line was answered.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("1 line(s) failed"), std::string::npos) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::vector<nlohmann::json> answers;
  while (std::getline(lines, line)) answers.push_back(nlohmann::json::parse(line));
  // Must hold before the answers are indexed: the bad second line still takes a place, so the
  // audit stays at index 2.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0]["result"]["text"], "1.13 KB");
  EXPECT_EQ(answers[1]["ok"], false);
  EXPECT_EQ(answers[2]["live_blocks"], 0);
  EXPECT_EQ(answers[2]["bad_frees"], 0);
}

TEST(CliTest, DescribeJsonIsOneJsonObject) {
  CliResult r = RunCli("describe --json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json d = nlohmann::json::parse(r.out);
  // Exact counts, so adding or removing a command or data type means changing these numbers.
  EXPECT_EQ(d["commands"].size(), 60u);
  EXPECT_EQ(d["datatypes"].size(), 9u);
}

TEST(CliTest, BadInputExitsWithTwoAndSaysWhy) {
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"call 没有这个命令 1", "unknown command"},
      {"call 澄砾格式化文件大小 12x", "is not a 64-bit integer"},
      {"call 澄砾格式化文件大小 1 2", "takes 1 argument(s), 2 given"},
      {"call 澄砾格式化文件大小", "needs argument 1"},
      {"call PriskGZipCompress 41G", "is not hex bytes"},
      {"call PriskGZipCompress @/nonexistent/file", "cannot read"},
      {"call --out /tmp/x 澄砾格式化文件大小 1",
       "--out needs a command whose result is a byte set"},
      {"run /nonexistent/file", "cannot read"},
      {"--lib /nonexistent/lib.so describe", "cannot load"},
      {"frobnicate", "unknown verb"},
      {"", "no verb"},
      {"--copy-convention=sideways describe", "unknown option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    CliResult r = RunCli(c.args);
    // Code 2 is for input refused outright; `run` uses 1 when it answered the lines but some
    // failed.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace

#endif  // _WIN32
