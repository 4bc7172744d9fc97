// INTERNET_FLAG_IGNORE_CERT_DATE_INVALID on OpenSSL: libcurl can switch verification off only
// as a whole, so the date check alone is turned off in the SSL_CTX's verify parameters.
#include "platform/posix/inet_curl/inet_curl_tls.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace prisk::inet::curl_backend {
namespace {

CURLcode SkipTimeCheck(CURL*, void* ssl_ctx, void*) {
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(static_cast<SSL_CTX*>(ssl_ctx));
  if (!param || X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_NO_CHECK_TIME) != 1) {
    return CURLE_SSL_CERTPROBLEM;
  }
  return CURLE_OK;
}

}  // namespace

void IgnoreCertificateDates(CURL* easy) {
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, SkipTimeCheck);
}

}  // namespace prisk::inet::curl_backend
