// The 60 command records of the descriptor and the argument records they point at.
#include "host/catalogue_tables.h"

namespace prisk::catalogue {
namespace {

// Every command but the class's three lifecycle commands carries the Windows platform mark.
constexpr uint16_t kWindows = CT_PLATFORM_WINDOWS;
constexpr uint32_t kRequired = 0;
constexpr uint32_t kOptional = AS_DEFAULT_VALUE_IS_EMPTY;
// An output variable the caller may leave out.
constexpr uint32_t kOptionalVariable = AS_DEFAULT_VALUE_IS_EMPTY | AS_RECEIVE_VAR;

constexpr ArgInfo Arg(const char* name, DataType type, uint32_t state, const char* explanation) {
  return {name, explanation, 0, 0, type, 0, state};
}

// An argument the host fills with `value` when the caller leaves it out.
constexpr ArgInfo ArgWithDefault(const char* name, DataType type, int32_t value,
                                 const char* explanation) {
  return {name, explanation, 0, 0, type, value, AS_HAS_DEFAULT_VALUE};
}

constexpr CmdInfo Command(const char* name, const char* englishName, int16_t category,
                          uint16_t state, DataType result, const char* explanation) {
  return {name, englishName, explanation, category, state, result, 0, 1, 0, 0, 0, nullptr};
}

template <std::size_t N>
constexpr CmdInfo Command(const char* name, const char* englishName, int16_t category,
                          uint16_t state, DataType result, const ArgInfo (&args)[N],
                          const char* explanation) {
  return {
      name, englishName, explanation, category, state, result, 0, 1, 0, 0, static_cast<int32_t>(N),
      args};
}

// Texts that several arguments share.
constexpr char kNull[] = "NULL";
constexpr char kAnyJsonValue[] =
    "可以是澄砾JSON或文本型、字节型、小数型、浮点型、短整数型、整数型、长整数型、逻辑型";
constexpr char kElementIndex[] = "索引值从 0 开始,不能小于0、不能大于等于数组成员数";
constexpr char kCaseSensitive[] = "默认为假，为真区分大小写，为假不区分。";
constexpr char kEscapes[] =
    "默认为假，如果为真，“开始关键字”、“结束关键字”转义易的部分字符常量和转义符：#引号；#换行符；"
    "\\r；\\n；\\t";
constexpr char kTrimResult[] = "如果为真，删除返回结果的首部及尾部空格、换行符、制表符等";
constexpr char kServerAddress[] = "HTTP服务器地址,比如http://www.example.com/，留空取本机时间。";
constexpr char kHoursFromUtc[] =
    "和格林尼治(UTC)时间的差别。传递0返回格林尼治(UTC)时间，传递8返回北京时间。";

// One array for the six HTTP commands that take the same nine arguments.
constexpr ArgInfo kHttpArgs[] = {
    Arg("完整网址", SDT_TEXT, kRequired,
        "完整的网页地址,比如http://www.example.com/"
        "；如果是路由器等需要帐号密码的服务器:http://admin:password@192.168.1.1/"),
    Arg("访问方式", SDT_TEXT, kOptional, "“GET”或 “POST”、“HEAD”,为空默认“GET”"),
    Arg("代理地址", SDT_TEXT, kOptional,
        "格式：HTTP=HTTP://proxyserver:port；FTP=FTP://proxyserver:port；"
        "GOPHER=HTTP://proxyserver:port；SOCKS=proxyserver:port"),
    Arg("附加协议头", SDT_TEXT, kOptional,
        "自定义协议头,设置一些自定义的HTTP头,比如“Referer: http://www.example.com/”、"
        "“cookie: Test Cookie”;设置了Cookie并且不希望系统自动添加Cookie,"
        "可以在“附加标记”里设置“#HTTP标记.禁止自动设置COOKIE”"),
    Arg("提交信息", _SDT_ALL, kOptional,
        "POST专用,提交到服务器的表单信息,可以传递文本型或者字节集"),
    Arg("GZIP压缩", SDT_BOOL, kOptional,
        "开启GZIP压缩能提高网络传输速度,但返回的数据可能是GZIP压缩后的,部分服务器必须强制开启."
        "默认为假"),
    Arg("附加标记", SDT_INT, kOptional,
        "可以使用 #HTTP标记.禁止缓存、#HTTP标记.禁止自动设置COOKIE .. 等常量,"
        "多个常量请使用位或,默认为0"),
    Arg("返回Cookie", SDT_TEXT, kOptionalVariable, "取回服务器返回的Cookie"),
    Arg("返回网页头", SDT_TEXT, kOptionalVariable, "取回服务器返回的协议头"),
};

constexpr ArgInfo kUrlEncodeArgs[] = {
    Arg("要编码的文本", SDT_TEXT, kRequired, kNull),
    Arg("编码格式", SDT_INT, kOptional,
        "0.#URL编码.ANSI；1.#URL编码.UTF-8 (将文本转换成UTF-8再编码)"),
    Arg("强制编码", SDT_BOOL, kOptional, "本参数为真时,连基本字母、数字一起编码"),
};

constexpr ArgInfo kUrlDecodeArgs[] = {
    Arg("要解码的文本", SDT_TEXT, kRequired, ""),
    Arg("编码格式", SDT_INT, kOptional,
        "0.#URL编码.ANSI；1.#URL编码.UTF-8 (按UTF-8解码后转成ANSI返回)"),
};

constexpr ArgInfo kUsc2EncodeArgs[] = {
    Arg("要编码的文本", SDT_TEXT, kRequired, kNull),
    Arg("编码格式", SDT_TEXT, kOptional,
        "请传递“\\”或“%”对应“\\u6F84\\u783E”或“%u6F84%u783E”,默认为“\\”"),
};

constexpr ArgInfo kUsc2DecodeArgs[] = {
    Arg("要解码的文本", SDT_TEXT, kRequired, ""),
};

// 澄砾ANSI转UTF8 and 澄砾ANSI转UNICODE.
constexpr ArgInfo kAnsiTextArgs[] = {
    Arg("待转换数据", SDT_TEXT, kRequired, kNull),
};

constexpr ArgInfo kUtf8DataArgs[] = {
    Arg("UTF8数据", _SDT_ALL, kRequired, "可以传递文本型或字节集,其他类型无效"),
};

constexpr ArgInfo kUnicodeDataArgs[] = {
    Arg("待转换数据", SDT_BIN, kRequired, kNull),
};

// 澄砾GZIP压缩 and 澄砾GZIP解压.
constexpr ArgInfo kGzipArgs[] = {
    Arg("字节集数据", SDT_BIN, kRequired, kNull),
};

constexpr ArgInfo kFormatSizeArgs[] = {
    Arg("字节长度", SDT_INT64, kRequired, kNull),
};

constexpr ArgInfo kCopyObjectArgs[] = {
    Arg("JSON对象", SDT_PRISK_JSON, kRequired, ""),
};

constexpr ArgInfo kParseArgs[] = {
    Arg("JSON文本", SDT_TEXT, kRequired,
        "文本必须符合JSON格式,比如 {\"age\":26,\"name\":\"张三\"}"),
    Arg("转换USC2编码", SDT_BOOL, kOptional,
        "是否对JSON文本中的USC2编码进行转换，如\"\\u6F84\\u783E\",留空默认为假。"),
};

constexpr ArgInfo kSetTypeArgs[] = {
    Arg("JSON类型", SDT_INT, kRequired, "参考 #澄砾JSON类型 相关常量"),
};

constexpr ArgInfo kSetValueArgs[] = {
    Arg("JSON值", _SDT_ALL, kRequired, kAnyJsonValue),
};

constexpr ArgInfo kAddElementArgs[] = {
    Arg("新数据", _SDT_ALL, kRequired, kAnyJsonValue),
};

// 删除数组成员 and the five getters of array members.
constexpr ArgInfo kElementIndexArgs[] = {
    Arg("成员索引", SDT_INT, kRequired, kElementIndex),
};

constexpr ArgInfo kSetElementArgs[] = {
    Arg("成员索引", SDT_INT, kRequired, kElementIndex),
    Arg("新数据", _SDT_ALL, kRequired, kAnyJsonValue),
};

constexpr ArgInfo kSetPropertyArgs[] = {
    Arg("属性名", SDT_TEXT, kRequired, ""),
    Arg("新属性", _SDT_ALL, kRequired, kAnyJsonValue),
};

// The five getters of object members.
constexpr ArgInfo kPropertyNameArgs[] = {
    Arg("属性名", SDT_TEXT, kRequired, ""),
};

constexpr ArgInfo kQueryArgs[] = {
    Arg("节点路径", SDT_TEXT, kRequired, "比如: 一级节点/二级节点 "),
};

constexpr ArgInfo kMidCodeArgs[] = {
    Arg("欲取其部分的代码", SDT_TEXT, kRequired, ""),
    Arg("开始关键字", SDT_TEXT, kRequired, ""),
    Arg("结束关键字", SDT_TEXT, kOptional, ""),
    Arg("起始取出位置", SDT_INT, kOptional, ""),
    Arg("结束字符位置", SDT_INT, kOptionalVariable, ""),
    Arg("区分大小写", SDT_BOOL, kOptional, kCaseSensitive),
    Arg("启用转义符", SDT_BOOL, kOptional, kEscapes),
    Arg("删首尾空", SDT_BOOL, kOptional, kTrimResult),
};

constexpr ArgInfo kMidCodeExArgs[] = {
    Arg("欲取其部分的代码", SDT_TEXT, kRequired, ""),
    Arg("开始关键字1", SDT_TEXT, kRequired, ""),
    Arg("开始关键字2", SDT_TEXT, kRequired, "查找第一个关键字,再查找第二个关键字"),
    Arg("结束关键字", SDT_TEXT, kOptional, ""),
    Arg("起始取出位置", SDT_INT, kOptional, ""),
    Arg("结束字符位置", SDT_INT, kOptionalVariable, ""),
    Arg("区分大小写", SDT_BOOL, kOptional, kCaseSensitive),
    Arg("启用转义符", SDT_BOOL, kOptional, kEscapes),
    Arg("删首尾空", SDT_BOOL, kOptional, kTrimResult),
};

constexpr ArgInfo kBase64EncodeArgs[] = {
    Arg("待编码数据", _SDT_ALL, kRequired, "可以是文本或字节集"),
};

constexpr ArgInfo kBase64DecodeArgs[] = {
    Arg("待解码文本", _SDT_ALL, kRequired, ""),
};

constexpr ArgInfo kDownloadUrlArgs[] = {
    Arg("待转换地址", SDT_TEXT, kRequired, "待转换链接地址"),
    Arg("转换格式", SDT_INT, kRequired,
        "0：#专用链.原始地址；1：#专用链.迅雷；2：#专用链.快车；3：#专用链.旋风；"),
};

constexpr ArgInfo kOpenUrlArgs[] = {
    Arg("网址", SDT_TEXT, kRequired, "完整网页地址,比如：http://www.example.com/"),
};

constexpr ArgInfo kHtmlEncodeArgs[] = {
    Arg("要编码的文本", SDT_TEXT, kRequired, kNull),
};

constexpr ArgInfo kHtmlDecodeArgs[] = {
    Arg("要解码的文本", SDT_TEXT, kRequired,
        "要解码的HTML转义字符，例如“&quot;&nbsp;&#34;&#169;”。"),
};

// Beijing time by default: the host supplies 8 hours and 0 minutes when they are left out.
constexpr ArgInfo kHttpDateArgs[] = {
    Arg("服务器地址", SDT_TEXT, kOptional, kServerAddress),
    ArgWithDefault("时差小时", SDT_INT, 8, kHoursFromUtc),
    ArgWithDefault("时差分钟", SDT_INT, 0, ""),
};

constexpr ArgInfo kHttpTimeStampArgs[] = {
    Arg("服务器地址", SDT_TEXT, kOptional, kServerAddress),
    ArgWithDefault("时差小时", SDT_INT, 8, kHoursFromUtc),
    ArgWithDefault("时差分钟", SDT_INT, 0, ""),
    Arg("毫秒级别", SDT_BOOL, kOptional, "是否返回毫秒级别的时间戳，默认为假。"),
};

}  // namespace

// Index i here is index i of the function array and of the function-name table. The class's
// lifecycle commands are hidden and carry no platform mark; command 20 alone has no explanation
// at all (a null address, not an empty text).
constexpr CmdInfo kCommands[kCommandCount] = {
    // 0
    Command("澄砾HTTP读文件", "PriskGetHttpFile", 1, kWindows, SDT_BIN, kHttpArgs,
            "获取互联网上指定HTTP地址处的网页或数据文件，返回文件内容字节集"),
    // 1
    Command(
        "澄砾HTTP读文本", "PriskGetHttpText", 1, kWindows, SDT_TEXT, kHttpArgs,
        "获取互联网上指定HTTP地址处的网页或数据文件，返回文本内容,会自动将UTF-8编码的网页代码转换成ANSI,自动解压GZIP"),
    // 2
    Command(
        "澄砾HTTP读图片", "PriskGetHttpImage", 1, kWindows | CT_HIDDEN, SDT_BIN, kHttpArgs,
        "获取互联网上指定HTTP地址处的图片，返回字节集,会自动转换PNG图片为BMP位图(因为易大多数控件不支持PNG)"),
    // 3
    Command("澄砾HTTP取状态", "PriskGetHttpStatus", 1, kWindows, SDT_INT, kHttpArgs,
            "返回HTTP请求的状态,参考 #HTTP状态 开头的常量"),
    // 4
    Command("澄砾HTTP取状态文本", "PriskGetHttpStatusText", 1, kWindows | CT_HIDDEN, SDT_TEXT,
            "取出“澄砾HTTP取状态”返回的状态值对应的文本"),
    // 5
    Command("澄砾HTTP取跳转地址", "PriskGetHttpRedirects", 1, kWindows, SDT_TEXT, kHttpArgs,
            "取一个HTTP地址真实跳转地址"),
    // 6
    Command("澄砾HTTP取文件尺寸", "PriskGetHttpFileLength", 1, kWindows, SDT_INT64, kHttpArgs, ""),
    // 7
    Command(
        "澄砾URL编码", "PriskURLEncode", 3, kWindows, SDT_TEXT, kUrlEncodeArgs,
        "将文本进行URL编码,编码后的格式为:%B3%CE%C0%F9,默认进行ANSI/GB2312格式编码,需要编码为UTF-8请在参数2指定"),
    // 8
    Command("澄砾URL解码", "PriskURLDecode", 3, kWindows, SDT_TEXT, kUrlDecodeArgs,
            "将“%B3%CE%C0%F9”格式的文本解码后返回"),
    // 9
    Command("澄砾USC2编码", "PriskUSC2Encode", 3, kWindows, SDT_TEXT, kUsc2EncodeArgs,
            "将文本进行USC2编码,编码后的格式为:“\\u6F84\\u783E”或“%u6F84%u783E”"),
    // 10
    Command("澄砾USC2解码", "PriskUSC2Decode", 3, kWindows, SDT_TEXT, kUsc2DecodeArgs,
            "将“\\u6F84\\u783E”或“%u6F84%u783E”格式解码后转换为ANSI返回"),
    // 11
    Command("澄砾ANSI转UTF8", "PriskANSItoUTF8", 3, kWindows, SDT_TEXT, kAnsiTextArgs, ""),
    // 12
    Command("澄砾UTF8转ANSI", "PriskUTF8toANSI", 3, kWindows, SDT_TEXT, kUtf8DataArgs, ""),
    // 13
    Command("澄砾ANSI转UNICODE", "PriskANSItoUnicode", 3, kWindows, SDT_BIN, kAnsiTextArgs, ""),
    // 14
    Command("澄砾UNICODE转ANSI", "PriskUnicodetoANSI", 3, kWindows, SDT_TEXT, kUnicodeDataArgs, ""),
    // 15
    Command("澄砾GZIP压缩", "PriskGZipCompress", 4, kWindows, SDT_BIN, kGzipArgs, ""),
    // 16
    Command("澄砾GZIP解压", "PriskGZipDecompress", 4, kWindows, SDT_BIN, kGzipArgs, ""),
    // 17
    Command("澄砾格式化文件大小", "PriskFormatSize", 4, kWindows, SDT_TEXT, kFormatSizeArgs,
            "传入字节长度,返回KB/MB/GB"),
    // 18
    Command("构造", "Struct", -1, CT_IS_OBJ_CONSTURCT_CMD | CT_HIDDEN, _SDT_NULL, "创建JSON对象"),
    // 19
    Command("析构", "Release", -1, CT_IS_OBJ_FREE_CMD | CT_HIDDEN, _SDT_NULL, "释放JSON对象"),
    // 20
    Command("复制对象", "CopyObject", -1, CT_IS_OBJ_COPY_CMD | CT_HIDDEN, _SDT_NULL,
            kCopyObjectArgs, nullptr),
    // 21
    Command("解析", "Parse", -1, kWindows, SDT_BOOL, kParseArgs, "将一段JSON文本解析为JSON对象"),
    // 22
    Command("取错误", "GetParserError", -1, kWindows, SDT_TEXT,
            "如果解析失败.通过这个函数得到错误信息"),
    // 23
    Command("到文本", "ToString", -1, kWindows, SDT_TEXT, "将JSON对象生成文本"),
    // 24
    Command("到格式化文本", "ToFormatString", -1, kWindows, SDT_TEXT,
            "将JSON对象生成文本,带格式化"),
    // 25
    Command("置类型", "SetType", -1, kWindows, _SDT_NULL, kSetTypeArgs, ""),
    // 26
    Command("取类型", "GetType", -1, kWindows, SDT_INT,
            "返回JSON的类型,参考 #澄砾JSON类型 相关常量"),
    // 27
    Command("赋值", "SetValue", -1, kWindows, _SDT_NULL, kSetValueArgs, ""),
    // 28
    Command("取文本值", "GetStringValue", -1, kWindows, SDT_TEXT, ""),
    // 29
    Command("取整数值", "GetIntValue", -1, kWindows, SDT_INT, ""),
    // 30
    Command("取小数值", "GetDoubleValue", -1, kWindows, SDT_DOUBLE, ""),
    // 31
    Command("取逻辑值", "GetBoolValue", -1, kWindows, SDT_BOOL, ""),
    // 32
    Command("加入数组成员", "AddElement", -1, kWindows | CT_ALLOW_APPEND_NEW_ARG, _SDT_NULL,
            kAddElementArgs, ""),
    // 33
    Command("删除数组成员", "DeleteElement", -1, kWindows, _SDT_NULL, kElementIndexArgs, ""),
    // 34
    Command("取数组成员数", "GetElementCount", -1, kWindows, SDT_INT, ""),
    // 35
    Command("置数组成员", "SetElement", -1, kWindows, _SDT_NULL, kSetElementArgs, ""),
    // 36
    Command("取数组成员", "GetElement", -1, kWindows, SDT_PRISK_JSON, kElementIndexArgs, ""),
    // 37
    Command("取文本成员", "GetStringElement", -1, kWindows, SDT_TEXT, kElementIndexArgs, ""),
    // 38
    Command("取整数成员", "GetIntElement", -1, kWindows, SDT_INT, kElementIndexArgs, ""),
    // 39
    Command("取小数成员", "GetDoubleElement", -1, kWindows, SDT_DOUBLE, kElementIndexArgs, ""),
    // 40
    Command("取逻辑成员", "GetBoolElement", -1, kWindows, SDT_BOOL, kElementIndexArgs, ""),
    // 41
    Command("置属性", "SetProperty", -1, kWindows, _SDT_NULL, kSetPropertyArgs, ""),
    // 42
    Command("取属性名", "GetPropertyNames", -1, kWindows | CT_RETURN_ARRAY_DATA, SDT_TEXT,
            "取出所有属性名称,返回一维文本数组"),
    // 43
    Command("取属性", "GetProperty", -1, kWindows, SDT_PRISK_JSON, kPropertyNameArgs, ""),
    // 44
    Command("取文本属性", "GetStringProperty", -1, kWindows, SDT_TEXT, kPropertyNameArgs, ""),
    // 45
    Command("取整数属性", "GetIntProperty", -1, kWindows, SDT_INT, kPropertyNameArgs, ""),
    // 46
    Command("取小数属性", "GettDoubleProperty", -1, kWindows, SDT_DOUBLE, kPropertyNameArgs, ""),
    // 47
    Command("取逻辑属性", "GetBoolProperty", -1, kWindows, SDT_BOOL, kPropertyNameArgs, ""),
    // 48
    Command("查看", "ViewJsonInfo", -1, kWindows, SDT_BOOL, "通过对话框的方式查看JSON格式信息"),
    // 49
    Command("查询", "Query", -1, kWindows, SDT_PRISK_JSON, kQueryArgs, "按路径查询节点"),
    // 50
    Command("澄砾取代码片段", "PriskMidCode", 4, kWindows, SDT_TEXT, kMidCodeArgs,
            "取代码中的部分文本，和“取文本中间”相似。"),
    // 51
    Command("澄砾BASE64编码", "PriskBASE64Encode", 3, kWindows, SDT_TEXT, kBase64EncodeArgs,
            "将文本或字节集进行BASE64编码,编码后的格式为:“s87A+c34wuc=”"),
    // 52
    Command("澄砾BASE64解码", "PriskBASE64Decode", 3, kWindows, SDT_BIN, kBase64DecodeArgs, ""),
    // 53
    Command("澄砾专用链转换", "PriskDownloadURLConvert", 3, kWindows, SDT_TEXT, kDownloadUrlArgs,
            "将普通的URL地址和“迅雷”、“快车”、“旋风”的专用链地址互相转换"),
    // 54
    Command("澄砾打开指定网址", "PriskOpenURL", 4, kWindows, _SDT_NULL, kOpenUrlArgs,
            "用系统默认浏览器打开指定的网址"),
    // 55
    Command("澄砾取代码片段Ex", "PriskMidCodeEx", 4, kWindows, SDT_TEXT, kMidCodeExArgs,
            "取代码中的部分文本，和“取文本中间”相似。扩展版"),
    // 56
    Command("澄砾HTML转义字符编码", "PriskHTMLEncode", 3, kWindows, SDT_TEXT, kHtmlEncodeArgs,
            "将普通文本编码成“&quot;&nbsp;&#34;&#169;”这样的HTML转义字符"),
    // 57
    Command("澄砾HTML转义字符解码", "PriskHTMLDecode", 3, kWindows, SDT_TEXT, kHtmlDecodeArgs,
            "解码“&quot;&nbsp;&#34;&#169;”这样的HTML转义字符，返回解码后的文本"),
    // 58
    Command("澄砾HTTP取时间", "PriskGetHttpDate", 1, kWindows, SDT_DATE_TIME, kHttpDateArgs,
            "通过HTTP取服务器时间，返回日期时间型"),
    // 59
    Command("澄砾HTTP取时间戳", "PriskGetHttpTimeStamp", 1, kWindows, SDT_INT64, kHttpTimeStampArgs,
            "通过HTTP取服务器时间，返回Unix时间戳"),
};

static_assert(EveryRecordNamed(kCommands));

}  // namespace prisk::catalogue
