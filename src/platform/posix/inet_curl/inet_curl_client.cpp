// The Linux client service: WinINet's session, connection and request handles emulated over
// libcurl. Sessions and connections only hold settings; the request does the network work when
// it is sent.
#include <cstring>
#include <memory>
#include <optional>

#include "platform/inet.h"
#include "platform/posix/inet_curl/inet_curl_proxy.h"
#include "platform/posix/inet_curl/inet_curl_transfer.h"
#include "platform/posix/inet_curl/inet_curl_url.h"

namespace prisk::inet {
namespace {

using curl_backend::RequestSettings;

// Hands out heap objects as opaque handles and carries settings down from one to the next until a
// request goes on the wire. Open makes a Session, Connect copies its proxies and timeouts into a
// Connection, and OpenRequest copies those with the login into a Request and builds its URL. Send
// then starts the transfer that Query and Read draw on. Handles are checked for their tag before
// they are used, and Close deletes the object behind one.
enum class Kind : uint32_t { kSession = 1, kConnection, kRequest };

// Every handle starts with this tag, so a handle of the wrong kind (or one already closed and
// cleared) is recognised and ignored.
constexpr uint32_t kMagic = 0x7072736B;

// As and Close cast the raw handle straight to this type, so it has to stay at the very start of
// every handle object. A virtual function in a derived type could move it and break the tag check.
struct HandleObject {
  explicit HandleObject(Kind k) : kind(k) {}
  uint32_t magic = kMagic;
  Kind kind;
};

// Zero until SetOption stores a value. Children hold copies, so a change on a session or
// connection does not reach the handles already made from it.
struct Timeouts {
  uint32_t connect_ms = 0;
  uint32_t send_ms = 0;
  uint32_t receive_ms = 0;
};

struct Session : HandleObject {
  Session() : HandleObject(Kind::kSession) {}
  // Kept apart from the list itself, because a list that was given can still parse to no proxy at
  // all.
  bool proxy_list_given = false;
  curl_backend::ProxyList proxies;
  Timeouts timeouts;
};

// Children copy what they need from their parent when they are made, as WinINet's handles
// inherit options, so closing handles in any order is safe.
struct Connection : HandleObject {
  Connection() : HandleObject(Kind::kConnection) {}
  bool proxy_list_given = false;
  curl_backend::ProxyList proxies;
  Timeouts timeouts;
  std::string server;
  // Zero stands for the default port of the scheme, which is known only when OpenRequest sees the
  // flags.
  uint16_t port = 0;
  std::string user;
  std::string password;
};

// Members are destroyed in reverse order, so the transfer goes first, while the settings it was
// started with still exist.
struct Request : HandleObject {
  Request() : HandleObject(Kind::kRequest) {}
  RequestSettings settings;
  Timeouts timeouts;
  curl_backend::Transfer transfer;
};

// The caller must pass the kind that belongs to T: the compiler cannot check the pair, and the
// final cast relies on it. A null handle gives null.
template <typename T>
T* As(Handle handle, Kind kind) {
  auto* object = static_cast<HandleObject*>(handle);
  if (!object || object->magic != kMagic || object->kind != kind) return nullptr;
  return static_cast<T*>(object);
}

// At most one kind matches, so the order of the tests does not matter. The pointer leads into the
// handle's object and ends with it.
Timeouts* TimeoutsOf(Handle handle) {
  if (auto* s = As<Session>(handle, Kind::kSession)) return &s->timeouts;
  if (auto* c = As<Connection>(handle, Kind::kConnection)) return &c->timeouts;
  if (auto* r = As<Request>(handle, Kind::kRequest)) return &r->timeouts;
  return nullptr;
}

// An IPv6 address needs brackets so that its colons are not taken for the one before the port:
// "::1" becomes "[::1]", while "[::1]" stays as it is.
std::string UrlHost(const std::string& server) {
  if (server.find(':') != std::string::npos && server.front() != '[') return "[" + server + "]";
  return server;
}

class CurlClient final : public Client {
 public:
  Handle Open(uint32_t accessType, const char* proxy) override {
    auto session = std::make_unique<Session>();
    // For any other access type the proxy argument is ignored and the flag stays false.
    if (accessType == kOpenTypeProxy) {
      session->proxy_list_given = true;
      session->proxies = curl_backend::ParseProxyList(proxy);
    }
    return session.release();
  }

  bool SetOption(Handle handle, uint32_t option, uint32_t value) override {
    Timeouts* timeouts = TimeoutsOf(handle);
    if (!timeouts) return false;
    switch (option) {
      case kOptionConnectTimeout:
        timeouts->connect_ms = value;
        return true;
      case kOptionSendTimeout:
        timeouts->send_ms = value;
        return true;
      case kOptionReceiveTimeout:
        timeouts->receive_ms = value;
        return true;
      default:
        return false;
    }
  }

