// The catalogue as a Markdown command reference in the layout of EPL's own help: one entry per
// command with its calling form, English name, explanation, argument lines and an example, the
// class's methods, and the constant types, with hand-written parts merged in from a notes file.
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "describe.h"
#include "run_error.h"

namespace eplhost {

namespace {

// EPL's own name of a type code and the short English name its help puts beside it.
struct TypeNames {
  std::string chinese;
  std::string english;
};

TypeNames NamesOf(Host& host, prisk::DataType type) {
  const char* english = "";
  switch (type) {
    case prisk::_SDT_ALL:
      english = "all";
      break;
    case prisk::SDT_BOOL:
      english = "bool";
      break;
    case prisk::SDT_DATE_TIME:
      english = "date";
      break;
    case prisk::SDT_TEXT:
      english = "text";
      break;
    case prisk::SDT_BIN:
      english = "bin";
      break;
    case prisk::SDT_SUB_PTR:
      english = "subptr";
      break;
    case prisk::SDT_BYTE:
      english = "byte";
      break;
    case prisk::SDT_SHORT:
      english = "short";
      break;
    case prisk::SDT_INT:
      english = "int";
      break;
    case prisk::SDT_INT64:
      english = "int64";
      break;
    case prisk::SDT_FLOAT:
      english = "float";
      break;
    case prisk::SDT_DOUBLE:
      english = "double";
      break;
    default: {
      const prisk::LibInfo& info = host.Descriptor();
      if (type >= 1 && static_cast<int64_t>(type) <= info.dataTypeCount) {
        return {TypeDisplayName(host, type), DescriptorText(info.dataTypes[type - 1].englishName)};
      }
      break;
    }
  }
  return {TypeDisplayName(host, type), english};
}

// An HTML character reference at text[i] ("&quot;", "&#34;", "&#x22;"), which Markdown would
// show as the character it names; its length, or 0 when text[i] starts none.
size_t CharacterReferenceAt(const std::string& text, size_t i) {
  if (text[i] != '&') return 0;
  size_t j = i + 1;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto isHex = [&](char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  auto isAlnum = [&](char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); };
  size_t start;
  if (j < text.size() && text[j] == '#') {
    ++j;
    bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
    if (hex) ++j;
    start = j;
    while (j < text.size() && (hex ? isHex(text[j]) : isDigit(text[j]))) ++j;
  } else {
    start = j;
    if (j >= text.size() || !isAlnum(text[j]) || isDigit(text[j])) return 0;
    while (j < text.size() && isAlnum(text[j])) ++j;
  }
  if (j == start || j >= text.size() || text[j] != ';') return 0;
  return j + 1 - i;
}

bool IsAsciiPunctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

// Texts of the descriptor become Markdown text that reads the same in the raw file as rendered:
// a character is escaped only where Markdown would otherwise read it as markup, so an escape
// the descriptor shows such as \r stays as it is (a backslash is literal before anything but
// ASCII punctuation), and a run of character references ("&quot;&nbsp;") goes into a code span,
// which shows it as written, instead of turning into "&amp;quot;". Line breaks become blanks. "NULL" is what
// several explanations hold in place of an explanation; the reference shows none there.
std::string Escape(const std::string& text, bool inTable = false) {
  if (text == "NULL") return "";
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (size_t n = CharacterReferenceAt(text, i); n != 0) {
      size_t end = i + n;
      while (end < text.size() && (n = CharacterReferenceAt(text, end)) != 0) end += n;
      out += '`' + text.substr(i, end - i) + '`';
      i = end - 1;
      continue;
    }
    switch (c) {
      case '\\':
        // A backslash at the end or before punctuation would escape what follows.
        if (i + 1 == text.size() || IsAsciiPunctuation(text[i + 1])) out += '\\';
        out += c;
        break;
      case '`':
      case '*':
      case '[':
      case ']':
        out += '\\';
        out += c;
        break;
      case '<':
        // Only "<" before a letter, "/", "!" or "?" opens a tag or an autolink.
        if (i + 1 < text.size() && (std::isalpha(static_cast<unsigned char>(text[i + 1])) ||
                                    text[i + 1] == '/' || text[i + 1] == '!' || text[i + 1] == '?')) {
          out += "\\<";
        } else {
          out += c;
        }
        break;
      case '|':
        out += inTable ? "\\|" : "|";
        break;
      case '\r':
        break;
      case '\n':
        out += ' ';
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Inline(const char* ansi, bool inTable = false) {
  return ansi == nullptr ? "" : Escape(DescriptorText(ansi), inTable);
}

// The anchor GitHub gives a heading: ASCII letters lower-cased, ASCII punctuation other than
// "-" and "_" dropped, blanks turned into "-"; other characters kept.
std::string Anchor(const std::string& heading) {
  std::string out;
  for (unsigned char c : heading) {
    if (c >= 0x80 || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (c >= 'a' && c <= 'z') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '-';
    }
  }
  return out;
}

// The notes file: "## KEY" starts a section (KEY is a command's English name, or ":intro" and
// ":differences" for the parts before and after the catalogue); a section runs to the next such
// line. Lines before the first section are the file's own comment.
std::map<std::string, std::string> ReadNotes(std::string_view text) {
  std::map<std::string, std::string> sections;
  std::string* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("## ", 0) == 0) {
      std::string key = line.substr(3);
      while (!key.empty() && key.back() == ' ') key.pop_back();
      if (sections.count(key) != 0) throw RunError("examples: section " + key + " appears twice");
      current = &sections[key];
      continue;
    }
    if (current != nullptr) *current += line + "\n";
  }
  // Blank lines around a section are the file's layout, not its content.
  for (auto& [key, body] : sections) {
    size_t first = body.find_first_not_of('\n');
    body = first == std::string::npos ? "" : body.substr(first);
    while (body.size() >= 2 && body[body.size() - 1] == '\n' && body[body.size() - 2] == '\n') {
      body.pop_back();
    }
  }
  return sections;
}

std::string CategoryName(const std::string& text) {
  return text.size() >= 4 ? text.substr(4) : text;
}

std::vector<std::string> CategoryList(const prisk::LibInfo& info) {
  std::vector<std::string> out;
  const char* p = info.categories;
  for (int i = 0; p != nullptr && *p != '\0' && i < info.categoryCount; ++i) {
    out.push_back(CategoryName(DescriptorText(p)));
    p += std::char_traits<char>::length(p) + 1;
  }
  return out;
}

const prisk::LibDataTypeInfo* ClassOf(const prisk::LibInfo& info) {
  for (int t = 0; t < info.dataTypeCount; ++t) {
    if (info.dataTypes[t].methodCount > 0) return &info.dataTypes[t];
  }
  return nullptr;
}

class Writer {
 public:
  Writer(Host& host, const std::map<std::string, std::string>& notes)
      : host_(host), notes_(notes) {}

