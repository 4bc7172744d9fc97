// The catalogue as JSON and as readable text.
#include "describe.h"

#include "run_error.h"

#include <cstdio>
#include <vector>

#include "text_codec.h"

namespace eplhost {

using json = Json;

namespace {

// A null pointer becomes JSON null while an empty text stays "", so a script can tell an absent
// field from a blank one.
json TextOrNull(const char* ansi) {
  return ansi == nullptr ? json(nullptr) : json(AnsiToUtf8(ansi));
}

// The category list: NUL-terminated texts one after another, closed by an empty text.
std::vector<std::string> Categories(const prisk::LibInfo& info) {
  // The walk ends at the first of three things: a null list, an empty text, or categoryCount
  // entries. Entry 0 of the result is the category that commands refer to as 1.
  std::vector<std::string> out;
  const char* p = info.categories;
  for (int i = 0; p != nullptr && *p != '\0' && i < info.categoryCount; ++i) {
    out.push_back(AnsiToUtf8(p));
    // Steps over the text and its NUL, counted in bytes of the original encoding and not of the
    // UTF-8 copy: a text of 8 bytes moves p by 9.
    p += std::char_traits<char>::length(p) + 1;
  }
  return out;
}

// The notification's numeric result is read as the address of a table. DescribeJson checks it for
// null and then indexes it with command indexes, so it must hold at least commandCount entries.
const char* const* FunctionNames(Host& host) {
  return reinterpret_cast<const char* const*>(host.Notify(prisk::NL_GET_CMD_FUNC_NAMES, 0, 0));
}

const char* NotifyName(Host& host) {
  return reinterpret_cast<const char*>(host.Notify(prisk::NL_GET_NOTIFY_LIB_FUNC_NAME, 0, 0));
}

// Upper-case digits without padding: 255 gives "0xFF" and 0 gives "0x0". The longest result, "0x"
// with eight digits and the NUL, takes 11 of the 16 bytes.
std::string Hex(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "0x%X", value);
  return buffer;
}

}  // namespace

json DescribeJson(Host& host) {
  const prisk::LibInfo& info = host.Descriptor();
  json out;
  out["format"] = info.formatVersion;
  out["identity"] = TextOrNull(info.identity);
  // Three plain numbers in braces make a JSON array. The braces further down hold pairs that each
  // begin with a string, which the library turns into an object instead.
  out["version"] = {info.majorVersion, info.minorVersion, info.buildNumber};
  out["name"] = TextOrNull(info.name);
  out["description"] = TextOrNull(info.description);
  out["categories"] = Categories(info);

  json commands = json::array();
  for (int i = 0; i < info.commandCount; ++i) {
    const prisk::CmdInfo& cmd = info.commands[i];
    json args = json::array();
    // A null argument table yields an empty "args" array even when argCount is above zero. The
    // method and member loops below guard their tables the same way.
    for (int a = 0; a < cmd.argCount && cmd.args != nullptr; ++a) {
      const prisk::ArgInfo& arg = cmd.args[a];
      args.push_back({{"name", TextOrNull(arg.name)},
                      {"explanation", TextOrNull(arg.explanation)},
                      {"type", arg.type},
                      {"default", arg.defaultValue},
                      {"flags", arg.state}});
    }
    // "index" is the position in the library's command table, the same number that a data type's
    // "methods" array holds, so scripts can join the two.
    commands.push_back({{"index", i},
                        {"name", TextOrNull(cmd.name)},
                        {"english", TextOrNull(cmd.englishName)},
                        {"explanation", TextOrNull(cmd.explanation)},
                        {"category", cmd.category},
                        {"flags", cmd.state},
                        {"result", cmd.result},
                        {"args", args}});
  }
  out["commands"] = commands;

  json names = json::array();
  // Without a table "function_names" is still present, as an empty array. With one it has an entry
  // per command in index order, null where the table holds a null address.
  if (const char* const* table = FunctionNames(host); table != nullptr) {
    for (int i = 0; i < info.commandCount; ++i) names.push_back(TextOrNull(table[i]));
  }
  out["function_names"] = names;
  out["notify_name"] = TextOrNull(NotifyName(host));

  json types = json::array();
  for (int t = 0; t < info.dataTypeCount; ++t) {
    const prisk::LibDataTypeInfo& type = info.dataTypes[t];
    json methods = json::array();
    for (int m = 0; m < type.methodCount && type.methodIndexes != nullptr; ++m) {
      methods.push_back(type.methodIndexes[m]);
    }
    json members = json::array();
    for (int m = 0; m < type.memberCount && type.members != nullptr; ++m) {
      const prisk::LibDataTypeElement& member = type.members[m];
      members.push_back({{"name", TextOrNull(member.name)},
                         {"english", TextOrNull(member.englishName)},
                         {"explanation", TextOrNull(member.explanation)},
                         {"value", member.value},
                         {"flags", member.state},
                         {"type", member.type}});
    }
    types.push_back({{"name", TextOrNull(type.name)},
                     {"english", TextOrNull(type.englishName)},
                     {"explanation", TextOrNull(type.explanation)},
                     {"flags", type.state},
                     {"methods", methods},
                     {"members", members}});
  }
  out["datatypes"] = types;
  return out;
}