  bool Canonicalize(const char* url, char* buffer, uint32_t* length, uint32_t* error) override {
    std::optional<std::string> canonical = curl_backend::CanonicalUrl(url ? url : "");
    if (!canonical) {
      *error = curl_backend::kErrorUnrecognizedScheme;
      return false;
    }
    uint32_t needed = static_cast<uint32_t>(canonical->size()) + 1;
    if (!buffer || *length < needed) {
      *length = needed;
      *error = kErrorInsufficientBuffer;
      return false;
    }
    std::memcpy(buffer, canonical->c_str(), needed);
    *length = needed - 1;
    return true;
  }

  bool Crack(const char* url, UrlParts* parts) override {
    return curl_backend::CrackUrl(url ? url : "", parts);
  }

  Handle Connect(Handle session_handle, const char* server, uint16_t port, const char* user,
                 const char* password, uint32_t /*service*/) override {
    auto* session = As<Session>(session_handle, Kind::kSession);
    if (!session || !server || !*server) return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->proxy_list_given = session->proxy_list_given;
    connection->proxies = session->proxies;
    connection->timeouts = session->timeouts;
    connection->server = server;
    connection->port = port;
    connection->user = user ? user : "";
    connection->password = password ? password : "";
    return connection.release();
  }

  Handle OpenRequest(Handle connection_handle, const char* verb, const char* object,
                     uint32_t flags) override {
    auto* connection = As<Connection>(connection_handle, Kind::kConnection);
    if (!connection) return nullptr;
    auto request = std::make_unique<Request>();
    RequestSettings& s = request->settings;
    // A null or empty verb means GET.
    s.verb = verb && *verb ? verb : "GET";
    s.flags = flags;
    s.user = connection->user;
    s.password = connection->password;
    s.proxy_list_given = connection->proxy_list_given;
    s.proxies = connection->proxies;
    request->timeouts = connection->timeouts;

    bool secure = flags & kFlagSecure;
    // A port given on the connection wins over the scheme's default, even when it belongs to the
    // other scheme.
    uint16_t port = connection->port ? connection->port : (secure ? 443 : 80);
    std::string path = object && *object ? object : "/";
    if (path.front() != '/') path.insert(path.begin(), '/');
    s.url = secure ? "https://" : "http://";
    s.url += UrlHost(connection->server);
    s.url += ':';
    s.url += std::to_string(port);
    s.url += curl_backend::EscapeUnsafeBytes(path);
    return request.release();
  }

  bool Send(Handle handle, const char* headers, uint32_t headersLength, const void* body,
            uint32_t bodyLength) override {
    auto* request = As<Request>(handle, Kind::kRequest);
    if (!request) return false;
    // The timeouts are taken over only here, so SetOption still works on an open request up to
    // Send. A later change waits for the next Send.
    request->settings.connect_timeout_ms = request->timeouts.connect_ms;
    request->settings.send_timeout_ms = request->timeouts.send_ms;
    request->settings.receive_timeout_ms = request->timeouts.receive_ms;
    return request->transfer.Start(request->settings, headers, headersLength, body, bodyLength);
  }

  bool Query(Handle handle, uint32_t level, void* buffer, uint32_t* length, uint32_t* index,
             uint32_t* error) override {
    auto* request = As<Request>(handle, Kind::kRequest);
    // A handle that is no request gets the same error as an absent header.
    if (!request) {
      *error = kErrorHeaderNotFound;
      return false;
    }
    return request->transfer.headers().Query(level, buffer, length, index, error);
  }

  // The count is cleared before any check, so a failed call reports no bytes. A null buffer fails
  // even for size zero; otherwise size zero succeeds without asking the transfer.
  bool Read(Handle handle, void* buffer, uint32_t size, uint32_t* read) override {
    *read = 0;
    auto* request = As<Request>(handle, Kind::kRequest);
    if (!request || !buffer) return false;
    if (size == 0) return true;
    return request->transfer.Read(buffer, size, read);
  }

  bool ReadsThroughGate() const override { return true; }

  // Same rules as Read, with the gate handed on to the transfer.
  bool ReadGated(Handle handle, void* buffer, uint32_t size, uint32_t* read,
                 WriteGate& gate) override {
    *read = 0;
    auto* request = As<Request>(handle, Kind::kRequest);
    if (!request || !buffer) return false;
    if (size == 0) return true;
    return request->transfer.Read(buffer, size, read, &gate);
  }

  void Close(Handle handle) override {
    auto* object = static_cast<HandleObject*>(handle);
    if (!object || object->magic != kMagic) return;
    object->magic = 0;
    // HandleObject has no virtual destructor, so each object must be deleted as its real type;
    // otherwise its strings and transfer would not be destroyed properly. A new kind needs its own
    // case here.
    switch (object->kind) {
      case Kind::kSession:
        delete static_cast<Session*>(object);
        break;
      case Kind::kConnection:
        delete static_cast<Connection*>(object);
        break;
      case Kind::kRequest:
        delete static_cast<Request*>(object);
        break;
    }
  }
};

}  // namespace

// Built on the first call and shared by all callers. It has no fields of its own; all state lives
// in the handles.
Client& PlatformClient() {
  static CurlClient client;
  return client;
}

}  // namespace prisk::inet
