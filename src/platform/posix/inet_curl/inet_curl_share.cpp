// The process-wide curl share: WinINet keeps one cookie store per process, so every session of
// the Linux build reads and writes the same one.
#include "platform/posix/inet_curl/inet_curl_share.h"

#include <mutex>

namespace prisk::inet::curl_backend {
namespace {

// One mutex per kind of shared data, so that a DNS look-up never waits for a cookie update.
std::mutex& LockFor(curl_lock_data data) {
  static std::mutex locks[CURL_LOCK_DATA_LAST];
  return locks[data < CURL_LOCK_DATA_LAST ? data : CURL_LOCK_DATA_SHARE];
}

void Lock(CURL*, curl_lock_data data, curl_lock_access, void*) { LockFor(data).lock(); }
void Unlock(CURL*, curl_lock_data data, void*) { LockFor(data).unlock(); }

CURLSH* MakeShare() {
  EnsureCurlInitialised();
  CURLSH* share = curl_share_init();
  if (!share) return nullptr;
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, Lock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, Unlock);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  return share;
}

}  // namespace

void EnsureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLSH* CookieShare() {
  // Never cleaned up: requests may still be running on other threads when the process exits.
  static CURLSH* const share = MakeShare();
  return share;
}

}  // namespace prisk::inet::curl_backend
