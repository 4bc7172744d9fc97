// `eplhost call`: command-line arguments to argument records, and the result printed.
#include "cli_call.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>

#include "hex.h"
#include "marshal.h"
#include "ole_date.h"
#include "run_error.h"
#include "text_codec.h"

namespace eplhost {

using json = Json;

namespace {

// Case-insensitive equality of ASCII letters (English names); other bytes exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Letters are folded by hand, so the C locale has no say in which names match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// The descriptor's Chinese name is converted to UTF-8 and must match exactly, while the English
// one matches in either case. A null name matches nothing, and neither does an empty English name,
// which would otherwise equal an empty name typed by the user.
bool NamesMatch(const char* ansi, const char* english, std::string_view utf8) {
  return (ansi != nullptr && DescriptorText(ansi) == utf8) ||
         (english != nullptr && *english != '\0' && SameIgnoringCase(english, utf8));
}

// A constant as EPL writes it, #TYPE.MEMBER (#HTTP标记.禁止重定向, #URL编码.UTF8), by the
// Chinese or English names of the library's constant types and their members.
int64_t ConstantValue(const Host& host, const std::string& text) {
  // For "#A.B" the dot is at 2, so the type name is the one character from 1 ("A") and the member
  // name starts at 3 ("B"). Both are views into text and live no longer than it does.
  const size_t dot = text.find('.');
  if (dot == std::string::npos) throw RunError("\"" + text + "\" is not a constant #TYPE.MEMBER");
  const std::string_view typeName = std::string_view(text).substr(1, dot - 1);
  const std::string_view memberName = std::string_view(text).substr(dot + 1);
  const prisk::LibInfo& info = host.Descriptor();
  for (int t = 0; t < info.dataTypeCount; ++t) {
    const prisk::LibDataTypeInfo& type = info.dataTypes[t];
    // The first type whose name matches settles the search: if the member is not in it, the throw
    // after the loop over its members ends the lookup without trying later types.
    if (!NamesMatch(type.name, type.englishName, typeName)) continue;
    // Collected only for the error message, which lists what could have been written instead.
    std::string members;
    for (int m = 0; m < type.memberCount && type.members != nullptr; ++m) {
      const prisk::LibDataTypeElement& member = type.members[m];
      if (NamesMatch(member.name, member.englishName, memberName)) return member.value;
      members += (members.empty() ? "" : ", ") + DescriptorText(member.name);
    }
    throw RunError("\"" + text + "\": " + std::string(typeName) + " has no constant " +
                   std::string(memberName) + " (it has " + members + ")");
  }
  throw RunError("\"" + text + "\": no constant type " + std::string(typeName));
}

// Decimal, 0x hexadecimal (either with a sign), or a constant #TYPE.MEMBER of the library.
template <class T>
T ParseInteger(const std::string& text, const char* what, const Host* host = nullptr) {
  // A lone "#", or any constant when no host is given, falls through to the digits below and is
  // refused there as not a number.
  if (host != nullptr && text.size() > 1 && text[0] == '#') {
    const int64_t value = ConstantValue(*host, text);
    // A constant must fit the argument's type like any other number: one with the value 300 is
    // refused for a byte, and the message shows the 300.
    if (value < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        value > static_cast<int64_t>(std::numeric_limits<T>::max())) {
      throw RunError("\"" + text + "\" (" + std::to_string(value) + ") is not " + what);
    }
    return static_cast<T>(value);
  }
  const char* begin = text.data();
  const char* end = begin + text.size();
  bool negative = false;
  if (begin != end && (*begin == '+' || *begin == '-')) negative = *begin++ == '-';
  int base = 10;
  // More than two characters are required, so a bare "0x" stays decimal, stops at the x and is
  // refused rather than read as zero.
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
    begin += 2;
    base = 16;
  }
  // The digits are read as a magnitude, so that the most negative value reads too.
  uint64_t magnitude = 0;
  // Reading into an unsigned type accepts no sign, so a second one ("--5") fails here, as does a
  // magnitude beyond 64 bits.
  auto [stop, ec] = std::from_chars(begin, end, magnitude, base);
  // The largest magnitude T can hold with this sign. Adding 1 before negating keeps the sum from
  // overflowing: for int32_t, -2147483648 becomes -2147483647, then 2147483647, and the final 1
  // makes 2147483648. For uint8_t the same sum wraps round to 0, so "-0" is the only negative form
  // that passes.
  const uint64_t most =
      negative
          ? static_cast<uint64_t>(-(static_cast<int64_t>(std::numeric_limits<T>::min()) + 1)) + 1
          : static_cast<uint64_t>(std::numeric_limits<T>::max());
  if (begin == end || ec != std::errc() || stop != end || magnitude > most ||
      (negative && std::numeric_limits<T>::min() == 0 && magnitude != 0)) {
    throw RunError("\"" + text + "\" is not " + what);
  }
  // The negation is done on the unsigned value, where it wraps instead of overflowing, and the
  // cast brings it back: a magnitude of 5 becomes 2^64 - 5 and then -5.
  return negative ? static_cast<T>(0 - magnitude) : static_cast<T>(magnitude);
}

// Whatever strtod reads is accepted, exponents, "inf" and "nan" included, as long as it uses up
// the whole text; "1.5x" stops at the x and is refused.
double ParseDouble(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  double value = std::strtod(begin, &end);
  if (text.empty() || end != begin + text.size())
    throw RunError("\"" + text + "\" is not a number");
  return value;
}

// Opened as binary, so that line ends and control bytes arrive unchanged on Windows too.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw RunError("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Gives hex digits whichever way the bytes were written: "@path" encodes the file's contents,
// while digits with or without "hex:" are checked and passed on.
std::string BytesHex(const std::string& text) {
  if (!text.empty() && text[0] == '@') return ToHex(ReadFileBytes(text.substr(1)));
  std::string hex = text.rfind("hex:", 0) == 0 ? text.substr(4) : text;
  if (!FromHex(hex)) throw RunError("\"" + text + "\" is not hex bytes (or @file)");
  return hex;
}

// The "hex:" form carries bytes that need not be valid text. It also means that a text which
// itself begins with "hex:" can only be given as the hex of its bytes.
json TextForm(const std::string& text) {
  if (text.rfind("hex:", 0) == 0) {
    std::string hex = text.substr(4);
    if (!FromHex(hex)) throw RunError("\"" + text + "\" is not hex bytes");
    return {{"text_hex", hex}};
  }
  return {{"text", text}};
}

// Builds the JSON form AddArguments takes: an object with a single key that names the type. A
// 64-bit integer travels as a decimal string, and the spellings of a truth value are matched
// exactly, so "True" is refused.
json FormOfType(prisk::DataType type, const std::string& text, const Host* host) {
  switch (type) {
    case prisk::SDT_TEXT:
      return TextForm(text);
    case prisk::SDT_BIN:
      return {{"bin_hex", BytesHex(text)}};
    case prisk::SDT_INT:
      return {{"int", ParseInteger<int32_t>(text, "a 32-bit integer", host)}};
    case prisk::SDT_INT64:
      return {{"int64", std::to_string(ParseInteger<int64_t>(text, "a 64-bit integer", host))}};
    case prisk::SDT_SHORT:
      return {{"short", ParseInteger<int16_t>(text, "a 16-bit integer", host)}};
    case prisk::SDT_BYTE:
      return {{"byte", ParseInteger<uint8_t>(text, "a byte (0-255)", host)}};
    case prisk::SDT_SUB_PTR:
      return {{"sub", ParseInteger<int32_t>(text, "a 32-bit integer", host)}};
    case prisk::SDT_FLOAT:
      return {{"float", ParseDouble(text)}};
    case prisk::SDT_DOUBLE:
      return {{"double", ParseDouble(text)}};
    case prisk::SDT_BOOL:
      if (text == "true" || text == "1" || text == "真") return {{"bool", true}};
      if (text == "false" || text == "0" || text == "假") return {{"bool", false}};
      throw RunError("\"" + text + "\" is not 真, 假, true, false, 1 or 0");
    case prisk::SDT_DATE_TIME:
      // The conversion serves only as a check here; the form carries the date as it was written.
      if (!OleDateFromText(text))
        throw RunError("\"" + text + "\" is not a date YYYY-MM-DD HH:MM:SS");
      return {{"date", text}};
    default:
      throw RunError("arguments of type " + std::to_string(type) + " cannot be written here");
  }
}

struct Prefix {
  const char* text;
  prisk::DataType type;
};
// The colon belongs to each prefix, so none is the beginning of another ("int:" does not match
// "int64:5") and their order does not matter.
constexpr Prefix kAnyPrefixes[] = {
    {"text:", prisk::SDT_TEXT},      {"bin:", prisk::SDT_BIN},       {"int:", prisk::SDT_INT},
    {"int64:", prisk::SDT_INT64},    {"short:", prisk::SDT_SHORT},   {"byte:", prisk::SDT_BYTE},
    {"float:", prisk::SDT_FLOAT},    {"double:", prisk::SDT_DOUBLE}, {"bool:", prisk::SDT_BOOL},
    {"date:", prisk::SDT_DATE_TIME}, {"sub:", prisk::SDT_SUB_PTR},
};

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF) with at least one
// character beyond ASCII.
bool IsUtf8BeyondAscii(std::string_view text) {
  bool beyond = false;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    uint32_t point;
    // Bytes 0x80 to 0xC1 cannot lead: they are continuation bytes or could only start an overlong
    // form. That is why a two-byte sequence needs no range check further down.
    if (b >= 0xC2 && b <= 0xDF) {
      n = 2, point = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 3, point = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 4, point = b & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes would be read.
    if (i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: for E7 9C 9F the value goes from 0x7 to 0x1DC to
      // 0x771F, which is 真.
      point = point << 6 | (c & 0x3F);
    }
    if ((n == 3 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) ||
        (n == 4 && (point < 0x10000 || point > 0x10FFFF))) {
      return false;
    }
    beyond = true;
    i += n;
  }
  // False for pure ASCII as well, which reads the same in either encoding and so needs no special
  // display.
  return beyond;
}

