// `eplhost call`: command-line arguments to argument records, and the result printed.
#include "cli_call.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "hex.h"
#include "marshal.h"
#include "ole_date.h"
#include "run_error.h"
#include "text_codec.h"

namespace eplhost {

using json = Json;

namespace {

template <class T>
T ParseInteger(const std::string& text, const char* what) {
  T value{};
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto [stop, ec] = std::from_chars(begin, end, value);
  if (text.empty() || ec != std::errc() || stop != end) {
    throw RunError("\"" + text + "\" is not " + what);
  }
  return value;
}

double ParseDouble(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  double value = std::strtod(begin, &end);
  if (text.empty() || end != begin + text.size())
    throw RunError("\"" + text + "\" is not a number");
  return value;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw RunError("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string BytesHex(const std::string& text) {
  if (!text.empty() && text[0] == '@') return ToHex(ReadFileBytes(text.substr(1)));
  std::string hex = text.rfind("hex:", 0) == 0 ? text.substr(4) : text;
  if (!FromHex(hex)) throw RunError("\"" + text + "\" is not hex bytes (or @file)");
  return hex;
}

json TextForm(const std::string& text) {
  if (text.rfind("hex:", 0) == 0) {
    std::string hex = text.substr(4);
    if (!FromHex(hex)) throw RunError("\"" + text + "\" is not hex bytes");
    return {{"text_hex", hex}};
  }
  return {{"text", text}};
}

json FormOfType(prisk::DataType type, const std::string& text) {
  switch (type) {
    case prisk::SDT_TEXT:
      return TextForm(text);
    case prisk::SDT_BIN:
      return {{"bin_hex", BytesHex(text)}};
    case prisk::SDT_INT:
      return {{"int", ParseInteger<int32_t>(text, "a 32-bit integer")}};
    case prisk::SDT_INT64:
      return {{"int64", std::to_string(ParseInteger<int64_t>(text, "a 64-bit integer"))}};
    case prisk::SDT_SHORT:
      return {{"short", ParseInteger<int16_t>(text, "a 16-bit integer")}};
    case prisk::SDT_BYTE:
      return {{"byte", ParseInteger<uint8_t>(text, "a byte (0-255)")}};
    case prisk::SDT_SUB_PTR:
      return {{"sub", ParseInteger<int32_t>(text, "a 32-bit integer")}};
    case prisk::SDT_FLOAT:
      return {{"float", ParseDouble(text)}};
    case prisk::SDT_DOUBLE:
      return {{"double", ParseDouble(text)}};
    case prisk::SDT_BOOL:
      if (text == "true" || text == "1") return {{"bool", true}};
      if (text == "false" || text == "0") return {{"bool", false}};
      throw RunError("\"" + text + "\" is not true, false, 1 or 0");
    case prisk::SDT_DATE_TIME:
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
constexpr Prefix kAnyPrefixes[] = {
    {"text:", prisk::SDT_TEXT},      {"bin:", prisk::SDT_BIN},       {"int:", prisk::SDT_INT},
    {"int64:", prisk::SDT_INT64},    {"short:", prisk::SDT_SHORT},   {"byte:", prisk::SDT_BYTE},
    {"float:", prisk::SDT_FLOAT},    {"double:", prisk::SDT_DOUBLE}, {"bool:", prisk::SDT_BOOL},
    {"date:", prisk::SDT_DATE_TIME}, {"sub:", prisk::SDT_SUB_PTR},
};

// The raw content of a text or byte set (ContentForm::kRaw), written piece by piece.
void PrintRaw(const json& raw, std::ostream& out) {
  const auto& bytes = raw.get_binary();
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto write = [&](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  };
  if (bytes.subtype() == kRawAnsiText) {
    Utf8Pieces(content, write);
  } else {
    HexPieces(content, write);
  }
  out << '\n';
}

void PrintResult(const json& r, std::ostream& out) {
  if (r.contains("text")) {
    if (r["text"].is_binary()) {
      PrintRaw(r["text"], out);
    } else {
      out << (r["text"].is_null() ? std::string("(null)") : r["text"].get<std::string>()) << '\n';
    }
  } else if (r.contains("bytes")) {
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
    out << (r["double"].is_null() ? std::string("nan") : ShortestDouble(r["double"].get<double>()))
        << '\n';
  } else if (r.contains("bool")) {
    out << (r["bool"].get<bool>() ? "true" : "false") << '\n';
  } else if (r.contains("date")) {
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

}  // namespace

json CliArgumentForm(const prisk::ArgInfo& declared, const std::string& text) {
  if (text == "-") return {{"omit", true}};
  if (declared.type == prisk::_SDT_ALL) {
    for (const Prefix& prefix : kAnyPrefixes) {
      if (text.rfind(prefix.text, 0) == 0) {
        return FormOfType(prefix.type, text.substr(std::strlen(prefix.text)));
      }
    }
    return TextForm(text);
  }
  return FormOfType(declared.type, text);
}

int RunCliCall(Host& host, const std::string& command, const std::vector<std::string>& args,
               const CliCallOptions& options, std::ostream& out, std::ostream& err) {
  std::optional<int> index = host.FindCommand(command);
  if (!index) throw RunError("unknown command " + command);
  const prisk::CmdInfo& cmd = host.Command(*index);
  const int declared = cmd.argCount;
  const bool extras = (cmd.state & prisk::CT_ALLOW_APPEND_NEW_ARG) != 0 && declared > 0;
  const int given = static_cast<int>(args.size());
  if (given > declared && !extras) {
    throw RunError(command + " takes " + std::to_string(declared) + " argument(s), " +
                   std::to_string(given) + " given");
  }
  for (int i = given; i < declared; ++i) {
    if ((cmd.args[i].state & (prisk::AS_HAS_DEFAULT_VALUE | prisk::AS_DEFAULT_VALUE_IS_EMPTY)) ==
        0) {
      throw RunError(command + " needs argument " + std::to_string(i + 1) + " (" +
                     DescriptorText(cmd.args[i].name) + ")");
    }
  }
  if (!options.outFile.empty() && cmd.result != prisk::SDT_BIN) {
    throw RunError("--out needs a command whose result is a byte set");
  }

  int exitCode = 0;
  {
    ClassVariables variables(host);
    OutputVariables outputs(host.Registry());
    json forms = json::array();
    for (int i = 0; i < given; ++i) {
      const prisk::ArgInfo& info = cmd.args[i < declared ? i : declared - 1];
      const std::string& text = args[i];
      const std::string where = "argument " + std::to_string(i + 1) + ": ";
      try {
        if (text != "-" && (info.state & prisk::AS_RECEIVE_VAR) != 0) {
          // An output argument gets a variable named after the argument, starting at the value.
          const std::string name = DescriptorText(info.name);
          if (info.type == prisk::SDT_INT) {
            forms.push_back(
                {{"out_int", name}, {"init", ParseInteger<int32_t>(text, "a 32-bit integer")}});
          } else if (info.type == prisk::SDT_TEXT) {
            const std::string ansi = Utf8ToAnsi(text);
            if (!ansi.empty()) {
              char* block = static_cast<char*>(
                  host.Registry().Allocate(static_cast<int64_t>(ansi.size()) + 1));
              if (block == nullptr) throw RunError("out of host memory");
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
            const std::string name = "$arg" + std::to_string(i + 1);
            variables.New(name);
            forms.push_back({{"obj", name}});
          } else {
            throw RunError("a class value is written \"new\" or \"absent\"");
          }
        } else {
          forms.push_back(CliArgumentForm(info, text));
        }
      } catch (const RunError& e) {
        throw RunError(where + e.what());
      }
    }

    CallFrame frame(host, variables, outputs);
    if (host.IsMethod(*index)) {
      variables.New("$self");
      frame.AddObject(variables.Block("$self"));
    }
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
          outFileWritten = static_cast<bool>(file);
        });
      }
    } catch (const RunError& e) {
      err << "eplhost: the library broke a host rule: " << e.what() << '\n';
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
        out << '\n';
        err << "eplhost: out of memory printing the result of " << command << '\n';
        exitCode = 2;
      }
    }
    json outs = frame.Outs();
    for (auto it = outs.begin(); it != outs.end(); ++it) {
      out << it.key() << '=';
      PrintResult(it.value(), out);
    }
  }
  AuditReport audit = host.Registry().Report();
  if (audit.BadFrees() != 0 || audit.liveBlocks != 0) {
    err << "eplhost: host memory after the call: " << audit.liveBlocks << " block(s) not released, "
        << audit.doubleFrees << " double free(s), " << audit.unknownFrees
        << " free(s) of unknown addresses\n";
    exitCode = 1;
  }
  return exitCode;
}

}  // namespace eplhost
