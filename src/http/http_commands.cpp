// The HTTP commands: body, text, image, status, the status-text no-op, redirect location and
// content length, each one request through the worker.
#include <cstring>
#include <string>

#include "compress/gzip_codec.h"
#include "encoding/codepage_converter.h"
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"
#include "http/http_job.h"

namespace prisk::commands {
namespace {

constexpr int32_t kCookiesOutArg = 7;
constexpr int32_t kHeadersOutArg = 8;

// The body commands write both output variables on every call, so after a failed request
// they hold the empty text. An omitted variable is not written.
void WriteOutputs(const http::HttpJob& job, int32_t argCount, HostValue* args) {
  if (argCount > kCookiesOutArg) SetOutputText(args[kCookiesOutArg], job.cookies);
  if (argCount > kHeadersOutArg) SetOutputText(args[kHeadersOutArg], job.rawHeaders);
}

bool ContainsUtf8Charset(std::string contentType) {
  for (char& c : contentType) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return contentType.find("utf-8") != std::string::npos;
}

// The body as text: inflated when Content-Encoding named gzip or deflate (a body that is not
// gzip data passes through unchanged), then UTF-8 to ANSI when the Content-Type says utf-8.
HostText BodyText(const http::HttpJob& job) {
  const ByteBuffer& body = job.responseBody;
  if (body.empty()) return nullptr;
  const auto* data = reinterpret_cast<const char*>(body.data());
  auto length = static_cast<int32_t>(body.size());
  ByteBuffer inflated;
  if (job.contentEncoding != 0) {
    inflated = GzipDecompressBuffer(body.data(), length);
    data = reinterpret_cast<const char*>(inflated.data());
    length = static_cast<int32_t>(inflated.size());
  }
  if (ContainsUtf8Charset(job.contentType)) {
    CodePageConverter converter;
    const char* ansi = converter.Utf8ToAnsi(data, length);
    return ansi == nullptr ? nullptr : MakeHostTextN(ansi, converter.ansiLength());
  }
  return MakeHostTextN(data, length);
}

}  // namespace

PRISK_DEFINE_COMMAND(PriskGetHttpFile) {
  http::HttpJob job;
  job.bodyToHost = true;
  http::PrepareHttpJob(args, argCount, job, true, 0);
  result->bytes = http::TakeBodyBytes(job);
  WriteOutputs(job, argCount, args);
}

PRISK_DEFINE_COMMAND(PriskGetHttpText) {
  http::HttpJob job;
  http::PrepareHttpJob(args, argCount, job, true, 0);
  result->text = BodyText(job);
  WriteOutputs(job, argCount, args);
}

// The image command is the file command under another name: the bytes as received.
PRISK_DEFINE_COMMAND(PriskGetHttpImage) { PriskGetHttpFileBody(result, argCount, args); }

PRISK_DEFINE_COMMAND(PriskGetHttpStatus) {
  http::HttpJob job;
  http::PrepareHttpJob(args, argCount, job, false, 0);
  result->intValue = job.statusCode;
}

// The library keeps no status text to return: the result is the empty text, whatever record
// the host presented.
PRISK_DEFINE_COMMAND(PriskGetHttpStatusText) {}

PRISK_DEFINE_COMMAND(PriskGetHttpRedirects) {
  http::HttpJob job;
  http::PrepareHttpJob(args, argCount, job, false, inet::kFlagNoAutoRedirect);
  result->text = job.location.empty() ? nullptr : MakeHostText(job.location);
}

PRISK_DEFINE_COMMAND(PriskGetHttpFileLength) {
  http::HttpJob job;
  http::PrepareHttpJob(args, argCount, job, false, 0);
  result->int64Value = job.contentLength;
}

}  // namespace prisk::commands