// Whether the bytes are GBK's shape: single bytes up to 0x80, and pairs of a lead byte
// (0x81-0xFE) and a second byte (0x40-0xFE but 0x7F). Decided by the bytes alone, so that both
// builds agree, whatever their converters do with a character that has no mapping.
bool IsGbk(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b <= 0x80) continue;
    if (b == 0xFF || i + 1 == text.size()) return false;
    // The step forward consumes the second byte, so it is never taken for a lead byte itself; the
    // line above has made sure that it exists.
    const auto trail = static_cast<unsigned char>(text[++i]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}

// The raw content of a text or byte set (ContentForm::kRaw), written piece by piece. A text
// that is UTF-8 (a converter's result) is shown as what it is, with its bytes.
void PrintRaw(const json& raw, std::ostream& out) {
  // The views below point into the JSON value's own bytes, so nothing is copied, and raw must
  // outlive the printing.
  const auto& bytes = raw.get_binary();
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto write = [&](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  };
  // The subtype is all that tells a text from a byte set at this point; a byte set is shown as hex
  // only.
  if (bytes.subtype() != kRawAnsiText) {
    HexPieces(content, write);
  } else if (IsUtf8BeyondAscii(content)) {
    // Some byte sequences fit both encodings, and then both readings are shown. A single 真 (E7 9C
    // 9F) leaves 9F without a partner and is not GBK, but 真真 splits into the pairs E79C, 9FE7 and
    // 9C9F, so its GBK reading comes first and the UTF-8 one follows in brackets.
    const bool gbk = IsGbk(content);
    if (gbk) {
      Utf8Pieces(content, write);
      out << "  (GBK; read as UTF-8: ";
    }
    write(content);
    out << (gbk ? "; hex " : "  (UTF-8 text, not GBK; hex ");
    HexPieces(content, write);
    out << ')';
  } else {
    Utf8Pieces(content, write);
  }
  out << '\n';
}

