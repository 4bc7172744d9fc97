// Server process and request helpers of the client-service tests.
#ifndef _WIN32

#include "platform_inet/inet_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Runs the Python response server as a child process and wraps the client's session, connection
// and request handles for the tests. The server's standard output comes back through a pipe, and
// the first number on it is the port; a port left at 0 marks a failed start. An Exchange opens its
// three handles in the constructor, and Send must come before Status, Query and ReadAll, which all
// work on the one request handle.
extern char** environ;

namespace prisk::inet::testing {

TestServer* ServerTest::server_ = nullptr;

void ServerTest::SetUpTestSuite() {
  // Both spellings are cleared because libcurl accepts most of these names in either case. This
  // happens before the server starts, so the child does not inherit them either.
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                           "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"}) {
    unsetenv(name);
  }
  server_ = new TestServer();
}

TestServer::TestServer() {
  int out[2];
  if (pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string script = std::string(PRISK_TEST_SOURCE_DIR) + "/platform_inet/inet_test_server.py";
  char python[] = "python3";
  char* argv[] = {python, script.data(), nullptr};
  int spawned = posix_spawnp(&pid_, python, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its write end: otherwise fscanf would wait forever, instead of seeing
  // the end of the pipe, if the child exited without printing a port.
  close(out[1]);
  if (spawned != 0) {
    // The pid is unspecified after a failed spawn; -1 makes the destructor leave it alone.
    pid_ = -1;
    close(out[0]);
    return;
  }
  FILE* lines = fdopen(out[0], "r");
  unsigned port = 0;
  if (lines && fscanf(lines, "%u", &port) == 1) port_ = static_cast<uint16_t>(port);
  if (lines) fclose(lines);
}

TestServer::~TestServer() {
  // kill with 0 or -1 would signal a whole process group or every process within reach, so only a
  // real pid may pass.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Reaps the child so that no zombie is left behind.
  waitpid(pid_, &status, 0);
}

uint16_t UnusedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // sin_port is still 0, which asks the kernel to pick a free port; getsockname then reads back
  // which one it was.
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

Exchange::Exchange(uint16_t port, const char* verb, const char* object, uint32_t flags,
                   const char* user, const char* password, const char* proxy)
    : client_(PlatformClient()) {
  session_ = client_.Open(proxy ? kOpenTypeProxy : kOpenTypePreconfig, proxy);
  client_.SetOption(session_, kOptionConnectTimeout, 10000);
  client_.SetOption(session_, kOptionSendTimeout, 10000);
  client_.SetOption(session_, kOptionReceiveTimeout, 10000);
  connection_ = client_.Connect(session_, "127.0.0.1", port, user, password, kServiceHttp);
  request_ = client_.OpenRequest(connection_, verb, object, flags);
}

Exchange::~Exchange() {
  CloseRequest();
  if (connection_) client_.Close(connection_);
  if (session_) client_.Close(session_);
}

void Exchange::CloseRequest() {
  if (request_) client_.Close(request_);
  // Makes a second call do nothing, so a test may close the request early and the destructor will
  // not close it twice.
  request_ = nullptr;
}

bool Exchange::Send(const std::string& headers, const std::string* body) {
  return client_.Send(request_, headers.data(), static_cast<uint32_t>(headers.size()),
                      body ? body->data() : nullptr,
                      body ? static_cast<uint32_t>(body->size()) : 0);
}

// For the value "200" the first call reports 4 bytes, NUL included, and the second stores 3 as the
// size, with the NUL at buffer[3].
std::optional<std::string> Exchange::Query(uint32_t level, uint32_t* index) {
  uint32_t length = 0, error = 0;
  if (client_.Query(request_, level, nullptr, &length, index, &error)) return std::nullopt;
  if (error != kErrorInsufficientBuffer || length == 0) return std::nullopt;
  std::vector<char> buffer(length);
  uint32_t size = length;
  if (!client_.Query(request_, level, buffer.data(), &size, index, &error)) return std::nullopt;
  // A marker text instead of nothing, so that a broken size count does not pass for a missing
  // header.
  if (size + 1 != length || buffer[size] != '\0') return std::string("<bad size protocol>");
  return std::string(buffer.data(), size);
}

int Exchange::Status() {
  std::optional<std::string> text = Query(kQueryStatusCode);
  return text ? std::atoi(text->c_str()) : 0;
}

std::string Exchange::ReadAll(uint32_t piece) {
  std::string body;
  std::vector<char> buffer(piece);
  uint32_t read = 0;
  // A failed read ends the loop just as the end of the body does; a caller who must tell them
  // apart has to call Read itself.
  while (client_.Read(request_, buffer.data(), piece, &read) && read > 0) {
    body.append(buffer.data(), read);
  }
  return body;
}

}  // namespace prisk::inet::testing

#endif  // _WIN32
