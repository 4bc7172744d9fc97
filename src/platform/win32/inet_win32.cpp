// The HTTP client service on Windows: WinINet, called with exactly the arguments the engine
// passes.
#include <cstring>

#include "platform/inet.h"
#include "platform/win32/windows_api.h"

namespace prisk::inet {
namespace {

// Copies exactly `length` bytes and replaces what `part` held; a length of 0 leaves it empty.
void CopyPart(const char* text, DWORD length, std::string& part) { part.assign(text, length); }

// Adds no fields: state lives in the WinINet handles, which go back to the caller as they come.
// The order is Open, Connect on that session, OpenRequest on that connection, Send, then Query and
// Read; each handle is the parent of the next.
class WinInetClient final : public Client {
 public:
  Handle Open(uint32_t accessType, const char* proxy) override {
    return InternetOpenA(nullptr, accessType, proxy, nullptr, 0);
  }

  bool SetOption(Handle handle, uint32_t option, uint32_t value) override {
    // WinINet takes an option by address and size, so only options that hold a DWORD fit through
    // here.
    DWORD buffer = value;
    return InternetSetOptionA(handle, option, &buffer, sizeof buffer) != FALSE;
  }

  bool Canonicalize(const char* url, char* buffer, uint32_t* length, uint32_t* error) override {
    // Goes in as the buffer's capacity and comes back as the length written or, when the buffer is
    // too small, the length needed. That is why it is stored on failure too.
    DWORD size = *length;
    BOOL ok = InternetCanonicalizeUrlA(url, buffer, &size, 0);
    *length = size;
    *error = ok ? 0 : GetLastError();
    return ok != FALSE;
  }

  bool Crack(const char* url, UrlParts* parts) override {
    char host[kHostNameCapacity] = {};
    char path[kUrlPathCapacity] = {};
    char user[kUserNameCapacity] = {};
    char password[kPasswordCapacity] = {};
    URL_COMPONENTSA components;
    std::memset(&components, 0, sizeof components);
    components.dwStructSize = sizeof components;
    // A buffer with a non-zero length asks WinINet to copy that part out, rather than point into
    // `url`.
    components.lpszHostName = host;
    components.dwHostNameLength = kHostNameCapacity;
    components.lpszUrlPath = path;
    components.dwUrlPathLength = kUrlPathCapacity;
    components.lpszUserName = user;
    components.dwUserNameLength = kUserNameCapacity;
    components.lpszPassword = password;
    components.dwPasswordLength = kPasswordCapacity;
    // A length of 0 means `url` is NUL-terminated.
    BOOL ok = InternetCrackUrlA(url, 0, 0, &components);
    // Whatever the splitter left in the parts is used, also when it failed.
    host[kHostNameCapacity - 1] = path[kUrlPathCapacity - 1] = '\0';
    user[kUserNameCapacity - 1] = password[kPasswordCapacity - 1] = '\0';
    // The zero from memset matches neither constant, so a split that never set the scheme gives
    // kUnknown, as ftp does.
    parts->scheme = components.nScheme == INTERNET_SCHEME_HTTP    ? Scheme::kHttp
                    : components.nScheme == INTERNET_SCHEME_HTTPS ? Scheme::kHttps
                                                                  : Scheme::kUnknown;
    parts->port = components.nPort;
    CopyPart(host, static_cast<DWORD>(std::strlen(host)), parts->host);
    CopyPart(path, static_cast<DWORD>(std::strlen(path)), parts->path);
    CopyPart(user, static_cast<DWORD>(std::strlen(user)), parts->user);
    CopyPart(password, static_cast<DWORD>(std::strlen(password)), parts->password);
    return ok != FALSE;
  }

  Handle Connect(Handle session, const char* server, uint16_t port, const char* user,
                 const char* password, uint32_t service) override {
    return InternetConnectA(session, server, port, user, password, service, 0, 0);
  }

  Handle OpenRequest(Handle connection, const char* verb, const char* object,
                     uint32_t flags) override {
    return HttpOpenRequestA(connection, verb, object, "HTTP/1.1", nullptr, nullptr, flags, 0);
  }

  bool Send(Handle request, const char* headers, uint32_t headersLength, const void* body,
            uint32_t bodyLength) override {
    // The cast only satisfies WinINet's non-const parameter.
    return HttpSendRequestA(request, headers, headersLength, const_cast<void*>(body), bodyLength) !=
           FALSE;
  }

  bool Query(Handle request, uint32_t level, void* buffer, uint32_t* length, uint32_t* index,
             uint32_t* error) override {
    DWORD size = *length;
    // WinINet reads this as the occurrence of a repeated header to fetch and moves it on; starting
    // at 0 and passing it back walks them all.
    DWORD headerIndex = index != nullptr ? *index : 0;
    BOOL ok =
        HttpQueryInfoA(request, level, buffer, &size, index != nullptr ? &headerIndex : nullptr);
    *length = size;
    if (index != nullptr) *index = headerIndex;
    *error = ok ? 0 : GetLastError();
    return ok != FALSE;
  }

  bool Read(Handle request, void* buffer, uint32_t size, uint32_t* read) override {
    // A successful read of 0 bytes marks the end of the response, so callers need both the result
    // and the count.
    DWORD count = 0;
    BOOL ok = InternetReadFile(request, buffer, size, &count);
    *read = count;
    return ok != FALSE;
  }

  void Close(Handle handle) override { InternetCloseHandle(handle); }
};

}  // namespace

// The client is built on the first call, and every caller shares it.
Client& PlatformClient() {
  static WinInetClient client;
  return client;
}

}  // namespace prisk::inet