  std::string Write() {
    const prisk::LibInfo& info = host_.Descriptor();
    libraryName_ = DescriptorText(info.name);
    const prisk::LibDataTypeInfo* klass = ClassOf(info);
    className_ = klass != nullptr ? DescriptorText(klass->name) : "";
    std::vector<std::string> categories = CategoryList(info);

    out_ << "# " << libraryName_ << " " << info.majorVersion << "." << info.minorVersion << "."
         << info.buildNumber << " 命令参考 / Command reference\n\n";
    out_
        << "<!-- Made by `eplhost describe --markdown --examples docs/command_examples.md` from the "
           "library's descriptor; edit the examples file or the catalogue, not this file. -->\n\n";
    out_ << Inline(info.description) << "\n\n";
    Section(":intro");

    // Contents.
    out_ << "## 目录 / Contents\n\n";
    for (size_t c = 0; c < categories.size(); ++c) {
      std::vector<int> commands = CommandsOf(static_cast<int>(c) + 1);
      out_ << "- [" << categories[c] << "](#" << Anchor(categories[c]) << ")";
      if (commands.empty()) {
        out_ << "（本类别没有命令）\n";
        continue;
      }
      out_ << "：";
      for (size_t i = 0; i < commands.size(); ++i) {
        std::string name = DescriptorText(host_.Command(commands[i]).name);
        out_ << (i == 0 ? "" : "、") << "[" << name << "](#" << Anchor(name) << ")";
      }
      out_ << "\n";
    }
    if (klass != nullptr) {
      out_ << "- [类 " << className_ << "](#" << Anchor("类 " + className_) << ")："
           << klass->methodCount << " 个方法\n";
    }
    out_ << "- [常量类型](#常量类型)：";
    bool first = true;
    for (int t = 0; t < info.dataTypeCount; ++t) {
      if ((info.dataTypes[t].state & prisk::LDT_ENUM) == 0) continue;
      std::string name = DescriptorText(info.dataTypes[t].name);
      out_ << (first ? "" : "、") << "[" << name << "](#" << Anchor(name) << ")";
      first = false;
    }
    out_ << "\n";
    if (notes_.count(":differences") != 0) out_ << "- [与原版行为的差异](#与原版行为的差异)\n";
    out_ << "\n";

    for (size_t c = 0; c < categories.size(); ++c) {
      out_ << "## " << categories[c] << "\n\n";
      std::vector<int> commands = CommandsOf(static_cast<int>(c) + 1);
      if (commands.empty()) out_ << "本类别没有命令。\n\n";
      for (int index : commands) Command(index, categories[c], false);
    }

    if (klass != nullptr) {
      out_ << "## 类 " << className_ << "\n\n";
      if (klass->englishName != nullptr && *klass->englishName != '\0') {
        out_ << "英文名称：" << Inline(klass->englishName) << "\n\n";
      }
      if (klass->explanation != nullptr && *klass->explanation != '\0') {
        out_ << Inline(klass->explanation) << "\n\n";
      }
      Section(":class");
      for (int m = 0; m < klass->methodCount && klass->methodIndexes != nullptr; ++m) {
        Command(klass->methodIndexes[m], className_, true);
      }
    }

    out_ << "## 常量类型\n\n";
    Section(":constants");
    for (int t = 0; t < info.dataTypeCount; ++t) {
      if ((info.dataTypes[t].state & prisk::LDT_ENUM) != 0) Constants(info.dataTypes[t]);
    }

    if (notes_.count(":differences") != 0) {
      out_ << "## 与原版行为的差异\n\n";
      Section(":differences");
    }

    for (const auto& [key, body] : notes_) {
      if (!used_.count(key)) throw RunError("examples: section " + key + " names no command");
    }
    std::string text = out_.str();
    while (text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n') {
      text.pop_back();
    }
    return text;
  }

