// Driving one request through curl_multi: the send step runs until the final response's header
// block is complete, so that a caller asking only for the status never pulls the body; reads run
// it on, writing body bytes straight into the caller's buffer.
#include "platform/posix/inet_curl/inet_curl_transfer.h"

#include <time.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/posix/inet_curl/inet_curl_body_length.h"
#include "platform/posix/inet_curl/inet_curl_share.h"

namespace prisk::inet::curl_backend {
namespace {

// Stop taking body bytes nobody asked for once this much is waiting: libcurl keeps the next
// piece until a Read unpauses the transfer.
constexpr size_t kPendingLimit = 512 * 1024;
constexpr int kPollMilliseconds = 1000;

long long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// One multi handle for every transfer a thread drives, made on its first and released when the
// thread ends: a multi handle of its own per request cost each one a socket pair and the
// handle's tables, a few percent of a request to a nearby server. Its connection cache keeps
// nothing (each transfer forbids reuse of its connection, see Start), so sharing it changes
// nothing on the wire.
struct ThreadMulti {
  CURLM* handle = nullptr;
  ~ThreadMulti() {
    if (handle) curl_multi_cleanup(handle);
  }
};

CURLM* MultiOfThisThread() {
  thread_local ThreadMulti multi;
  if (!multi.handle) multi.handle = curl_multi_init();
  return multi.handle;
}

}  // namespace

Transfer::~Transfer() {
  if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
  if (easy_) curl_easy_cleanup(easy_);
  if (url_) curl_url_cleanup(url_);
  curl_slist_free_all(header_list_);
}

bool Transfer::Start(const RequestSettings& settings, const char* headers, uint32_t headers_length,
                     const void* body, uint32_t body_length) {
  if (easy_) return false;  // sent once only
  EnsureCurlInitialised();
  easy_ = curl_easy_init();
  multi_ = MultiOfThisThread();
  if (!easy_ || !multi_) return false;
  Configure(settings, headers, headers_length, body, body_length);
  // Each request has a connection of its own, closed when it is over, as when every transfer
  // had a multi handle (and so a connection cache) of its own.
  curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
  // The thread's other transfers share the multi handle: its messages go to their owners.
  curl_easy_setopt(easy_, CURLOPT_PRIVATE, static_cast<void*>(this));
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
    multi_ = nullptr;
    return false;
  }
  NoteActivity();
  while (!final_ && !done_) Drive([this] { return final_; });
  if (!final_) headers_ = ResponseHeaders();
  return final_;
}

bool Transfer::Read(void* buffer, uint32_t size, uint32_t* read, WriteGate* gate) {
  *read = 0;
  if (!final_ || refused_) return false;
  char* out = static_cast<char*>(buffer);
  gate_ = gate;
  size_t got = TakePending(out, size);
  if (!refused_ && got < size && pending_offset_ == pending_.size() && !done_) {
    target_ = out + got;
    target_space_ = size - got;
    target_filled_ = 0;
    // Each read waits anew, as each of WinINet's receives does: time the caller spent between
    // reads is not the server's silence.
    NoteActivity();
    if (paused_) {
      // Hands over the piece libcurl held back, straight into the caller's buffer.
      paused_ = false;
      curl_easy_pause(easy_, CURLPAUSE_CONT);
    }
    while (got + target_filled_ == 0 && !done_ && !refused_) {
      Drive([this] { return target_filled_ > 0 || refused_; });
    }
    got += target_filled_;
    target_ = nullptr;
    target_space_ = target_filled_ = 0;
  }
  gate_ = nullptr;
  if (refused_) return false;
  *read = static_cast<uint32_t>(got);
  return got > 0 || result_ == CURLE_OK;
}

// A write into the caller's buffer, through the gate when the read has one.
bool Transfer::WriteOut(char* to, const char* from, size_t n) {
  if (gate_ != nullptr && !gate_->Enter()) {
    refused_ = true;
    return false;
  }
  std::memcpy(to, from, n);
  if (gate_ != nullptr) gate_->Leave();
  return true;
}

size_t Transfer::TakePending(char* out, size_t size) {
  size_t n = std::min(size, pending_.size() - pending_offset_);
  if (n == 0) return 0;
  if (!WriteOut(out, pending_.data() + pending_offset_, n)) return 0;
  pending_offset_ += n;
  if (pending_offset_ == pending_.size()) {
    pending_.clear();
    pending_offset_ = 0;
  }
  return n;
}

void Transfer::Drive(const std::function<bool()>& progressed) {
  int running = 0;
  curl_multi_perform(multi_, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    void* owner = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
    if (owner != nullptr) static_cast<Transfer*>(owner)->Finish(message->data.result);
  }
  if (done_ || progressed()) return;
  long long left = SilenceLeftMs();
  if (left < 0) {
    done_ = true;
    result_ = CURLE_OPERATION_TIMEDOUT;
    return;
  }
  // Sleep in poll until the sockets have something: looping on perform alone would spin a core
  // while a slow server thinks.
  int wait = static_cast<int>(std::min<long long>(kPollMilliseconds, left + 1));
  curl_multi_poll(multi_, nullptr, 0, wait, nullptr);
}