// The first key found decides the format, and a value with none of these keys prints nothing.
// Array elements go through the same function, each after its index.
void PrintResult(const json& r, std::ostream& out) {
  if (r.contains("text")) {
    if (r["text"].is_binary()) {
      PrintRaw(r["text"], out);
    } else {
      out << (r["text"].is_null() ? std::string("(null)") : r["text"].get<std::string>()) << '\n';
    }
  } else if (r.contains("bytes")) {
    // The plain "bytes" key stands for a null byte set; one with contents comes under "bytes_hex"
    // or "bytes_length".
    out << "(null)\n";
  } else if (r.contains("bytes_hex")) {
    if (r["bytes_hex"].is_binary()) {
      PrintRaw(r["bytes_hex"], out);
    } else {
      out << r["bytes_hex"].get<std::string>() << '\n';
    }
  } else if (r.contains("bytes_length")) {
    // Written to the --out file already.
  } else if (r.contains("int")) {
    out << r["int"].get<int64_t>() << '\n';
  } else if (r.contains("int64")) {
    out << r["int64"].get<std::string>() << '\n';
  } else if (r.contains("double")) {
    // A null here stands for a number JSON cannot hold.
    out << (r["double"].is_null() ? std::string("nan") : ShortestDouble(r["double"].get<double>()))
        << '\n';
  } else if (r.contains("bool")) {
    out << (r["bool"].get<bool>() ? "true" : "false") << '\n';
  } else if (r.contains("date")) {
    // Without a date text the raw day number under "ole" is printed instead.
    out << (r["date"].is_null() ? ShortestDouble(r["ole"].get<double>())
                                : r["date"].get<std::string>())
        << '\n';
  } else if (r.contains("obj")) {
    out << (r["obj"].is_null() ? "(null)" : "(object)") << '\n';
  } else if (r.contains("array")) {
    if (r["array"].is_null()) {
      out << "(null)\n";
      return;
    }
    if (r["array"].empty()) out << "(empty)\n";
    size_t i = 0;
    for (const json& element : r["array"]) {
      out << '[' << i++ << "] ";
      PrintResult(element, out);
    }
  }
}

