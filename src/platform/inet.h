// The platform's HTTP client service, in WinINet's shape: session, connect, request, send, query,
// read, close. The request engine (http/http_exchange.h) is written once above this interface,
// call by call, so both builds follow the same steps; the Windows backend is WinINet itself and
// the Linux backend emulates it on libcurl. Tests and fuzz targets can supply a Client of their
// own through SetClientForTesting.
#pragma once

#include <cstdint>
#include <string>

namespace prisk::inet {

// An opaque handle of the service (a WinINet HINTERNET on Windows). Null means failure.
using Handle = void*;

// InternetOpen access types.
inline constexpr uint32_t kOpenTypePreconfig = 0;  // the system's proxy settings
inline constexpr uint32_t kOpenTypeProxy = 3;      // the proxy list given

// InternetSetOption options (time-outs in milliseconds, a 4-byte value).
inline constexpr uint32_t kOptionConnectTimeout = 2;
inline constexpr uint32_t kOptionSendTimeout = 5;
inline constexpr uint32_t kOptionReceiveTimeout = 6;

inline constexpr uint32_t kServiceHttp = 3;

// Request flags.
inline constexpr uint32_t kFlagSecure = 0x00800000;
inline constexpr uint32_t kFlagNoAutoRedirect = 0x00200000;
inline constexpr uint32_t kFlagNoCookies = 0x00080000;
inline constexpr uint32_t kFlagNoAuth = 0x00040000;
inline constexpr uint32_t kFlagIgnoreRedirectToHttp = 0x00008000;
inline constexpr uint32_t kFlagIgnoreRedirectToHttps = 0x00004000;
inline constexpr uint32_t kFlagIgnoreCertDateInvalid = 0x00002000;
inline constexpr uint32_t kFlagIgnoreCertCnInvalid = 0x00001000;
inline constexpr uint32_t kFlagHyperlink = 0x00000400;

// HttpQueryInfo levels.
inline constexpr uint32_t kQueryContentType = 1;
inline constexpr uint32_t kQueryContentLength = 5;
inline constexpr uint32_t kQueryDate = 9;
inline constexpr uint32_t kQueryStatusCode = 19;
inline constexpr uint32_t kQueryRawHeadersCrlf = 22;
inline constexpr uint32_t kQueryContentEncoding = 29;
inline constexpr uint32_t kQueryLocation = 33;
inline constexpr uint32_t kQuerySetCookie = 43;

// Error codes a caller acts on.
inline constexpr uint32_t kErrorInsufficientBuffer = 122;
inline constexpr uint32_t kErrorHeaderNotFound = 12150;

// InternetCrackUrl schemes.
enum class Scheme : int32_t { kUnknown = -1, kHttp = 1, kHttps = 4 };

// The largest URL the canonicaliser writes in one go (INTERNET_MAX_URL_LENGTH + 1).
inline constexpr uint32_t kCanonicalUrlCapacity = 2084;
// Capacities of the parts the splitter is asked for, in characters including the NUL.
inline constexpr uint32_t kHostNameCapacity = 256;
inline constexpr uint32_t kUrlPathCapacity = 2048;
inline constexpr uint32_t kUserNameCapacity = 128;
inline constexpr uint32_t kPasswordCapacity = 128;

struct UrlParts {
  Scheme scheme = Scheme::kUnknown;
  uint16_t port = 0;  // 0 when the URL names none and the scheme has no default
  std::string host;
  std::string path;  // path and query together
  std::string user;
  std::string password;
};

// Memory another thread may take back at any moment (a body block the waiting thread reclaims
// when it gives up): every write into it lies between an Enter that returned true and the Leave
// after it, and once Enter has returned false nothing is written into it again.
class WriteGate {
 public:
  virtual bool Enter() = 0;
  virtual void Leave() = 0;

 protected:
  ~WriteGate() = default;
};

class Client {
 public:
  virtual ~Client() = default;

  // InternetOpenA(no agent, accessType, proxy, no bypass list, 0). `proxy` is null for
  // kOpenTypePreconfig.
  virtual Handle Open(uint32_t accessType, const char* proxy) = 0;
  // InternetSetOptionA with a 4-byte value.
  virtual bool SetOption(Handle handle, uint32_t option, uint32_t value) = 0;
  // InternetCanonicalizeUrlA with flags 0. On input *length is the buffer's size; on failure
  // with kErrorInsufficientBuffer it is the size needed.
  virtual bool Canonicalize(const char* url, char* buffer, uint32_t* length, uint32_t* error) = 0;
  // InternetCrackUrlA with flags 0, asking for the scheme, the port and the four texts with the
  // capacities above. False when the URL is rejected; `parts` then holds what was filled.
  virtual bool Crack(const char* url, UrlParts* parts) = 0;
  // InternetConnectA(session, server, port, user or null, password or null, service, 0, 0).
  virtual Handle Connect(Handle session, const char* server, uint16_t port, const char* user,
                         const char* password, uint32_t service) = 0;
  // HttpOpenRequestA(connection, verb, object, "HTTP/1.1", no referrer, no accept types, flags,
  // 0).
  virtual Handle OpenRequest(Handle connection, const char* verb, const char* object,
                             uint32_t flags) = 0;
  // HttpSendRequestA(request, headers, headersLength, body, bodyLength).
  virtual bool Send(Handle request, const char* headers, uint32_t headersLength, const void* body,
                    uint32_t bodyLength) = 0;
  // HttpQueryInfoA(request, level, buffer, length, index). `buffer` may be null to learn the
  // size; `index` is null except for headers that occur more than once. On success *length is
  // the text's length without its NUL and *index has moved on by one; on failure *length is the
  // size needed (including the NUL) when the buffer was too small, and *error says why.
  virtual bool Query(Handle request, uint32_t level, void* buffer, uint32_t* length,
                     uint32_t* index, uint32_t* error) = 0;
  // InternetReadFile: up to `size` bytes of the body; *read is 0 at its end.
  virtual bool Read(Handle request, void* buffer, uint32_t size, uint32_t* read) = 0;
  // Read into memory behind `gate`, for a client that writes into the caller's buffer in short
  // steps of its own (the libcurl emulation); false from Enter ends the read, returning false.
  // A client that cannot (WinINet fills the buffer inside one blocking call) says so, and the
  // caller reads into private memory and copies through the gate itself.
  virtual bool ReadsThroughGate() const { return false; }
  virtual bool ReadGated(Handle request, void* buffer, uint32_t size, uint32_t* read,
                         WriteGate& gate) {
    (void)request, (void)buffer, (void)size, (void)gate;
    *read = 0;
    return false;
  }
  // InternetCloseHandle.
  virtual void Close(Handle handle) = 0;
};

// The platform's client: WinINet on Windows, the libcurl emulation on Linux. Thread-safe: one
// process-wide object whose handles are each used by one thread.
Client& PlatformClient();

// The client the engine uses: PlatformClient() unless a test installed its own (null restores
// the platform's). Not meant to change while requests run.
Client& ActiveClient();
void SetClientForTesting(Client* client);

}  // namespace prisk::inet
