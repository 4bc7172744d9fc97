// One HTTP request of the libcurl backend: set up from the request's settings, driven through
// its thread's curl multi handle up to the end of the final response's header block, then
// streamed into the caller's buffers on demand.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/inet.h"
#include "platform/posix/inet_curl/inet_curl_proxy.h"
#include "platform/posix/inet_curl/inet_curl_response.h"

namespace prisk::inet::curl_backend {

struct RequestSettings {
  std::string url;   // absolute, already escaped
  std::string verb;  // upper case
  uint32_t flags = 0;
  std::string user;
  std::string password;
  bool proxy_list_given = false;  // false: the environment's proxy variables apply
  ProxyList proxies;
  uint32_t connect_timeout_ms = 0;
  uint32_t send_timeout_ms = 0;
  uint32_t receive_timeout_ms = 0;
};

class Transfer {
 public:
  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  // Aborts a transfer still under way.
  ~Transfer();

  // Sends the request and returns once the final response's header block is complete; body
  // bytes that came with it are kept for Read. False when no final response arrived.
  bool Start(const RequestSettings& settings, const char* headers, uint32_t headers_length,
             const void* body, uint32_t body_length);
  // Up to `size` body bytes: what is already here, or else waits for the next piece. *read is 0
  // at the end; false when the transfer failed and nothing is left. With a gate, every write into
  // `buffer` passes it; a refusal ends the transfer (false, nothing read).
  bool Read(void* buffer, uint32_t size, uint32_t* read, WriteGate* gate = nullptr);

  // The final response's headers; empty before Start or after a failed one.
  const ResponseHeaders& headers() const { return headers_; }

 private:
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static int OnProgress(void* self, curl_off_t down_total, curl_off_t down, curl_off_t up_total,
                        curl_off_t up);
  static int OnSocketOpened(void* self, curl_socket_t socket, curlsocktype purpose);
  static int OnConnected(void* self, char* remote_ip, char* local_ip, int remote_port,
                         int local_port);

  // WinINet's send and receive time-outs: a wait for the network ends after so long without a
  // byte moving, however long the transfer as a whole takes. Connecting has its own time-out.
  void NoteActivity();
  // Milliseconds of silence left before the wait gives up; negative once it has.
  long long SilenceLeftMs() const;

  void Configure(const RequestSettings& settings, const char* headers, uint32_t headers_length,
                 const void* body, uint32_t body_length);
  // One round of the transfer, then a wait for its sockets unless `progressed` says the
  // caller has what it waits for.
  void Drive(const std::function<bool()>& progressed);
  // libcurl has ended the transfer with `result`.
  void Finish(CURLcode result);
  bool HeaderBlockIsFinal() const;
  // The final response's header block is complete: where its body ends.
  void TakeFinalResponse();
  size_t TakePending(char* out, size_t size);
  bool WriteOut(char* to, const char* from, size_t n);

  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;  // the thread's, shared with its other transfers
  CURLU* url_ = nullptr;    // the URL when it carries a fragment (see Configure)
  curl_slist* header_list_ = nullptr;
  ResponseHeaders headers_;

  bool following_ = false;
  bool server_auth_ = false;  // credentials given: a 401 may be answered by another round
  bool proxy_auth_ = false;   // proxy credentials given: likewise for 407
  bool final_ = false;        // the final response's header block is complete
  bool done_ = false;
  CURLcode result_ = CURLE_OK;
  bool paused_ = false;
  // libcurl ignores Content-Length (it fails a request on a value WinINet reads leniently), and
  // the body is ended here after this many bytes; -1 while unknown or for a body that runs to
  // the end of the connection or is chunked.
  bool own_length_ = false;
  long long body_left_ = -1;

  uint32_t send_silence_ms_ = 0;     // 0: no limit
  uint32_t receive_silence_ms_ = 0;  // 0: no limit
  bool connecting_ = true;           // resolving or connecting: the connect time-out applies
  bool uploading_ = false;           // the body is still going out: the send time-out applies
  curl_off_t seen_down_ = 0;
  curl_off_t seen_up_ = 0;
  long long last_activity_ms_ = 0;  // on the monotonic clock

  // Body bytes that arrived with nowhere to go: kept in order for the next Read.
  std::vector<char> pending_;
  size_t pending_offset_ = 0;
  // The caller's buffer while a Read drives the transfer: bytes are written into it directly.
  char* target_ = nullptr;
  size_t target_space_ = 0;
  size_t target_filled_ = 0;
  WriteGate* gate_ = nullptr;  // guards the writes into target_ while a gated Read runs
  bool refused_ = false;       // the gate refused a write: the transfer is over
};

}  // namespace prisk::inet::curl_backend