// Runs the method `name` (Chinese) on variable `self` with `args` and gives its result.
json CallMethod(Host& host, ClassVariables& variables, OutputVariables& outputs,
                const std::string& self, const char* name, const json& args) {
  std::optional<int> index = host.FindCommand(name);
  if (!index || !host.IsMethod(*index)) throw RunError(std::string("the class has no ") + name);
  CallFrame frame(host, variables, outputs);
  // The object has to be the first record, ahead of the arguments, as in RunCliCall.
  frame.AddObject(variables.Block(self));
  frame.AddArguments(host.Command(*index), args);
  prisk::HostValue result;
  host.Invoke(*index, result, frame.Records());
  return TakeResult(host, variables, host.Command(*index), result, {});
}

// The object parses the --json text (解析) before the method runs on it.
void ParseInto(Host& host, ClassVariables& variables, OutputVariables& outputs,
               const std::string& self, const std::string& text) {
  const json parsed = CallMethod(host, variables, outputs, self, "解析", {{{"text", text}}});
  // A result without a "bool" counts as a failure too.
  if (parsed.value("bool", false)) return;
  // The error text is asked of the same object, right after the failed parse and before any other
  // method runs on it.
  const json error = CallMethod(host, variables, outputs, self, "取错误", json::array());
  throw RunError("--json: the text does not parse: " +
                 (error.contains("text") && error["text"].is_string()
                      ? error["text"].get<std::string>()
                      : std::string("(no error text)")));
}

}  // namespace

