// Certificate-check relaxations of the libcurl backend that libcurl has no option for.
#pragma once

#include <curl/curl.h>

namespace prisk::inet::curl_backend {

// Makes the connection accept a certificate outside its validity dates while every other check
// (issuer, chain, name unless relaxed elsewhere) stays in force.
void IgnoreCertificateDates(CURL* easy);

}  // namespace prisk::inet::curl_backend
