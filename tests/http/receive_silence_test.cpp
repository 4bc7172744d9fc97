// The client service's receive time-out is WinINet's: a wait for the server ends after that long
// without a byte, however slowly the transfer as a whole goes. The session's time-outs are set
// short here through the service's own option call (the engine sets 90 s), against the crafted
// server's paced and slow answers; the gaps keep a wide margin on each side of the limit.
#include <gtest/gtest.h>

#include <string>

#include "http_test_env.h"
#include "platform/inet.h"

namespace {

using namespace http_test;
namespace inet = prisk::inet;

constexpr uint32_t kLimitMs = 3000;

// One GET of `object` from the crafted server, with all three time-outs at kLimitMs, the body
// read in pieces of `piece` bytes.
struct Outcome {
  bool sent = false;
  std::string body;
};

Outcome Fetch(const std::string& object, uint32_t piece = 1024) {
  inet::Client& client = inet::PlatformClient();
  Outcome outcome;
  inet::Handle session = client.Open(inet::kOpenTypePreconfig, nullptr);
  if (session == nullptr) return outcome;
  for (uint32_t option :
       {inet::kOptionConnectTimeout, inet::kOptionSendTimeout, inet::kOptionReceiveTimeout}) {
    client.SetOption(session, option, kLimitMs);
  }
  inet::Handle connection = client.Connect(session, "127.0.0.1", TestServers().http, nullptr,
                                           nullptr, inet::kServiceHttp);
  inet::Handle request =
      connection ? client.OpenRequest(connection, "GET", object.c_str(), 0) : nullptr;
  if (request != nullptr) {
    // Wine's WinINet takes the send and receive time-outs from the request handle only (it
    // ignores them on the session, from which Windows' handles inherit them).
    for (uint32_t option : {inet::kOptionSendTimeout, inet::kOptionReceiveTimeout}) {
      client.SetOption(request, option, kLimitMs);
    }
    outcome.sent = client.Send(request, "", 0, nullptr, 0);
    std::string buffer(piece, '\0');
    uint32_t read = 0;
    while (outcome.sent && client.Read(request, buffer.data(), piece, &read) && read > 0) {
      outcome.body.append(buffer.data(), read);
    }
    client.Close(request);
  }
  if (connection != nullptr) client.Close(connection);
  client.Close(session);
  return outcome;
}

// Five bytes over six seconds: the average (0.67 byte/s) is below one byte a second, which
// libcurl's low-speed rule cut, but no gap comes near the limit.
TEST(ReceiveSilence, SlowTransferWithShortGapsCompletes) {
  REQUIRE_SERVERS();
  Outcome outcome = Fetch("/paced?gaps=1500.1500.1500.1500");
  EXPECT_TRUE(outcome.sent);
  EXPECT_EQ(outcome.body, "ppppp");
}

// A gap of twice the limit in the middle of the body ends the reads with what came before it.
// One-byte pieces: WinINet's read waits to fill its whole buffer (or reach the end of the body),
// and a read that times out gives nothing of what it had.
TEST(ReceiveSilence, SilenceBeyondTheLimitEndsTheBody) {
  REQUIRE_SERVERS();
  Outcome outcome = Fetch("/paced?gaps=100.6000", 1);
  EXPECT_TRUE(outcome.sent);
  EXPECT_EQ(outcome.body, "pp");
}

// Silence before the response: the send fails.
TEST(ReceiveSilence, NoResponseWithinTheLimitFailsTheSend) {
  REQUIRE_SERVERS();
  Outcome outcome = Fetch("/slow?ms=6000");
  EXPECT_FALSE(outcome.sent);
  EXPECT_EQ(outcome.body, "");
}

}  // namespace