// The fixed codes are matched first, and only the remaining ones are tried as the library's own
// types, so a library type can't take the place of a built-in name.
std::string TypeDisplayName(Host& host, prisk::DataType type) {
  switch (type) {
    case prisk::_SDT_NULL:
      return "无返回值";
    case prisk::_SDT_ALL:
      return "通用型";
    case prisk::SDT_BOOL:
      return "逻辑型";
    case prisk::SDT_DATE_TIME:
      return "日期时间型";
    case prisk::SDT_TEXT:
      return "文本型";
    case prisk::SDT_BIN:
      return "字节集";
    case prisk::SDT_SUB_PTR:
      return "子程序指针";
    case prisk::SDT_BYTE:
      return "字节型";
    case prisk::SDT_SHORT:
      return "短整数型";
    case prisk::SDT_INT:
      return "整数型";
    case prisk::SDT_INT64:
      return "长整数型";
    case prisk::SDT_FLOAT:
      return "小数型";
    case prisk::SDT_DOUBLE:
      return "双精度小数型";
    default:
      break;
  }
  const prisk::LibInfo& info = host.Descriptor();
  // Library types are numbered from 1, so code 1 is dataTypes[0]. Widening to 64 bits keeps a
  // large unsigned code positive, and it fails the comparison instead of turning into a negative
  // number that passes.
  if (type >= 1 && static_cast<int64_t>(type) <= info.dataTypeCount) {
    return DescriptorText(info.dataTypes[type - 1].name);
  }
  // A code that matches nothing still gets a readable label: code 5 in a library with three types
  // would give "类型 0x5", provided 5 is no built-in code.
  return "类型 " + Hex(type);
}

namespace {

// Exactly one of three states is written, and a default value wins when both flags are set. The
// receive-variable note is added to whichever was chosen: a default of 3 gives "默认值 3，参考（接收变量）".
std::string ArgFlagsText(const prisk::ArgInfo& arg) {
  std::string out;
  if ((arg.state & prisk::AS_HAS_DEFAULT_VALUE) != 0) {
    out += "默认值 " + std::to_string(arg.defaultValue);
  } else if ((arg.state & prisk::AS_DEFAULT_VALUE_IS_EMPTY) != 0) {
    out += "可空";
  } else {
    out += "必填";
  }
  if ((arg.state & prisk::AS_RECEIVE_VAR) != 0) out += "，参考（接收变量）";
  return out;
}

// The raw number always comes first, so bits that have no note here remain visible. Notes follow
// in the fixed order of the calls below, for example "（隐藏，构造）" for a hidden constructor.
std::string CommandFlagsText(uint16_t state) {
  std::string out = Hex(state);
  std::string notes;
  auto note = [&](uint16_t flag, const char* text) {
    if ((state & flag) != 0) notes += notes.empty() ? text : std::string("，") + text;
  };
  note(prisk::CT_HIDDEN, "隐藏");
  note(prisk::CT_ALLOW_APPEND_NEW_ARG, "可追加参数");
  note(prisk::CT_RETURN_ARRAY_DATA, "返回数组");
  note(prisk::CT_IS_OBJ_CONSTURCT_CMD, "构造");
  note(prisk::CT_IS_OBJ_FREE_CMD, "析构");
  note(prisk::CT_IS_OBJ_COPY_CMD, "复制");
  return notes.empty() ? out : out + "（" + notes + "）";
}

// Both DescribeCommand and DescribeText print through this function, which keeps their layouts
// identical. It appends to the caller's text; the number after # is zero-based, while arguments
// are counted from 1.
void AppendCommand(Host& host, std::string& out, int index) {
  const prisk::CmdInfo& cmd = host.Command(index);
  std::string result = TypeDisplayName(host, cmd.result);
  // The result code names only the element type; that an array is returned is known from the flag
  // alone.
  if ((cmd.state & prisk::CT_RETURN_ARRAY_DATA) != 0) result += "数组";
  out += "  #" + std::to_string(index) + " " + DescriptorText(cmd.name) + " (" +
         DescriptorText(cmd.englishName) + ") -> " + result + "  标记 " +
         CommandFlagsText(cmd.state) + "\n";
  // Three cases: a null explanation is reported as "(无)", an empty one prints no line, and other
  // text is printed. Argument explanations below treat null and empty alike and print nothing.
  if (cmd.explanation == nullptr) {
    out += "      说明: (无)\n";
  } else if (*cmd.explanation != '\0') {
    out += "      说明: " + DescriptorText(cmd.explanation) + "\n";
  }
  for (int a = 0; a < cmd.argCount && cmd.args != nullptr; ++a) {
    const prisk::ArgInfo& arg = cmd.args[a];
    out += "      参数" + std::to_string(a + 1) + " " + DescriptorText(arg.name) + ": " +
           TypeDisplayName(host, arg.type) + "，" + ArgFlagsText(arg) + "\n";
    if (arg.explanation != nullptr && *arg.explanation != '\0') {
      out += "          " + DescriptorText(arg.explanation) + "\n";
    }
  }
}

}  // namespace