// "-" is tested before the type, so it means omitted for every type. To pass a dash as text, write
// "text:-" where any type is accepted, or the hex of its byte.
json CliArgumentForm(const prisk::ArgInfo& declared, const std::string& text, const Host* host) {
  if (text == "-") return {{"omit", true}};
  if (declared.type == prisk::_SDT_ALL) {
    for (const Prefix& prefix : kAnyPrefixes) {
      if (text.rfind(prefix.text, 0) == 0) {
        return FormOfType(prefix.type, text.substr(std::strlen(prefix.text)), host);
      }
    }
    // An unknown prefix is no error: "foo:5" goes to the library as that whole text.
    return TextForm(text);
  }
  return FormOfType(declared.type, text, host);
}

// Wrong usage leaves as a RunError; trouble after the call becomes the exit code: 2 when memory
// ran out while taking or printing the result, 1 when the library broke a host rule or the final
// audit finds blocks left over or wrongly freed.
int RunCliCall(Host& host, const std::string& command, const std::vector<std::string>& args,
               const CliCallOptions& options, std::ostream& out, std::ostream& err) {
  std::optional<int> index = host.FindCommand(command);
  if (!index) throw RunError(host.UnknownCommandMessage(command));
  const prisk::CmdInfo& cmd = host.Command(*index);
  const int declared = cmd.argCount;
  // Appended arguments repeat the last declared one, so there must be at least one declared. With
  // 2 declared and 5 given, the third to fifth are read by the second's declaration.
  const bool extras = (cmd.state & prisk::CT_ALLOW_APPEND_NEW_ARG) != 0 && declared > 0;
  const int given = static_cast<int>(args.size());
  if (given > declared && !extras) {
    throw RunError(command + " takes " + std::to_string(declared) + " argument(s), " +
                   std::to_string(given) + " given");
  }
  // Arguments may be left off the end only if the descriptor gives them a default value or marks
  // them as empty by default.
  for (int i = given; i < declared; ++i) {
    if ((cmd.args[i].state & (prisk::AS_HAS_DEFAULT_VALUE | prisk::AS_DEFAULT_VALUE_IS_EMPTY)) ==
        0) {
      throw RunError(command + " needs argument " + std::to_string(i + 1) + " (" +
                     DescriptorText(cmd.args[i].name) + ")");
    }
  }
  // Refused before the library is called, since only a byte set is ever handed over to be written
  // to the file.
  if (!options.outFile.empty() && cmd.result != prisk::SDT_BIN) {
    throw RunError("--out needs a command whose result is a byte set");
  }

  int exitCode = 0;
  {
    // Everything that owns host memory lives in this inner scope. Its destructors, which also run
    // the class's free command on the variables, must finish before the audit below, or blocks
    // still in use would be reported as leaks.
    ClassVariables variables(host);
    OutputVariables outputs(host.Registry());
    json forms = json::array();
    for (int i = 0; i < given; ++i) {
      const prisk::ArgInfo& info = cmd.args[i < declared ? i : declared - 1];
      const std::string& text = args[i];
      const std::string where = "argument " + std::to_string(i + 1) + ": ";
      try {
        // An omitted output argument gets no variable; "-" falls through to the last branch and
        // becomes the omit form.
        if (text != "-" && (info.state & prisk::AS_RECEIVE_VAR) != 0) {
          // An output argument gets a variable named after the argument, starting at the value.
          const std::string name = DescriptorText(info.name);
          if (info.type == prisk::SDT_INT) {
            forms.push_back({{"out_int", name},
                             {"init", ParseInteger<int32_t>(text, "a 32-bit integer", &host)}});
          } else if (info.type == prisk::SDT_TEXT) {
            // The variable holds ANSI text, as the library expects it, so the length is taken
            // after the conversion. An empty starting text allocates no block at all.
            const std::string ansi = Utf8ToAnsi(text);
            if (!ansi.empty()) {
              char* block = static_cast<char*>(
                  host.Registry().Allocate(static_cast<int64_t>(ansi.size()) + 1));
              if (block == nullptr) throw RunError("out of host memory");
              // One byte more than the length is copied, which brings the terminating zero along.
              std::memcpy(block, ansi.c_str(), ansi.size() + 1);
              *outputs.TextSlot(name) = block;
            }
            forms.push_back({{"out_text", name}});
          } else {
            throw RunError("output arguments of this type are not supported");
          }
        } else if (text != "-" && info.type != prisk::_SDT_ALL && (info.type & 0x80000000u) == 0) {
          // A class value: a fresh constructed variable, or a data block holding null.
          if (text == "absent") {
            forms.push_back({{"obj_absent", true}});
          } else if (text == "new") {
            // The argument's position keeps the name unique among several new objects and apart
            // from "$self" and the "$N" names of returned ones.
            const std::string name = "$arg" + std::to_string(i + 1);
            variables.New(name);
            forms.push_back({{"obj", name}});
          } else {
            throw RunError("a class value is written \"new\" or \"absent\"");
          }
        } else {
          forms.push_back(CliArgumentForm(info, text, &host));
        }
      } catch (const RunError& e) {
        // Thrown again with the argument's position, which the helpers that parse the text do not
        // know.
        throw RunError(where + e.what());
      }
    }

    if (options.hasJson && !host.IsMethod(*index)) {
      throw RunError("--json needs a method of the class: " + command + " is not one");
    }
    if (host.IsMethod(*index)) {
      // The method runs on a fresh object, and the --json text is parsed into it before the
      // records of the actual call are put together.
      variables.New("$self");
      if (options.hasJson) ParseInto(host, variables, outputs, "$self", options.json);
    }
    CallFrame frame(host, variables, outputs);
    if (host.IsMethod(*index)) frame.AddObject(variables.Block("$self"));
    frame.AddArguments(cmd, forms);
    prisk::HostValue result;
    host.Invoke(*index, result, frame.Records());
    json r;
    bool outFileWritten = false;
    try {
      if (options.outFile.empty()) {
        // Texts and byte sets are printed piece by piece from the bytes the library returned.
        r = TakeResult(host, variables, cmd, result, {}, ContentForm::kRaw);
      } else {
        // The bytes go to the file as they stand: a result of hundreds of megabytes takes no
        // detour through hex.
        r = TakeResult(host, variables, cmd, result, [&](std::string_view bytes) {
          std::ofstream file(options.outFile, std::ios::binary | std::ios::trunc);
          file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
          // A failure is only noted here. A RunError thrown inside this function would land in the
          // handler below and be blamed on the library.
          outFileWritten = static_cast<bool>(file);
        });
      }
    } catch (const RunError& e) {
      err << "eplhost: the library broke a host rule: " << e.what() << '\n';
      // The run goes on after this, so that the output arguments and the memory audit are still
      // reported.
      exitCode = 1;
    } catch (const std::bad_alloc&) {
      // The result went back to the host all the same; this host cannot show it.
      err << "eplhost: out of memory taking the result of " << command << '\n';
      exitCode = 2;
    }
    if (exitCode == 0 && r.contains("bytes_length") && !outFileWritten) {
      throw RunError("cannot write " + options.outFile);
    }
    if (exitCode == 0) {
      try {
        PrintResult(r, out);
      } catch (const std::bad_alloc&) {
        // Printing goes piece by piece and may have stopped in the middle of a line; this ends it,
        // so that the output variables start on their own.
        out << '\n';
        err << "eplhost: out of memory printing the result of " << command << '\n';
        exitCode = 2;
      }
    }
    // Read after the call, when the library has filled the variables, and printed as name=value
    // even if the result itself could not be shown.
    json outs = frame.Outs();
    for (auto it = outs.begin(); it != outs.end(); ++it) {
      out << it.key() << '=';
      PrintResult(it.value(), out);
    }
  }
  AuditReport audit = host.Registry().Report();
  // Blocks the host took over, such as results, are not in liveBlocks, so anything but zero is
  // memory the library kept. This exit code replaces a 2 set earlier.
  if (audit.BadFrees() != 0 || audit.liveBlocks != 0) {
    err << "eplhost: host memory after the call: " << audit.liveBlocks << " block(s) not released, "
        << audit.doubleFrees << " double free(s), " << audit.unknownFrees
        << " free(s) of unknown addresses\n";
    exitCode = 1;
  }
  return exitCode;
}

}  // namespace eplhost
