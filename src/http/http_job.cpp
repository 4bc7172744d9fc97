// The request worker: filling a job from the command arguments, the worker thread's procedure,
// and the hand-over between the calling thread and the worker.
#include "http/http_job.h"

#include <memory>
#include <new>
#include <utility>

#include "host/host_calls.h"
#include "http/http_exchange.h"
#include "platform/worker.h"

namespace prisk::http {
namespace {

enum CommonArgument : int32_t {
  kUrlArg = 0,
  kVerbArg = 1,
  kProxyArg = 2,
  kHeadersArg = 3,
  kBodyArg = 4,
  kGzipArg = 5,
  kFlagsArg = 6,
};

const HostValue& ArgumentOrAbsent(const HostValue* args, int32_t argCount, int32_t index) {
  static const HostValue kAbsent{};
  return index < argCount ? args[index] : kAbsent;
}

// What a worker runs on: the request part of the caller's job with the POST data copied, so
// that a worker the wait gave up on still has everything it reads.
struct WorkerJob {
  HttpJob job;
  std::string bodyCopy;
};

void MoveResponse(HttpJob& from, HttpJob& to) {
  to.responseBody = std::move(from.responseBody);
  to.rawHeaders = std::move(from.rawHeaders);
  to.contentType = std::move(from.contentType);
  to.cookies = std::move(from.cookies);
  to.location = std::move(from.location);
  to.date = std::move(from.date);
  to.contentEncoding = from.contentEncoding;
  to.contentLength = from.contentLength;
  to.statusCode = from.statusCode;
  to.hostBodyLength = from.hostBodyLength;
}

}  // namespace

void PrepareHttpJob(const HostValue* args, int32_t argCount, HttpJob& job, bool readBody,
                    uint32_t extraFlags) {
  try {
    job.acceptGzip = false;
    job.requestFlags = 0;
    job.body = nullptr;
    job.bodyLength = 0;
    job.url.assign(ReadText(ArgumentOrAbsent(args, argCount, kUrlArg)));
    job.verb.assign(ReadText(ArgumentOrAbsent(args, argCount, kVerbArg)));
    job.proxy.assign(ReadText(ArgumentOrAbsent(args, argCount, kProxyArg)));
    job.extraHeaders.assign(ReadText(ArgumentOrAbsent(args, argCount, kHeadersArg)));
    job.acceptGzip = ReadInt(ArgumentOrAbsent(args, argCount, kGzipArg)) != 0;
    job.requestFlags =
        static_cast<uint32_t>(ReadInt(ArgumentOrAbsent(args, argCount, kFlagsArg))) | extraFlags;
    job.readBody = readBody;
    if (auto data = ReadTextOrBytes(ArgumentOrAbsent(args, argCount, kBodyArg))) {
      job.body = data->data;
      job.bodyLength = data->length;
    }
    RunHttpJob(job);
  } catch (const std::bad_alloc&) {
    // The job holds no response.
  }
}

uint32_t HttpWorker(HttpJob& job, inet::Client& client) {
  job.hostBodyLength = 0;
  job.statusCode = 0;
  job.contentLength = 0;
  job.contentEncoding = 0;
  job.cookies.clear();
  job.rawHeaders.clear();
  job.contentType.clear();
  job.location.clear();
  try {
    HttpExchange exchange(client);
    if (!exchange.OpenSession(job.proxy)) return 0;
    if (!exchange.OpenRequest(job.url, job.verb, job.requestFlags)) return 0;
    if (!exchange.SendRequest(job.extraHeaders, job.acceptGzip, job.body, job.bodyLength)) {
      return 0;
    }
    job.cookies = exchange.cookies();
    job.rawHeaders = exchange.rawHeaders();
    job.contentType = exchange.contentType();
    job.location = exchange.location();
    job.date = exchange.date();
    job.contentEncoding = exchange.contentEncoding();
    job.contentLength = exchange.contentLength();
    job.statusCode = exchange.statusCode();
    if (!job.readBody) return 0;
    const int64_t stated = exchange.contentLength();
    if (job.hostBody != nullptr && stated >= kHostBodyMinLength &&
        static_cast<uint64_t>(stated) <= kMaxBodySize && exchange.verb() != "HEAD" &&
        job.hostBody->Allocate(static_cast<int32_t>(stated))) {
      bool overflowed = false;
      size_t got = exchange.ReadBodyInto(job.hostBody->data(),
                                         static_cast<size_t>(job.hostBody->capacity()),
                                         *job.hostBody, overflowed);
      if (overflowed) {
        job.responseBody = exchange.TakeBody();
      } else {
        job.hostBodyLength = static_cast<int32_t>(got);
      }
    } else if (exchange.ReadBody() && !exchange.body().empty()) {
      job.responseBody = exchange.TakeBody();
    }
  } catch (const std::bad_alloc&) {
    // The step under way ends quietly; the exchange's destruction closes its handles.
  }
  return 0;
}

void RunHttpJob(HttpJob& job, uint32_t silenceLimitMs) {
  job.responseBody.Reset();
  job.hostBodyLength = 0;
  job.hostBody.reset();
  std::shared_ptr<WorkerJob> shared;
  try {
    if (job.readBody && job.bodyToHost) job.hostBody = std::make_shared<HostBody>();
    shared = std::make_shared<WorkerJob>();
    HttpJob& copy = shared->job;
    copy.url = job.url;
    copy.verb = job.verb;
    copy.proxy = job.proxy;
    copy.extraHeaders = job.extraHeaders;
    if (job.body != nullptr && job.bodyLength > 0) {
      shared->bodyCopy.assign(static_cast<const char*>(job.body),
                              static_cast<size_t>(job.bodyLength));
      copy.body = shared->bodyCopy.data();
      copy.bodyLength = job.bodyLength;
    }
    copy.acceptGzip = job.acceptGzip;
    copy.requestFlags = job.requestFlags;
    copy.readBody = job.readBody;
    copy.hostBody = job.hostBody;
  } catch (const std::bad_alloc&) {
    return;
  }
  inet::Client& client = inet::ActiveClient();
  platform::WaitOutcome outcome = platform::RunTaskAndWait(
      [shared, &client]() { HttpWorker(shared->job, client); }, silenceLimitMs);
  // Only a worker seen to end hands its results over; a late one's are dropped with its copy.
  if (outcome == platform::WaitOutcome::kFinished) {
    MoveResponse(shared->job, job);
  } else if (job.hostBody != nullptr) {
    // The worker may still be reading: once the gate is shut it never writes into the block
    // again, and the block goes back to the host now.
    job.hostBody->Revoke();
    if (HostBytes* block = job.hostBody->Take()) HostFree(block);
    job.hostBody.reset();
  }
}

HostBytes* TakeBodyBytes(HttpJob& job) {
  const int32_t capacity = job.hostBody != nullptr ? job.hostBody->capacity() : 0;
  HostBytes* block = job.hostBody != nullptr ? job.hostBody->Take() : nullptr;
  job.hostBody.reset();
  if (block != nullptr && job.responseBody.empty()) {
    return FinishHostBody(block, capacity, job.hostBodyLength);
  }
  if (block != nullptr) HostFree(block);
  if (job.responseBody.empty()) return nullptr;
  return MakeHostBytes(job.responseBody.data(), static_cast<int32_t>(job.responseBody.size()));
}

}  // namespace prisk::http
