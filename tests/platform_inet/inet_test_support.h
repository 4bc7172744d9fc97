// Helpers of the client-service tests: a crafted-response server on a free port of 127.0.0.1
// (started and stopped by pid) and one request driven through the platform's client.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/inet.h"

namespace prisk::inet::testing {

class TestServer {
 public:
  TestServer();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  uint16_t port() const { return port_; }
  bool running() const { return port_ != 0; }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

// A suite that talks to one server of its own, started before its first test and stopped by pid
// after its last.
class ServerTest : public ::testing::Test {
 protected:
  // Also clears the proxy variables of this process, so that requests go where the test says.
  static void SetUpTestSuite();
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(server_->running()) << "python3 test server did not start"; }
  static uint16_t port() { return server_->port(); }

 private:
  static TestServer* server_;
};

// A port on 127.0.0.1 that nothing listens on (bound, then released).
uint16_t UnusedPort();

// Session, connection and request of one exchange, closed request first when it goes away.
class Exchange {
 public:
  explicit Exchange(uint16_t port, const char* verb = "GET", const char* object = "/echo",
                    uint32_t flags = 0, const char* user = nullptr, const char* password = nullptr,
                    const char* proxy = nullptr);
  ~Exchange();
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  bool Send(const std::string& headers = "", const std::string* body = nullptr);
  // The value at that level through the size protocol, or nothing when the query fails.
  std::optional<std::string> Query(uint32_t level, uint32_t* index = nullptr);
  int Status();
  // Every body byte, read in pieces of `piece` bytes.
  std::string ReadAll(uint32_t piece = 65536);
  Handle request() const { return request_; }
  // Closes the request now (the destructor then closes the rest).
  void CloseRequest();

 private:
  Client& client_;
  Handle session_ = nullptr;
  Handle connection_ = nullptr;
  Handle request_ = nullptr;
};

}  // namespace prisk::inet::testing

#endif  // _WIN32
