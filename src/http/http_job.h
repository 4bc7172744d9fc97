// HttpJob: one request handed from a command to its worker thread, and the results handed
// back; PrepareHttpJob, RunHttpJob and HttpWorker carry it through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "compress/byte_buffer.h"
#include "host/abi.h"
#include "http/host_body.h"
#include "platform/inet.h"

namespace prisk::http {

struct HttpJob {
  // The request.
  std::string url;
  std::string verb;   // empty means GET
  std::string proxy;  // empty means the system settings
  std::string extraHeaders;
  const void* body = nullptr;  // POST data, borrowed from the command's argument
  int32_t bodyLength = 0;
  bool acceptGzip = false;
  uint32_t requestFlags = 0;
  bool readBody = false;
  // The body is wanted as the bytes received (not decoded), so that a body of stated length can
  // go straight into a host block; RunHttpJob sets up `hostBody` for it.
  bool bodyToHost = false;
  std::shared_ptr<HostBody> hostBody;
  int32_t hostBodyLength = 0;  // the bytes the worker read into hostBody's block
  // The response; every field keeps its empty value when any step fails.
  ByteBuffer responseBody;
  std::string rawHeaders;
  std::string contentType;
  std::string cookies;
  std::string location;
  std::string date;
  int32_t contentEncoding = 0;  // 1 gzip, 2 deflate, 0 otherwise
  int64_t contentLength = 0;
  int32_t statusCode = 0;
};

// How long the wait bears silence (no input for the calling thread) before it gives up.
inline constexpr uint32_t kWaitSilenceLimitMs = 90000;

// Fills the job from the nine arguments every HTTP command shares (URL, verb, proxy, extra
// headers, POST data, accept gzip, flags; the last two are the command's output variables) and
// runs it. `extraFlags` are the command's own request flags.
void PrepareHttpJob(const HostValue* args, int32_t argCount, HttpJob& job, bool readBody,
                    uint32_t extraFlags);

// Runs the job on a worker thread while the calling thread keeps processing its input, and
// returns when the worker has ended or `silenceLimitMs` passed without input. A worker left
// behind works on its own copy of the request (POST data included) and its results are dropped.
void RunHttpJob(HttpJob& job, uint32_t silenceLimitMs = kWaitSilenceLimitMs);

// The body as the host's byte set, on the calling thread after RunHttpJob: the block the worker
// filled, or a copy of the private buffer; null for no body. Frees whatever block is not used.
HostBytes* TakeBodyBytes(HttpJob& job);

// Bodies from this length on (as the response states it) go straight into a host block; below
// it a copy costs less than asking the waiting thread for the block.
inline constexpr int64_t kHostBodyMinLength = 512 * 1024;

// The worker's procedure: one HttpExchange through its steps, the results copied into the job
// only when the send succeeded. Always returns 0.
uint32_t HttpWorker(HttpJob& job, inet::Client& client);

}  // namespace prisk::http
