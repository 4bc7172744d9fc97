// An in-memory HTTP client service for the engine's tests: it records every call with its
// arguments and answers from a scripted response, following WinINet's size and index rules.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/inet.h"

namespace prisk_test {

// The defaults describe a successful answer with no headers and no body, so a test sets just what
// it examines. The fields are independent: another statusCode does not alter rawHeaders, and a
// header added to the list can be queried but, cookies apart, does not show in the raw block.
struct ScriptedResponse {
  bool sendSucceeds = true;
  std::string statusCode = "200";
  std::string rawHeaders = "HTTP/1.1 200 OK\r\n\r\n";
  std::vector<std::pair<uint32_t, std::string>> headers;  // level, value (in order)
  std::vector<std::string> bodyPieces;                    // what each read delivers at most
  bool readFailsAtEnd = false;                            // the read after the pieces fails
};

// Plays one response. Send stores what it was given and opens the way for Query, while Read moves
// a cursor through the body pieces that nothing rewinds, so a test takes a new client for each
// exchange.
class FakeClient final : public prisk::inet::Client {
 public:
  ScriptedResponse response;
  // Query and Read leave no entry, so expected lists do not depend on how often the engine probes
  // for a size or reads.
  std::vector<std::string> calls;
  std::string sentHeaders;
  std::string sentBody;
  // Kept beside the text because a null pointer and an empty string would both leave sentBody
  // empty; the two connect flags serve the same end.
  bool sentBodyNull = true;
  uint32_t openRequestFlags = 0;
  std::string connectServer, connectUser, connectPassword;
  bool connectUserNull = true, connectPasswordNull = true;
  uint16_t connectPort = 0;
  std::string openRequestVerb, openRequestObject;
  // Canonicalisation is the identity unless a test says otherwise.
  std::string canonical;  // empty: the URL itself
  prisk::inet::UrlParts parts;
  // The largest size asked for, not the largest delivered.
  uint32_t largestRead = 0;

