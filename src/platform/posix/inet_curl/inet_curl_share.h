// Process-wide libcurl state of the backend: the one-time global initialisation and the share
// that holds the cookie store (and the DNS cache) common to every session.
#pragma once

#include <curl/curl.h>

namespace prisk::inet::curl_backend {

// Runs curl_global_init once per process; cheap after the first call.
void EnsureCurlInitialised();

// The share every request that keeps cookies attaches to; its locks are real mutexes because
// sessions on different threads run at once.
CURLSH* CookieShare();

}  // namespace prisk::inet::curl_backend