 private:
  std::vector<int> CommandsOf(int category) {
    std::vector<int> out;
    const prisk::LibInfo& info = host_.Descriptor();
    for (int i = 0; i < info.commandCount; ++i) {
      if (info.commands[i].category == category) out.push_back(i);
    }
    return out;
  }

  void Section(const std::string& key) {
    auto it = notes_.find(key);
    used_.insert(key);
    if (it != notes_.end() && !it->second.empty()) out_ << it->second << "\n";
  }

  void Command(int index, const std::string& category, bool method) {
    const prisk::CmdInfo& cmd = host_.Command(index);
    const std::string name = DescriptorText(cmd.name);
    const std::string english = DescriptorText(cmd.englishName);

    out_ << "### " << (method ? className_ + "." + name : name) << "\n\n";

    std::string result = TypeDisplayName(host_, cmd.result);
    if ((cmd.state & prisk::CT_RETURN_ARRAY_DATA) != 0) result += "数组";
    out_ << "调用格式： 〈" << result << "〉 " << (method ? "对象．" : "") << name << " （";
    for (int a = 0; a < cmd.argCount && cmd.args != nullptr; ++a) {
      const prisk::ArgInfo& arg = cmd.args[a];
      bool optional =
          (arg.state & (prisk::AS_HAS_DEFAULT_VALUE | prisk::AS_DEFAULT_VALUE_IS_EMPTY)) != 0;
      std::string item = TypeDisplayName(host_, arg.type);
      if ((arg.state & prisk::AS_RECEIVE_VAR) != 0) item += "变量";
      item += " " + DescriptorText(arg.name);
      if (optional) item = "［" + item + "］";
      out_ << (a == 0 ? "" : "，") << item;
    }
    if ((cmd.state & prisk::CT_ALLOW_APPEND_NEW_ARG) != 0) out_ << "，… ";
    out_ << "） - " << libraryName_ << "->" << category << "\n\n";

    out_ << "英文名称：" << english << "\n\n";

    std::string explanation = Inline(cmd.explanation);
    // EPL's help closes every explanation with the command's user level.
    static const char* const kLevels[] = {"初级", "中级", "高级"};
    if (cmd.userLevel >= 1 && cmd.userLevel <= 3) {
      static const std::string kStops[] = {"。", ".", "！", "？", "）", "!", "?", ")"};
      bool closed = explanation.empty();
      for (const std::string& stop : kStops) {
        if (explanation.size() >= stop.size() &&
            explanation.compare(explanation.size() - stop.size(), stop.size(), stop) == 0) {
          closed = true;
        }
      }
      explanation += std::string(closed ? "" : "。") + "本命令为" + kLevels[cmd.userLevel - 1] +
                     (method ? "对象成员命令。" : "命令。");
    }
    std::string notes;
    auto note = [&](uint16_t flag, const char* text) {
      if ((cmd.state & flag) != 0) notes += text;
    };
    note(prisk::CT_IS_OBJ_CONSTURCT_CMD, "对象的构造方法：变量创建时由易语言自动调用。");
    note(prisk::CT_IS_OBJ_FREE_CMD, "对象的析构方法：变量销毁时由易语言自动调用。");
    note(prisk::CT_IS_OBJ_COPY_CMD, "对象的复制方法：对象赋值时由易语言自动调用。");
    note(prisk::CT_HIDDEN, "本命令为隐藏命令，易语言的命令列表中不显示它。");
    note(prisk::CT_ALLOW_APPEND_NEW_ARG, "本命令参数表中最后一个参数可以被重复添加。");
    if (!explanation.empty() || !notes.empty()) {
      out_ << explanation << notes << "\n\n";
    }

    for (int a = 0; a < cmd.argCount && cmd.args != nullptr; ++a) {
      const prisk::ArgInfo& arg = cmd.args[a];
      TypeNames type = NamesOf(host_, arg.type);
      out_ << "参数<" << a + 1 << ">的名称为“" << Inline(arg.name) << "”，类型为“" << type.chinese;
      if (!type.english.empty()) out_ << "（" << type.english << "）";
      out_ << "”";
      if ((arg.state & prisk::AS_HAS_DEFAULT_VALUE) != 0) {
        out_ << "，初始值为“" << arg.defaultValue << "”";
      } else if ((arg.state & prisk::AS_DEFAULT_VALUE_IS_EMPTY) != 0) {
        out_ << "，可以被省略";
      }
      if ((arg.state & prisk::AS_RECEIVE_VAR) != 0) out_ << "，提供参数数据时只能提供变量";
      out_ << "。";
      std::string text = Inline(arg.explanation);
      if (!text.empty()) out_ << text;
      out_ << "\n\n";
    }

    // The platform marks, as EPL's help shows them; the Linux build serves the same catalogue,
    // which the reference's introduction says.
    std::string systems;
    if ((cmd.state & prisk::CT_PLATFORM_WINDOWS) != 0) systems += "Windows";
    if (!systems.empty()) out_ << "操作系统需求： " << systems << "\n\n";

    // Without an examples file the entries end here; with one, every command needs its example.
    if (notes_.empty()) return;
    auto it = notes_.find(english);
    if (it == notes_.end() || it->second.empty()) {
      throw RunError("examples: no example for " + english + " (" + name + ")");
    }
    used_.insert(english);
    out_ << it->second << "\n";
  }