  prisk::inet::Handle Open(uint32_t accessType, const char* proxy) override {
    calls.push_back("open " + std::to_string(accessType) + " " + (proxy ? proxy : "(null)"));
    return Make("session");
  }
  bool SetOption(prisk::inet::Handle, uint32_t option, uint32_t value) override {
    calls.push_back("option " + std::to_string(option) + " " + std::to_string(value));
    return true;
  }
  // On entry the length is the buffer's room, NUL included. A refusal reports the room needed with
  // the NUL, a success the length without it: 3009 characters are refused at 2084 with 3010 and
  // then succeed with 3009.
  bool Canonicalize(const char* url, char* buffer, uint32_t* length, uint32_t* error) override {
    std::string text = canonical.empty() ? url : canonical;
    calls.push_back("canonicalize " + std::to_string(*length));
    if (text.size() + 1 > *length) {
      *length = static_cast<uint32_t>(text.size() + 1);
      *error = prisk::inet::kErrorInsufficientBuffer;
      return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<uint32_t>(text.size());
    return true;
  }
  // Does not parse the URL: the test fills parts beforehand, and the text goes only into the log.
  bool Crack(const char* url, prisk::inet::UrlParts* out) override {
    calls.push_back(std::string("crack ") + url);
    *out = parts;
    return true;
  }
  prisk::inet::Handle Connect(prisk::inet::Handle, const char* server, uint16_t port,
                              const char* user, const char* password, uint32_t service) override {
    // The log names just the service; server, port and credentials are kept in members that the
    // next Connect overwrites.
    calls.push_back("connect " + std::to_string(service));
    connectServer = server;
    connectPort = port;
    connectUserNull = user == nullptr;
    connectPasswordNull = password == nullptr;
    connectUser = user ? user : "";
    connectPassword = password ? password : "";
    return Make("connection");
  }
  prisk::inet::Handle OpenRequest(prisk::inet::Handle, const char* verb, const char* object,
                                  uint32_t flags) override {
    calls.push_back("request");
    openRequestVerb = verb;
    openRequestObject = object;
    openRequestFlags = flags;
    return Make("request");
  }
  bool Send(prisk::inet::Handle, const char* headers, uint32_t headersLength, const void* body,
            uint32_t bodyLength) override {
    calls.push_back("send");
    sentHeaders.assign(headers, headersLength);
    sentBodyNull = body == nullptr;
    if (body != nullptr) sentBody.assign(static_cast<const char*>(body), bodyLength);
    sent_ = response.sendSucceeds;
    // The raw block is fixed at this point, so cookies scripted after Send are missing from it,
    // though Query would still find them by level.
    raw_ = RawBlock();
    return sent_;
  }
  // Works in two steps: a null or short buffer gets the size needed, NUL included, and a second
  // call gets the value. For "302" that is 4 first, then a length of 3.
  bool Query(prisk::inet::Handle, uint32_t level, void* buffer, uint32_t* length, uint32_t* index,
             uint32_t* error) override {
    const std::string* value = Find(level, index != nullptr ? *index : 0);
    if (!sent_ || value == nullptr) {
      *error = prisk::inet::kErrorHeaderNotFound;
      return false;
    }
    if (buffer == nullptr || *length < value->size() + 1) {
      *length = static_cast<uint32_t>(value->size() + 1);
      *error = prisk::inet::kErrorInsufficientBuffer;
      return false;
    }
    std::memcpy(buffer, value->c_str(), value->size() + 1);
    *length = static_cast<uint32_t>(value->size());
    // Advanced after a successful copy alone, so the sizing call and the call that fetches the
    // value see the same header.
    if (index != nullptr) ++*index;
    return true;
  }
  // A read does not cross a piece boundary: with a size of 4096, a piece of 5000 bytes arrives as
  // 4096 and then 904.
  bool Read(prisk::inet::Handle, void* buffer, uint32_t size, uint32_t* read) override {
    largestRead = std::max(largestRead, size);
    *read = 0;
    while (piece_ < response.bodyPieces.size()) {
      const std::string& piece = response.bodyPieces[piece_];
      if (offset_ < piece.size()) {
        uint32_t count = std::min<uint32_t>(size, static_cast<uint32_t>(piece.size() - offset_));
        std::memcpy(buffer, piece.data() + offset_, count);
        offset_ += count;
        *read = count;
        return true;
      }
      // A finished or empty piece is passed over within the same call, because success with 0
      // bytes would mean the end of the body.
      ++piece_;
      offset_ = 0;
    }
    // With no piece left, success and a count of 0 mark the end; a scripted failure returns false
    // instead, after all the data has been delivered.
    return !response.readFailsAtEnd;
  }
  // The raw header block the client reports: the scripted one with a "Set-Cookie: " line for
  // each scripted cookie value before its last line, as a platform keeps them.
  std::string RawBlock() const {
    std::string cookieLines;
    for (const auto& [level, value] : response.headers) {
      if (level == prisk::inet::kQuerySetCookie) cookieLines += "Set-Cookie: " + value + "\r\n";
    }
    std::string raw = response.rawHeaders;
    // If the block ends with a blank line, the cookies go in two bytes before its end, after the
    // last header's CR LF. The default block has 19 bytes, so they start at 17. Otherwise they are
    // appended.
    const size_t end = raw.size() >= 4 && raw.compare(raw.size() - 4, 4, "\r\n\r\n") == 0
                           ? raw.size() - 2
                           : raw.size();
    raw.insert(end, cookieLines);
    return raw;
  }
  void Close(prisk::inet::Handle handle) override {
    calls.push_back(std::string("close ") + static_cast<const char*>(handle));
  }

 private:
  // A handle is a pointer to a string literal naming its kind, which Close casts back for the log.
  // Nothing is allocated or freed, and nothing may be written through it.
  prisk::inet::Handle Make(const char* kind) { return const_cast<char*>(kind); }
  const std::string* Find(uint32_t level, uint32_t index) {
    if (level == prisk::inet::kQueryStatusCode) return &response.statusCode;
    if (level == prisk::inet::kQueryRawHeadersCrlf) return &raw_;
    for (const auto& [headerLevel, value] : response.headers) {
      // The index counts down only on headers of the wanted level, since the left side of the &&
      // is tested first. Index 1 for cookies thus means the second cookie, whatever stands
      // between.
      if (headerLevel == level && index-- == 0) return &value;
    }
    return nullptr;
  }

  bool sent_ = false;
  std::string raw_;
  // The read cursor: the current piece, and how many of its bytes have been delivered.
  size_t piece_ = 0;
  size_t offset_ = 0;
};

// A client that passes every call to another; a test overrides the calls it wants to change.
class ForwardingClient : public prisk::inet::Client {
 public:
  // Holds a reference and owns nothing, so the inner client must outlive this one.
  explicit ForwardingClient(prisk::inet::Client& inner) : inner_(inner) {}
  prisk::inet::Handle Open(uint32_t t, const char* p) override { return inner_.Open(t, p); }
  bool SetOption(prisk::inet::Handle h, uint32_t o, uint32_t v) override {
    return inner_.SetOption(h, o, v);
  }
  bool Canonicalize(const char* u, char* b, uint32_t* l, uint32_t* e) override {
    return inner_.Canonicalize(u, b, l, e);
  }
  bool Crack(const char* u, prisk::inet::UrlParts* p) override { return inner_.Crack(u, p); }
  prisk::inet::Handle Connect(prisk::inet::Handle s, const char* h, uint16_t p, const char* u,
                              const char* pw, uint32_t sv) override {
    return inner_.Connect(s, h, p, u, pw, sv);
  }
  prisk::inet::Handle OpenRequest(prisk::inet::Handle c, const char* v, const char* o,
                                  uint32_t f) override {
    return inner_.OpenRequest(c, v, o, f);
  }
  bool Send(prisk::inet::Handle r, const char* h, uint32_t hl, const void* b,
            uint32_t bl) override {
    return inner_.Send(r, h, hl, b, bl);
  }
  bool Query(prisk::inet::Handle r, uint32_t lv, void* b, uint32_t* l, uint32_t* i,
             uint32_t* e) override {
    return inner_.Query(r, lv, b, l, i, e);
  }
  // Only the plain read is forwarded. A wrapper that reads through a gate has to override
  // ReadsThroughGate and ReadGated itself.
  bool Read(prisk::inet::Handle r, void* b, uint32_t s, uint32_t* n) override {
    return inner_.Read(r, b, s, n);
  }
  void Close(prisk::inet::Handle h) override { inner_.Close(h); }

 protected:
  prisk::inet::Client& inner_;
};

}  // namespace prisk_test
