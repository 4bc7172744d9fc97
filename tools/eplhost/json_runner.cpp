// The `run` interpreter of JSON-lines requests.
#include "json_runner.h"

#include "during_call.h"

#include <cmath>

#include "run_error.h"

namespace eplhost {

using json = Json;

namespace {

const std::string& NameIn(const json& request, const char* key) {
  const json& value = request.at(key);
  if (!value.is_string()) throw RunError(std::string("\"") + key + "\" must be a string");
  return value.get_ref<const std::string&>();
}

json Failure(const std::string& why) { return {{"ok", false}, {"error", why}}; }

// A misspelt key ("arg" for "args") must not pass silently as a request without it.
void ExpectOnlyKeys(const json& request, std::initializer_list<const char*> keys) {
  for (auto it = request.begin(); it != request.end(); ++it) {
    bool known = false;
    for (const char* key : keys) known = known || it.key() == key;
    if (!known) throw RunError("unexpected key \"" + it.key() + "\" in " + request.dump());
  }
}

}  // namespace

namespace {

// Doubles are written in the shortest form that reads back exactly (1 rather than 1.0); the
// rest as nlohmann writes it.
void Write(const json& value, std::string& out) {
  switch (value.type()) {
    case json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace);
        out += ':';
        Write(it.value(), out);
      }
      out += '}';
      break;
    }
    case json::value_t::array: {
      out += '[';
      for (size_t i = 0; i < value.size(); ++i) {
        if (i != 0) out += ',';
        Write(value[i], out);
      }
      out += ']';
      break;
    }
    case json::value_t::number_float: {
      const double x = value.get<double>();
      out += std::isfinite(x) ? ShortestDouble(x) : "null";
      break;
    }
    default:
      out += value.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

}  // namespace

std::string DumpAnswer(const json& answer) {
  std::string out;
  Write(answer, out);
  return out;
}

json JsonRunner::AuditAnswer() const {
  AuditReport report = host_.Registry().Report();
  return {{"ok", true},
          {"live_blocks", report.liveBlocks},
          {"allocs", report.allocs},
          {"frees", report.frees},
          {"bad_frees", report.BadFrees()}};
}

json JsonRunner::Call(const json& request) {
  const json& target = request.at("call");
  std::optional<int> index;
  if (target.is_number_integer()) {
    int64_t n = target.get<int64_t>();
    if (n >= 0 && n < host_.CommandCount()) index = static_cast<int>(n);
  } else if (target.is_string()) {
    index = host_.FindCommand(target.get_ref<const std::string&>());
  } else {
    throw RunError("\"call\" must be a command name or index");
  }
  if (!index) throw RunError("unknown command " + target.dump());
  const prisk::CmdInfo& command = host_.Command(*index);

  CallFrame frame(host_, variables_, outputs_);
  const bool hasSelf = request.contains("self");
  if (host_.IsMethod(*index)) {
    if (!hasSelf) throw RunError("command " + target.dump() + " is a method: it needs \"self\"");
    frame.AddObject(variables_.Block(NameIn(request, "self")));
  } else if (hasSelf) {
    throw RunError("command " + target.dump() + " is not a method: \"self\" does not apply");
  }
  frame.AddArguments(command, request.contains("args") ? request["args"] : json::array());

  prisk::HostValue result;
  json during = json::array();
  bool duringRan = false;
  if (request.contains("during")) {
    const json& lines = request["during"];
    if (!lines.is_array()) throw RunError("\"during\" must be an array of requests");
    uint32_t delayMs = 100;
    if (request.contains("after_ms")) {
      const json& after = request["after_ms"];
      if (!after.is_number_unsigned()) throw RunError("\"after_ms\" must be a number of ms");
      delayMs = after.get<uint32_t>();
    }
    // The lines run on this thread from inside the command's wait, as a window procedure would.
    DuringCall nested(host_, delayMs, [&] {
      for (const json& line : lines) during.push_back(Answer(line));
    });
    host_.Invoke(*index, result, frame.Records());
    duringRan = nested.Ran();
  } else {
    host_.Invoke(*index, result, frame.Records());
  }
  json answer = {{"ok", true}};
  answer["result"] = TakeResult(host_, variables_, command, result);
  answer["outs"] = frame.Outs();
  if (request.contains("during")) {
    answer["during"] = std::move(during);
    answer["during_ran"] = duringRan;
  }
  return answer;
}

json JsonRunner::Answer(const json& request) {
  try {
    if (!request.is_object()) throw RunError("a request must be a JSON object");
    if (request.contains("call")) {
      ExpectOnlyKeys(request, {"call", "self", "args", "during", "after_ms"});
      return Call(request);
    }
    if (request.contains("new")) {
      ExpectOnlyKeys(request, {"new"});
      variables_.New(NameIn(request, "new"));
      return {{"ok", true}};
    }
    if (request.contains("free")) {
      ExpectOnlyKeys(request, {"free"});
      variables_.Free(NameIn(request, "free"));
      return {{"ok", true}};
    }
    if (request.contains("assign")) {
      ExpectOnlyKeys(request, {"assign", "from"});
      if (!request.contains("from")) throw RunError("\"assign\" needs \"from\"");
      variables_.Assign(NameIn(request, "assign"), NameIn(request, "from"), convention_);
      return {{"ok", true}};
    }
    if (request.contains("fail_host_alloc")) {
      ExpectOnlyKeys(request, {"fail_host_alloc"});
      const json& n = request["fail_host_alloc"];
      if (!n.is_number_unsigned()) throw RunError("\"fail_host_alloc\" must be a count (0 disarms)");
      host_.Registry().FailAllocationNumber(n.get<int64_t>());
      return {{"ok", true}, {"failed_allocs", host_.Registry().Report().failedAllocs}};
    }
    if (request.contains("audit")) {
      ExpectOnlyKeys(request, {"audit"});
      return AuditAnswer();
    }
    throw RunError("unknown request " + request.dump());
  } catch (const std::exception& e) {
    return Failure(e.what());
  }
}

std::string JsonRunner::AnswerLine(const std::string& line) {
  json request = json::parse(line, nullptr, false);
  if (request.is_discarded()) return DumpAnswer(Failure("bad JSON"));
  return DumpAnswer(Answer(request));
}

void JsonRunner::RunStream(std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out << AnswerLine(line) << '\n' << std::flush;
  }
}

void JsonRunner::ReleaseAll() {
  variables_.ReleaseAll();
  outputs_.ReleaseAll();
}

}  // namespace eplhost