  void Constants(const prisk::LibDataTypeInfo& type) {
    const std::string name = DescriptorText(type.name);
    out_ << "### " << name << "\n\n";
    if (type.englishName != nullptr && *type.englishName != '\0') {
      out_ << "英文名称：" << Inline(type.englishName) << "\n\n";
    }
    if (type.explanation != nullptr && *type.explanation != '\0') {
      out_ << Inline(type.explanation) << "\n\n";
    }
    // Flag sets (every value a single bit) read better with the values in hexadecimal too.
    bool bits = type.memberCount > 4;
    for (int m = 0; m < type.memberCount && type.members != nullptr; ++m) {
      uint32_t v = static_cast<uint32_t>(type.members[m].value);
      if (v == 0 || (v & (v - 1)) != 0) bits = false;
    }
    out_ << "| 常量 | 英文名称 | 值 | 说明 |\n|---|---|---|---|\n";
    for (int m = 0; m < type.memberCount && type.members != nullptr; ++m) {
      const prisk::LibDataTypeElement& member = type.members[m];
      // Names go in code spans: they hold no backquote or bar.
      out_ << "| `#" << name << "." << DescriptorText(member.name) << "` | `"
           << DescriptorText(member.englishName) << "` | " << member.value;
      if (bits) {
        char hex[16];
        std::snprintf(hex, sizeof(hex), "0x%X", static_cast<uint32_t>(member.value));
        out_ << "（" << hex << "）";
      }
      out_ << " | " << Inline(member.explanation, true) << " |\n";
    }
    out_ << "\n";
  }

  Host& host_;
  const std::map<std::string, std::string>& notes_;
  std::set<std::string> used_;
  std::ostringstream out_;
  std::string libraryName_;
  std::string className_;
};

}  // namespace

std::string DescribeMarkdown(Host& host, std::string_view notes) {
  std::map<std::string, std::string> sections = ReadNotes(notes);
  return Writer(host, sections).Write() + "\n";
}

}  // namespace eplhost
