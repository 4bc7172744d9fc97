// The members of the five enumerations the library publishes: JSON value types, URL code pages,
// HTTP status codes, WinINet request flags and download-link forms.
#include "host/catalogue_tables.h"

// The member tables are laid out by hand, one member per line.
// clang-format off

namespace prisk::catalogue {
namespace {

// Every member is a 32-bit integer whose value is the record's value field.
constexpr LibDataTypeElement Member(const char* name, const char* englishName, int32_t value,
                                    const char* explanation) {
  return {SDT_INT, nullptr, name, englishName, explanation, LES_HAS_DEFAULT_VALUE, value};
}

// The request flags are WinINet bit masks; the top bit is stored as a negative signed value.
constexpr LibDataTypeElement Flag(const char* name, const char* englishName, uint32_t bits,
                                  const char* explanation) {
  return Member(name, englishName, static_cast<int32_t>(bits), explanation);
}

}  // namespace

// 澄砾JSON类型: the value types 置类型 takes and 取类型 returns.
constexpr LibDataTypeElement kJsonTypeMembers[kJsonTypeMemberCount] = {
    Member("空类型", "nullValue", 0, "'null' value"),
    Member("整数型", "intValue", 1, "signed integer value"),
    Member("无符号整数", "uintValue", 2, "unsigned integer value"),
    Member("小数型", "realValue", 3, "double value"),
    Member("文本型", "stringValue", 4, "UTF-8 string value"),
    Member("逻辑型", "booleanValue", 5, "bool value"),
    Member("数组", "arrayValue", 6, " array value (ordered list)"),
    Member("对象", "objectValue", 7, " object value (collection of name/value pairs)"),
};

// URL编码: the code page of URL encoding and decoding.
constexpr LibDataTypeElement kUrlCodeMembers[kUrlCodeMemberCount] = {
    Member("ANSI", "ANSI", 0, ""),
    Member("UTF8", "UTF8", 1, ""),
};

// HTTP状态: status codes to compare with the result of 澄砾HTTP取状态. The set is deliberately
// incomplete (no 306, nothing from 416 to 448, nothing above 505), and the texts keep their
// irregular spacing: the host shows them as they are.
constexpr LibDataTypeElement kHttpStatusMembers[kHttpStatusMemberCount] = {
    Member("继续", "HTTP_STATUS_CONTINUE", 100, "（继续） 请求者应当继续提出请求。 服务器返回此代码表示已收到请求的第一部分，正在等待其余部分。"),
    Member("切换协议", "HTTP_STATUS_SWITCH_PROTOCOLS", 101, "（切换协议） 请求者已要求服务器切换协议，服务器已确认并准备切换。"),
    Member("成功", "HTTP_STATUS_OK", 200, "（成功）  服务器已成功处理了请求。 通常，这表示服务器提供了请求的网页。"),
    Member("已创建", "HTTP_STATUS_CREATED", 201, "（已创建）  请求成功并且服务器创建了新的资源。"),
    Member("已接受", "HTTP_STATUS_ACCEPTED", 202, "（已接受）  服务器已接受请求，但尚未处理。"),
    Member("非授权信息", "HTTP_STATUS_PARTIAL", 203, "（非授权信息）  服务器已成功处理了请求，但返回的信息可能来自另一来源。"),
    Member("无内容", "HTTP_STATUS_NO_CONTENT", 204, "（无内容）  服务器成功处理了请求，但没有返回任何内容。"),
    Member("重置内容", "HTTP_STATUS_RESET_CONTENT", 205, "（重置内容） 服务器成功处理了请求，但没有返回任何内容。"),
    Member("部分内容", "HTTP_STATUS_PARTIAL_CONTENT", 206, "（部分内容）  服务器成功处理了部分 GET 请求。"),
    Member("多种选择", "HTTP_STATUS_AMBIGUOUS", 300, "（多种选择）  针对请求，服务器可执行多种操作。 服务器可根据请求者 (user agent) 选择一项操作，或提供操作列表供请求者选择。"),
    Member("永久移动", "HTTP_STATUS_MOVED", 301, "（永久移动）  请求的网页已永久移动到新位置。 服务器返回此响应（对 GET 或 HEAD 请求的响应）时，会自动将请求者转到新位置。"),
    Member("临时移动", "HTTP_STATUS_REDIRECT", 302, "（临时移动）  服务器目前从不同位置的网页响应请求，但请求者应继续使用原有位置来进行以后的请求。"),
    Member("查看其他位置", "HTTP_STATUS_REDIRECT_METHOD", 303, "（查看其他位置） 请求者应当对不同的位置使用单独的 GET 请求来检索响应时，服务器返回此代码。"),
    Member("未修改", "HTTP_STATUS_NOT_MODIFIED", 304, "（未修改） 自从上次请求后，请求的网页未修改过。 服务器返回此响应时，不会返回网页内容。"),
    Member("使用代理", "HTTP_STATUS_USE_PROXY", 305, "（使用代理） 请求者只能使用代理访问请求的网页。 如果服务器返回此响应，还表示请求者应使用代理。"),
    Member("临时重定向", "HTTP_STATUS_REDIRECT_KEEP_VERB", 307, "（临时重定向）  服务器目前从不同位置的网页响应请求，但请求者应继续使用原有位置来进行以后的请求。"),
    Member("错误请求", "HTTP_STATUS_BAD_REQUEST", 400, "（错误请求） 服务器不理解请求的语法。"),
    Member("未授权", "HTTP_STATUS_DENIED", 401, "（未授权） 请求要求身份验证。 对于需要登录的网页，服务器可能返回此响应。"),
    Member("协议不完整", "HTTP_STATUS_PAYMENT_REQ", 402, "没有完全实现HTTP协议"),
    Member("禁止", "HTTP_STATUS_FORBIDDEN", 403, "（禁止） 服务器拒绝请求。"),
    Member("未找到", "HTTP_STATUS_NOT_FOUND", 404, "（未找到） 服务器找不到请求的网页。"),
    Member("方法禁用", "HTTP_STATUS_BAD_METHOD", 405, "（方法禁用） 禁用请求中指定的方法。"),
    Member("不接受", "HTTP_STATUS_NONE_ACCEPTABLE", 406, "（不接受） 无法使用请求的内容特性响应请求的网页。"),
    Member("需要代理授权", "HTTP_STATUS_PROXY_AUTH_REQ", 407, "（需要代理授权） 此状态代码与 401（未授权）类似，但指定请求者应当授权使用代理。"),
    Member("请求超时", "HTTP_STATUS_REQUEST_TIMEOUT", 408, "（请求超时）  服务器等候请求时发生超时。"),
    Member("冲突", "HTTP_STATUS_CONFLICT", 409, "（冲突）  服务器在完成请求时发生冲突。 服务器必须在响应中包含有关冲突的信息。"),
    Member("已删除", "HTTP_STATUS_GONE", 410, "（已删除）  如果请求的资源已永久删除，服务器就会返回此响应。"),
    Member("需要有效长度", "HTTP_STATUS_LENGTH_REQUIRED", 411, "（需要有效长度） 服务器不接受不含有效内容长度标头字段的请求。"),
    Member("未满足前提条件", "HTTP_STATUS_PRECOND_FAILED", 412, "（未满足前提条件） 服务器未满足请求者在请求中设置的其中一个前提条件。"),
    Member("请求实体过大", "HTTP_STATUS_REQUEST_TOO_LARGE", 413, "（请求实体过大） 服务器无法处理请求，因为请求实体过大，超出服务器的处理能力。"),
    Member("网址过长", "HTTP_STATUS_URI_TOO_LONG", 414, "（请求的 URL 过长） 请求的 URL（通常为网址）过长，服务器无法处理。"),
    Member("不支持的媒体类型", "HTTP_STATUS_UNSUPPORTED_MEDIA", 415, "（不支持的媒体类型） 请求的格式不受请求页面的支持。"),
    Member("请求被重试", "HTTP_STATUS_RETRY_WITH", 449, "在作了适当的动作后请求被重试"),
    Member("服务器内部错误", "HTTP_STATUS_SERVER_ERROR", 500, "（服务器内部错误）  服务器遇到错误，无法完成请求。"),
    Member("尚未实施", "HTTP_STATUS_NOT_SUPPORTED", 501, "（尚未实施） 服务器不具备完成请求的功能。 例如，服务器无法识别请求方法时可能会返回此代码。"),
    Member("错误网关", "HTTP_STATUS_BAD_GATEWAY", 502, "（错误网关） 服务器作为网关或代理，从上游服务器收到无效响应。"),
    Member("服务不可用", "HTTP_STATUS_SERVICE_UNAVAIL", 503, "（服务不可用） 服务器目前无法使用（由于超载或停机维护）。 通常，这只是暂时状态。"),
    Member("网关超时", "HTTP_STATUS_GATEWAY_TIMEOUT", 504, "（网关超时）  服务器作为网关或代理，但是没有及时从上游服务器收到请求。"),
    Member("版本错误", "HTTP_STATUS_VERSION_NOT_SUP", 505, "（HTTP 版本不受支持） 服务器不支持请求中所用的 HTTP 协议版本。"),
};

// HTTP标记: WinINet request flags in descending order of value, then the two transfer modes.
constexpr LibDataTypeElement kInternetFlagMembers[kInternetFlagMemberCount] = {
    Flag("强制重读数据", "INTERNET_FLAG_RELOAD", 0x80000000, "从原服务器强制下载所要求的文件，对象，或目录列表，而不是从缓存下载。"),
    Flag("RAW_DATA", "INTERNET_FLAG_RAW_DATA", 0x40000000, "FTP/gopher find: receive the item as raw (structured) data"),
    Flag("EXISTING_CONNECT", "INTERNET_FLAG_EXISTING_CONNECT", 0x20000000, "FTP: use existing InternetConnect handle for server if possible"),
    Flag("异步模式", "INTERNET_FLAG_ASYNC", 0x10000000, "这个请求是异步的"),
    Flag("被动方式", "INTERNET_FLAG_PASSIVE", 0x08000000, "用于FTP连接"),
    Flag("禁止写入缓存", "INTERNET_FLAG_NO_CACHE_WRITE", 0x04000000, "不要写这个项目的缓存"),
    Flag("高速缓存", "INTERNET_FLAG_MAKE_PERSISTENT", 0x02000000, "使这个项目持续的高速缓存中"),
    Flag("读取缓存", "INTERNET_FLAG_FROM_CACHE", 0x01000000, "离线方式浏览,不做网络请求。所有的实体都由缓存返回。如果请求条目不在缓存中，一个适当的错误将返回。"),
    Flag("安全连接", "INTERNET_FLAG_SECURE", 0x00800000, "使用安全传输语义。这次传输使用安全套字节层/专用通信技术（的SSL / PCT ），这只有在HTTP请求时有意义。"),
    Flag("保持连接", "INTERNET_FLAG_KEEP_CONNECTION", 0x00400000, "保持连接激活"),
    Flag("禁止自动重定向", "INTERNET_FLAG_NO_AUTO_REDIRECT", 0x00200000, "不自动处理重定向"),
    Flag("后台预读取", "INTERNET_FLAG_READ_PREFETCH", 0x00100000, "后台预读取"),
    Flag("禁止自动设置COOKIE", "INTERNET_FLAG_NO_COOKIES", 0x00080000, "不自动cookie处理"),
    Flag("禁止自动验证", "INTERNET_FLAG_NO_AUTH", 0x00040000, "不自动验证处理"),
    Flag("失败后读取缓存", "INTERNET_FLAG_CACHE_IF_NET_FAIL", 0x00010000, "如果请求失败,返回缓存文件"),
    Flag("允许跳转到HTTP", "INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP", 0x00008000, "禁用检测这中特殊的重定向。当使用此标志， WinINet 透明允许从HTTPS到HTTP URL的重定向。"),
    Flag("允许跳转到HTTPS", "INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS", 0x00004000, "禁用检测这中特殊的重定向。当使用此标志， WinINet 透明的允许的HTTP到HTTPS URL的重定向。"),
    Flag("忽略证书过期", "INTERNET_FLAG_IGNORE_CERT_DATE_INVALID", 0x00002000, "停用检查的SSL/PCT-based的证书的适当的有效日期。"),
    Flag("忽略证书错误", "INTERNET_FLAG_IGNORE_CERT_CN_INVALID", 0x00001000, "停用检查从服务器对必须的主机名称返回的SSL/PCT-based证书。 WinINet函数使用简单的比较匹配主机名称和通配符的规则检查证书。"),
    Flag("重新加载HTTP资源", "INTERNET_FLAG_RESYNCHRONIZE", 0x00000800, "重新加载的HTTP资源，如果资源在最后一次下载后已被修改。所有FTP和Gopher资源将被重载。"),
    Flag("HYPERLINK", "INTERNET_FLAG_HYPERLINK", 0x00000400, "当决定何时从网络重载时，如果服务器没有返回 Expires time 和 LastModified，那么强制重载。"),
    Flag("禁止对话框", "INTERNET_FLAG_NO_UI", 0x00000200, "禁用Cookie的对话框。"),
    Flag("禁止读缓存", "INTERNET_FLAG_PRAGMA_NOCACHE", 0x00000100, "即使代理中存在缓存副本，也强制要求由源服务器返回。"),
    Flag("CACHE_ASYNC", "INTERNET_FLAG_CACHE_ASYNC", 0x00000080, "ok to perform lazy cache-write"),
    Flag("FORMS_SUBMIT", "INTERNET_FLAG_FORMS_SUBMIT", 0x00000040, "this is a forms submit"),
    Flag("不能缓存时写入临时文件", "INTERNET_FLAG_NEED_FILE", 0x00000010, "如果要创建的文件不能被缓存，创建临时文件。"),
    Flag("使用文本数据", "INTERNET_FLAG_TRANSFER_ASCII", 0x00000001, "应用于FTP连接"),
    Flag("使用二进制数据", "INTERNET_FLAG_TRANSFER_BINARY", 0x00000002, "应用于FTP连接"),
};

// 专用链: the forms of 澄砾专用链转换. The three links all wrap http://www.example.com/file.zip:
// thunder Base64-encodes "AA" + address + "ZZ", Flashget "[FLASHGET]" + address + "[FLASHGET]"
// followed by "&1926", qqdl the bare address.
constexpr LibDataTypeElement kDownloadUrlMembers[kDownloadUrlMemberCount] = {
    Member("原始地址", "URL", 0, "原始地址,比如：http://www.example.com/file.zip"),
    Member("迅雷", "thunder", 1,
           "迅雷地址,比如：thunder://QUFodHRwOi8vd3d3LmV4YW1wbGUuY29tL2ZpbGUuemlwWlo="),
    Member("快车", "Flashget", 2,
           "快车地址,比如：Flashget://"
           "W0ZMQVNIR0VUXWh0dHA6Ly93d3cuZXhhbXBsZS5jb20vZmlsZS56aXBbRkxBU0hHRVRd&1926"),
    Member("旋风", "qqdl", 3, "QQ旋风地址,比如：qqdl://aHR0cDovL3d3dy5leGFtcGxlLmNvbS9maWxlLnppcA=="),
};

static_assert(EveryRecordNamed(kJsonTypeMembers) && EveryRecordNamed(kUrlCodeMembers) &&
              EveryRecordNamed(kHttpStatusMembers) && EveryRecordNamed(kInternetFlagMembers) &&
              EveryRecordNamed(kDownloadUrlMembers));

}  // namespace prisk::catalogue
// clang-format on
