// Opening an address: on Linux the default handler is started directly, with the address as its
// one argument, so nothing in the address is ever read by a shell.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/host_session.h"

namespace {

namespace fs = std::filesystem;

// Puts a stand-in xdg-open first on PATH that writes its arguments, one per line, to a file.
class FakeOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("prisk-open-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    log_ = dir_ / "args";
    std::ofstream script(dir_ / "xdg-open");
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log_.string()
           << ".tmp'\nmv '" << log_.string() << ".tmp' '" << log_.string() << "'\n";
    script.close();
    fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
    const char* path = getenv("PATH");
    oldPath_ = path != nullptr ? path : "";
    setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // The stand-in runs in a child process: wait for its file.
  std::string WaitForArgs() {
    for (int i = 0; i < 500 && !fs::exists(log_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir_, log_;
  std::string oldPath_;
};

TEST_F(FakeOpener, AddressIsPassedUnchangedAsOneArgument) {
  prisk_test::HostSession host;
  const std::string address = "http://example.com/a b?x=1&y=$(touch pwned);`id`|more";
  auto answer = host.Call("澄砾打开指定网址", {{{"text", address}}});
  EXPECT_EQ(answer["result"], nlohmann::json::object());
  EXPECT_EQ(WaitForArgs(), address + "\n");
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
  host.ExpectCleanAudit();
}

TEST_F(FakeOpener, NullAddressOpensTheEmptyText) {
  prisk_test::HostSession host;
  host.Call("PriskOpenURL", {{{"text_null", true}}});
  EXPECT_EQ(WaitForArgs(), "\n");
}

// xdg-open takes "--manual", "--help" and "--version" as options and refuses any other "-" text;
// such a text is a file of the current folder, as ShellExecute reads it.
TEST_F(FakeOpener, TextStartingWithDashIsAFileNotAnOption) {
  prisk_test::HostSession host;
  for (const char* text : {"--manual", "-x", "-"}) {
    std::filesystem::remove(log_);
    host.Call("澄砾打开指定网址", {{{"text", text}}});
    EXPECT_EQ(WaitForArgs(), std::string("./") + text + "\n") << text;
  }
  // A real address is passed on as it stands, a dash inside it included.
  std::filesystem::remove(log_);
  host.Call("澄砾打开指定网址", {{{"text", "http://example.com/-x"}}});
  EXPECT_EQ(WaitForArgs(), "http://example.com/-x\n");
  host.ExpectCleanAudit();
}

// The desktop reads addresses and file names as UTF-8; the command gets GBK.
TEST_F(FakeOpener, GbkTextReachesTheHandlerAsUtf8) {
  prisk_test::HostSession host;
  host.Call("澄砾打开指定网址", {{{"text_hex", "687474703A2F2F612E6578616D706C652FC4E3BAC3"}}});
  EXPECT_EQ(WaitForArgs(), "http://a.example/\xE4\xBD\xA0\xE5\xA5\xBD\n");
  host.ExpectCleanAudit();
}

TEST(OpenUrl, MissingHandlerReportsNothing) {
  const char* path = getenv("PATH");
  std::string oldPath = path != nullptr ? path : "";
  setenv("PATH", "/nonexistent", 1);
  prisk_test::HostSession host;
  auto answer = host.Call("澄砾打开指定网址", {{{"text", "http://example.com/"}}});
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_TRUE(answer["ok"].get<bool>());
  host.ExpectCleanAudit();
}

}  // namespace
#endif