std::string DescribeCommand(Host& host, std::string_view name) {
  std::optional<int> index = host.FindCommand(name);
  // The index may be dereferenced only after this check.
  if (!index) throw RunError(host.UnknownCommandMessage(name));
  std::string out;
  AppendCommand(host, out, *index);
  return out;
}

std::string DescribeText(Host& host) {
  const prisk::LibInfo& info = host.Descriptor();
  std::string out;
  out += DescriptorText(info.name) + " " + std::to_string(info.majorVersion) + "." +
         std::to_string(info.minorVersion) + "." + std::to_string(info.buildNumber) + "\n";
  out += DescriptorText(info.description) + "\n";
  out += "格式 " + std::to_string(info.formatVersion) + "，标识 " + DescriptorText(info.identity) +
         "，需要易语言 " + std::to_string(info.requiredHostMajor) + "." +
         std::to_string(info.requiredHostMinor) + "\n";

  std::vector<std::string> categories = Categories(info);
  for (size_t c = 0; c < categories.size(); ++c) {
    const std::string& text = categories[c];
    // Four digits of icon number, then the name.
    std::string name = text.size() >= 4 ? text.substr(4) : text;
    // Icon digits are one byte each in UTF-8, so cutting at 4 splits no character: "0012系统" gives
    // icon "0012" and name "系统". A text shorter than four bytes appears whole in both places,
    // because substr(4) would throw on it.
    out += "\n【" + name + "】（类别 " + std::to_string(c + 1) + "，图标 " + text.substr(0, 4) +
           "）\n";
    int listed = 0;
    for (int i = 0; i < info.commandCount; ++i) {
      // Commands count categories from 1 and c counts from 0. A command whose category matches no
      // entry is not listed in this part; it can still appear below as a method of a data type.
      if (info.commands[i].category == static_cast<int>(c) + 1) {
        AppendCommand(host, out, i);
        ++listed;
      }
    }
    if (listed == 0) out += "  (无命令)\n";
  }

  for (int t = 0; t < info.dataTypeCount; ++t) {
    const prisk::LibDataTypeInfo& type = info.dataTypes[t];
    out += "\n数据类型 " + std::to_string(t + 1) + " " + DescriptorText(type.name);
    if (type.englishName != nullptr && *type.englishName != '\0') {
      out += " (" + DescriptorText(type.englishName) + ")";
    }
    // The enum flag is tested first, so a type that has both the flag and methods is shown as
    // "常量类型".
    std::string kind = (type.state & prisk::LDT_ENUM) != 0 ? "常量类型"
                       : type.methodCount > 0              ? "类"
                                                           : "类型";
    if ((type.state & prisk::LDT_IS_HIDED) != 0) kind += "，隐藏";
    out += "  " + kind + "  标记 " + Hex(type.state) + "\n";
    if (type.explanation != nullptr && *type.explanation != '\0') {
      out += "      说明: " + DescriptorText(type.explanation) + "\n";
    }
    for (int m = 0; m < type.methodCount && type.methodIndexes != nullptr; ++m) {
      int index = type.methodIndexes[m];
      // Method numbers come from the library's table, so one outside the command table is skipped
      // here. DescribeJson writes the same numbers unfiltered.
      if (index >= 0 && index < info.commandCount) AppendCommand(host, out, index);
    }
    // Members are listed for every data type, not just the constant types, each with its signed
    // decimal value and type name.
    for (int m = 0; m < type.memberCount && type.members != nullptr; ++m) {
      const prisk::LibDataTypeElement& member = type.members[m];
      out += "  ." + DescriptorText(member.name);
      if (member.englishName != nullptr && *member.englishName != '\0') {
        out += " (" + DescriptorText(member.englishName) + ")";
      }
      out +=
          " = " + std::to_string(member.value) + "  " + TypeDisplayName(host, member.type) + "\n";
      if (member.explanation != nullptr && *member.explanation != '\0') {
        out += "      " + DescriptorText(member.explanation) + "\n";
      }
    }
  }
  return out;
}

}  // namespace eplhost