void Transfer::Finish(CURLcode result) {
  done_ = true;
  result_ = result;
  // A redirect libcurl will not follow (to a scheme other than http and https, or one hop past
  // its limit) leaves the redirect response as the last one, as WinINet reports it.
  if ((result_ == CURLE_UNSUPPORTED_PROTOCOL || result_ == CURLE_TOO_MANY_REDIRECTS) &&
      headers_.status() >= 300 && headers_.status() < 400) {
    result_ = CURLE_OK;
  }
  // A response that ended without a body (204, HEAD, a 401 left unanswered) is final.
  if (result_ == CURLE_OK && !headers_.empty()) final_ = true;
}

void Transfer::NoteActivity() { last_activity_ms_ = MonotonicMs(); }

long long Transfer::SilenceLeftMs() const {
  uint32_t limit = uploading_ ? send_silence_ms_ : receive_silence_ms_;
  if (connecting_ || limit == 0) return kPollMilliseconds;
  return static_cast<long long>(limit) - (MonotonicMs() - last_activity_ms_);
}

int Transfer::OnProgress(void* self, curl_off_t /*down_total*/, curl_off_t down,
                         curl_off_t up_total, curl_off_t up) {
  auto* transfer = static_cast<Transfer*>(self);
  if (down != transfer->seen_down_ || up != transfer->seen_up_) {
    transfer->seen_down_ = down;
    transfer->seen_up_ = up;
    transfer->NoteActivity();
  }
  transfer->uploading_ = up_total > 0 && up < up_total;
  return 0;
}

// A new connection (the first, or one for a redirect or an authentication round) is being made.
int Transfer::OnSocketOpened(void* self, curl_socket_t /*socket*/, curlsocktype /*purpose*/) {
  static_cast<Transfer*>(self)->connecting_ = true;
  return CURL_SOCKOPT_OK;
}

// Connected (through any proxy tunnel and TLS handshake), and the request about to go out.
int Transfer::OnConnected(void* self, char* /*remote_ip*/, char* /*local_ip*/, int /*remote_port*/,
                          int /*local_port*/) {
  auto* transfer = static_cast<Transfer*>(self);
  transfer->connecting_ = false;
  transfer->NoteActivity();
  return CURL_PREREQFUNC_OK;
}

bool Transfer::HeaderBlockIsFinal() const {
  int status = headers_.status();
  if (status >= 100 && status < 200) return false;
  std::string_view location;
  if (following_ && status >= 300 && status < 400 && headers_.Value("Location", 0, &location)) {
    return false;
  }
  // libcurl may answer the challenge with another round; if it does not, the body or the end of
  // the transfer shows that this response was the last.
  if (status == 401 && server_auth_) return false;
  if (status == 407 && proxy_auth_) return false;
  return true;
}

size_t Transfer::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  size_t n = size * count;
  transfer->NoteActivity();  // header bytes are not in the progress counts
  if (transfer->headers_.AddLine(std::string_view(data, n)) && transfer->HeaderBlockIsFinal()) {
    transfer->TakeFinalResponse();
  }
  return n;
}

size_t Transfer::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  size_t n = size * count;
  // libcurl passes no body of a response it goes past (redirect, authentication round), so a
  // body byte means this response is the final one.
  if (!transfer->final_) transfer->TakeFinalResponse();
  size_t waiting = transfer->pending_.size() - transfer->pending_offset_;
  if (waiting >= kPendingLimit) {
    transfer->paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  const size_t received = n;
  if (transfer->body_left_ >= 0) {
    // Bytes past the body's length are not the body's; the body is complete at its length.
    n = std::min(n, static_cast<size_t>(transfer->body_left_));
    transfer->body_left_ -= static_cast<long long>(n);
    if (transfer->body_left_ == 0) transfer->done_ = true;
  }
  size_t direct = 0;
  if (transfer->target_ && waiting == 0) {
    direct = std::min(n, transfer->target_space_ - transfer->target_filled_);
    // The memory was taken back: libcurl ends the transfer on a short count.
    if (!transfer->WriteOut(transfer->target_ + transfer->target_filled_, data, direct)) return 0;
    transfer->target_filled_ += direct;
  }
  transfer->pending_.insert(transfer->pending_.end(), data + direct, data + n);
  return received;
}

void Transfer::TakeFinalResponse() {
  final_ = true;
  if (!own_length_) return;
  std::optional<uint64_t> length = BodyLengthOf(headers_);
  if (!length) return;
  body_left_ = static_cast<long long>(*length);
  // No body to wait for (libcurl, not knowing the length, would wait for the connection's end).
  if (body_left_ == 0) done_ = true;
}

}  // namespace prisk::inet::curl_backend
