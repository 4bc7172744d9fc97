// The client the request engine talks to: the platform's, or one a test put in its place.
#include <atomic>

#include "platform/inet.h"

namespace prisk::inet {
namespace {
std::atomic<Client*> testClient{nullptr};
}  // namespace

Client& ActiveClient() {
  Client* client = testClient.load(std::memory_order_acquire);
  return client != nullptr ? *client : PlatformClient();
}

void SetClientForTesting(Client* client) { testClient.store(client, std::memory_order_release); }

}  // namespace prisk::inet
