// The `run` interpreter of JSON-lines requests.
#include "json_runner.h"

#include "during_call.h"

#include <cmath>
#include <limits>
#include <functional>
#include <new>
#include <utility>

#include "hex.h"
#include "run_error.h"
#include "text_codec.h"

namespace eplhost {

using json = Json;

namespace {

// The reference points into `request` and is good only as long as that lives. A missing key makes
// at() throw, which Answer turns into a failure answer.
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

// Answers go either into a string or straight to a stream.
struct StringSink {
  std::string& out;
  void Append(std::string_view piece) { out.append(piece); }
};
struct StreamSink {
  std::ostream& out;
  void Append(std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  }
};

// A JSON string of UTF-8 that comes in pieces, each piece escaped on its own.
template <class Sink>
void WriteStringPieces(
    Sink& sink, const std::function<void(const std::function<void(std::string_view)>&)>& pieces) {
  // Each piece must end between two characters, because a UTF-8 sequence cut in half would be
  // written as replacement characters.
  sink.Append("\"");
  pieces([&](std::string_view piece) {
    const std::string quoted =
        json(std::string(piece)).dump(-1, ' ', false, json::error_handler_t::replace);
    // The quotes that dump() puts around each piece are cut off, so the pieces join into one JSON
    // string between the two quotes written here.
    sink.Append(std::string_view(quoted).substr(1, quoted.size() - 2));
  });
  sink.Append("\"");
}

// Doubles are written in the shortest form that reads back exactly (1 rather than 1.0); the
// rest as nlohmann writes it. The raw contents of texts and byte sets (ContentForm::kRaw) are
// expanded here, piece by piece, into the forms of the answer lines.
template <class Sink>
void Write(const json& value, Sink& sink) {
  // Walks the value recursively and appends as it goes, so the full text is never built here. If
  // something throws midway, the sink already holds the first part of the answer, which RunStream
  // has to allow for.
  switch (value.type()) {
    case json::value_t::object: {
      sink.Append("{");
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) sink.Append(",");
        first = false;
        sink.Append(json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace));
        sink.Append(":");
        const json& member = it.value();
        // Raw text turns into two members, its UTF-8 under its own key and its bytes under "hex":
        // a raw "A" under "text" becomes "text":"A","hex":"41". This is done at the object level
        // because only there can a second key be added.
        if (member.is_binary() && member.get_binary().subtype() == kRawAnsiText) {
          const auto& raw = member.get_binary();
          const std::string_view ansi(reinterpret_cast<const char*>(raw.data()), raw.size());
          WriteStringPieces(sink, [&](const auto& piece) { Utf8Pieces(ansi, piece); });
          sink.Append(",\"hex\":");
          WriteStringPieces(sink, [&](const auto& piece) { HexPieces(ansi, piece); });
        } else {
          Write(member, sink);
        }
      }
      sink.Append("}");
      break;
    }
    case json::value_t::array: {
      sink.Append("[");
      for (size_t i = 0; i < value.size(); ++i) {
        if (i != 0) sink.Append(",");
        Write(value[i], sink);
      }
      sink.Append("]");
      break;
    }
    // Binary values other than a raw text member of an object become a single string of hex.
    case json::value_t::binary: {
      const auto& raw = value.get_binary();
      const std::string_view bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
      WriteStringPieces(sink, [&](const auto& piece) { HexPieces(bytes, piece); });
      break;
    }
    case json::value_t::number_float: {
      const double x = value.get<double>();
      // JSON has no form for infinities or NaN, so they are written as null.
      sink.Append(std::isfinite(x) ? ShortestDouble(x) : "null");
      break;
    }
    default:
      // The replace handler matters for strings with invalid UTF-8, on which a default dump()
      // would throw.
      sink.Append(value.dump(-1, ' ', false, json::error_handler_t::replace));
  }
}

constexpr char kOutOfMemory[] = "the host ran out of memory for this request or its answer";

}  // namespace

std::string DumpAnswer(const json& answer) {
  std::string out;
  StringSink sink{out};
  Write(answer, sink);
  return out;
}

void WriteAnswer(const json& answer, std::ostream& out) {
  StreamSink sink{out};
  Write(answer, sink);
}

json JsonRunner::AuditAnswer() const {
  AuditReport report = host_.Registry().Report();
  return {{"ok", true},
          {"live_blocks", report.liveBlocks},
          {"allocs", report.allocs},
          {"frees", report.frees},
          {"bad_frees", report.BadFrees()}};
}

// Finds the command, lays out the arguments in a CallFrame, invokes, then reads the result and the
// output variables. The frame owns the records handed to the command, so it has to last until
// Outs() has been read. Errors are thrown as RunError and become answers in Answer.
json JsonRunner::Call(const json& request) {
  const json& target = request.at("call");
  std::optional<int> index;
  if (target.is_number_integer()) {
    int64_t n = target.get<int64_t>();
    // A number out of range leaves `index` empty and ends in the unknown-command error below,
    // without the closest names that a text gets.
    if (n >= 0 && n < host_.CommandCount()) index = static_cast<int>(n);
  } else if (target.is_string()) {
    index = host_.FindCommand(target.get_ref<const std::string&>());
  } else {
    throw RunError("\"call\" must be a command name or index");
  }
  if (!index) {
    throw RunError(target.is_string() ? host_.UnknownCommandMessage(target.get<std::string>())
                                      : "unknown command " + target.dump());
  }
  const prisk::CmdInfo& command = host_.Command(*index);

  CallFrame frame(host_, variables_, outputs_);
  const bool hasSelf = request.contains("self");
  if (host_.IsMethod(*index)) {
    if (!hasSelf) throw RunError("command " + target.dump() + " is a method: it needs \"self\"");
    // The object has to be added before the arguments, as a method takes it as its first record.
    frame.AddObject(variables_.Block(NameIn(request, "self")));
  } else if (hasSelf) {
    throw RunError("command " + target.dump() + " is not a method: \"self\" does not apply");
  }
  frame.AddArguments(command, request.contains("args") ? request["args"] : json::array());

  prisk::HostValue result;
  // Declared outside the block below, because the nested work writes to it by reference and the
  // answer takes it after the timer is gone.
  json during = json::array();
  bool duringRan = false;
  if (request.contains("during")) {
    const json& lines = request["during"];
    if (!lines.is_array()) throw RunError("\"during\" must be an array of requests");
    uint32_t delayMs = 100;
    if (request.contains("after_ms")) {
      const json& after = request["after_ms"];
      // Parsed JSON holds only non-negative whole numbers as unsigned, so -5 and 1.5 are both
      // refused.
      if (!after.is_number_unsigned()) throw RunError("\"after_ms\" must be a number of ms");
      delayMs = after.get<uint32_t>();
    }
    // The lines run on this thread from inside the command's wait, as a window procedure would.
    DuringCall nested(host_, delayMs, [&] {
      // Answer turns exceptions into failure answers, so an error in a nested line becomes an
      // entry of the array instead of unwinding through the library's wait. Nested lines work on
      // the same variables as the outer call and may hold calls of their own.
      for (const json& line : lines) during.push_back(Answer(line));
    });
    host_.Invoke(*index, result, frame.Records());
    // Read before `nested` goes out of scope, where its destructor stops the timer. If the command
    // returned before the work was dispatched, "during" stays empty and "during_ran" is false.
    duringRan = nested.Ran();
  } else {
    host_.Invoke(*index, result, frame.Records());
  }
  json answer = {{"ok", true}};
  // With form_ at kRaw, as in RunStream, contents stay binary in the answer and are expanded only
  // by Write.
  answer["result"] = TakeResult(host_, variables_, command, result, {}, form_);
  answer["outs"] = frame.Outs();
  if (request.contains("during")) {
    answer["during"] = std::move(during);
    answer["during_ran"] = duringRan;
  }
  return answer;
}

// The first key found in the order below decides the kind of request, and ExpectOnlyKeys then
// refuses the keys of another kind: {"new":"a","free":"a"} is taken as "new" and fails on "free".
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
      if (!n.is_number_integer() || n.get<int64_t>() < 0) {
        throw RunError("\"fail_host_alloc\" must be a count (0 disarms)");
      }
      host_.Registry().FailAllocationNumber(n.get<int64_t>());
      return {{"ok", true}, {"failed_allocs", host_.Registry().Report().failedAllocs}};
    }
    if (request.contains("audit")) {
      ExpectOnlyKeys(request, {"audit"});
      return AuditAnswer();
    }
    throw RunError("unknown request " + request.dump());
  } catch (const std::bad_alloc&) {
    return Failure(kOutOfMemory);
  } catch (const std::exception& e) {
    return Failure(e.what());
  }
}

// Placeholders are not filled and results are not remembered on this path; RunStream does both.
std::string JsonRunner::AnswerLine(const std::string& line) {
  json request = json::parse(line, nullptr, false);
  if (request.is_discarded()) return DumpAnswer(Failure("bad JSON"));
  return DumpAnswer(Answer(request));
}

// Reads the script to its end, so running the same stream afterwards needs a rewind. Comment lines
// are scanned too, which can only add numbers to the set.
std::set<int64_t> JsonRunner::ResultsNamedIn(std::istream& script) {
  std::set<int64_t> named;
  std::string line;
  while (std::getline(script, line)) {
    for (size_t at = line.find("{{hex:"); at != std::string::npos;
         at = line.find("{{hex:", at + 1)) {
      int64_t k = 0;
      size_t i = at + 6;
      // The limit stops the number from overflowing. It lies above the eleven digits that
      // FillPlaceholders accepts, so each number usable there is collected here. "{{hex:}}" yields
      // 0, which matches no request, as they count from 1.
      while (i < line.size() && line[i] >= '0' && line[i] <= '9' && k < (int64_t{1} << 40)) {
        k = k * 10 + (line[i++] - '0');
      }
      if (line.compare(i, 2, "}}") == 0) named.insert(k);
    }
  }
  return named;
}

// Copies the text between placeholders and puts the values in between. The search goes on behind
// each closing "}}" of the original line, so an inserted value is not searched for placeholders
// itself. A "{{" that is not closed stays as it stands.
std::string JsonRunner::FillPlaceholders(const std::string& line) const {
  std::string out;
  size_t from = 0;
  for (size_t at = line.find("{{"); at != std::string::npos; at = line.find("{{", from)) {
    const size_t close = line.find("}}", at + 2);
    if (close == std::string::npos) break;
    const std::string name = line.substr(at + 2, close - at - 2);
    out.append(line, from, at - from);
    if (name.rfind("hex:", 0) == 0) {
      const std::string k = name.substr(4);
      // With at most eleven digits and nothing else, std::stoll can neither overflow nor throw.
      const bool number =
          !k.empty() && k.size() < 12 && k.find_first_not_of("0123456789") == std::string::npos;
      auto it = number ? results_.find(std::stoll(k)) : results_.end();
      if (it == results_.end()) {
        throw RunError("{{" + name + "}}: request " + k +
                       " has no text or byte-set result here (placeholders of earlier results "
                       "work in a script file)");
      }
      out += it->second;
    } else if (name.rfind("out:", 0) == 0) {
      auto it = outValues_.find(name.substr(4));
      if (it == outValues_.end()) throw RunError("{{" + name + "}}: no such output variable yet");
      // An output value goes in as JSON, a text with its own quotes, so the placeholder must stand
      // outside quotes. The hex digits above and the --var values below go in bare.
      out += it->second.dump();
    } else {
      auto it = values_.find(name);
      if (it == values_.end()) {
        throw RunError("{{" + name + "}} has no value: give it with run --var " + name + "=VALUE");
      }
      out += it->second;
    }
    from = close + 2;
  }
  out.append(line, from, std::string::npos);
  return out;
}

// Stores what later placeholders may name: each output variable under its name, where a later call
// replaces the earlier value, and the result's bytes as hex under the request number.
void JsonRunner::Remember(int64_t request, const json& answer) {
  if (!answer.is_object()) return;
  if (answer.contains("outs") && answer["outs"].is_object()) {
    for (auto it = answer["outs"].begin(); it != answer["outs"].end(); ++it) {
      const json& value = it.value();
      if (value.contains("int")) {
        outValues_[it.key()] = value["int"];
      } else if (value.contains("text") && value["text"].is_string()) {
        outValues_[it.key()] = value["text"];
      } else if (value.contains("text") && value["text"].is_binary()) {
        const auto& raw = value["text"].get_binary();
        // Raw text is ANSI and has to become UTF-8, because FillPlaceholders writes it into a JSON
        // line.
        outValues_[it.key()] =
            AnsiToUtf8(std::string(reinterpret_cast<const char*>(raw.data()), raw.size()));
      } else {
        // A null entry makes the placeholder give null instead of the error for an unknown
        // variable.
        outValues_[it.key()] = nullptr;
      }
    }
  }
  // Only requests listed in kept_ have their results stored, which spares memory for large ones. A
  // failure has no "result" and stores nothing.
  if (kept_.count(request) == 0 || !answer.contains("result")) return;
  const json& result = answer["result"];
  // In raw form "text" holds the bytes themselves and is turned into hex. In expanded form it is a
  // string and is passed over, and the "hex" beside it is used.
  for (const char* key : {"text", "bytes_hex", "hex"}) {
    if (!result.contains(key)) continue;
    const json& value = result[key];
    if (value.is_binary()) {
      const auto& raw = value.get_binary();
      results_[request] =
          ToHex(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
      return;
    }
    if (value.is_string() && std::string(key) != "text") {
      results_[request] = value.get<std::string>();
      return;
    }
  }
}

// Answers are written as they are expanded, so a large result costs its own size once more
// rather than its hex and UTF-8 forms over again in the answer's text. A line that cannot be
// carried out for want of memory gets an error answer, and the next line runs as usual; so does
// a line that cannot even be read (the stream then goes on behind its line break).
int64_t JsonRunner::RunStream(std::istream& in, std::ostream& out) {
  const ContentForm previous = std::exchange(form_, ContentForm::kRaw);
  int64_t failed = 0;
  int64_t request = 0;
  int64_t lineNumber = 0;
  std::string line;
  for (;;) {
    line.clear();
    const bool read = static_cast<bool>(std::getline(in, line));
    ++lineNumber;
    // At the end of the input getline fails without setting the bad state; the bad state means
    // that the string could not take the line.
    if (!read && !in.bad()) break;  // the end of the input
    if (!read) {
      // The line did not fit in memory (the stream keeps its bytes; the string could not).
      std::string().swap(line);
      // The state must be cleared first, since ignore() reads nothing from a failed stream.
      in.clear();
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      ++failed;
      // An unread line still counts as a request, so the numbers in {{hex:...}} behind it do not
      // shift.
      ++request;
      WriteAnswer(Failure("line " + std::to_string(lineNumber) +
                          " could not be read: out of memory for a line that long"),
                  out);
      out << '\n' << std::flush;
      if (in.bad())
        throw RunError("the input could not be read on behind line " + std::to_string(lineNumber));
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comment lines advance the line number but not the request number: a call behind one comment
    // is request 1. An empty line is not skipped; it fails to parse and counts as a failed
    // request.
    if (!line.empty() && line[0] == '#') continue;
    ++request;
    // Tells the handler below whether part of the answer may already have reached `out`.
    bool started = false;
    bool ok = false;
    try {
      json answer;
      try {
        // A placeholder without a value throws RunError, which the inner handler makes the answer
        // of this line alone.
        if (line.find("{{") != std::string::npos) line = FillPlaceholders(line);
        json parsed = json::parse(line, nullptr, false);
        std::string().swap(line);  // the request holds what it needs
        answer = parsed.is_discarded() ? Failure("bad JSON") : Answer(parsed);
      } catch (const RunError& e) {
        answer = Failure(e.what());
      }
      ok = answer.value("ok", false);
      // Done before any output, so running out of memory here still leaves a single error answer
      // for the request.
      Remember(request, answer);
      started = true;
      WriteAnswer(answer, out);
    } catch (const std::bad_alloc&) {
      // A request whose answer was cut short thus yields two lines, the broken one and the
      // failure.
      if (started) out << '\n';  // the cut answer stays a line of its own
      ok = false;
      WriteAnswer(Failure(kOutOfMemory), out);
    }
    if (!ok) ++failed;
    // Flushing after each answer lets a reader at the other end of a pipe have it before the next
    // request is read.
    out << '\n' << std::flush;
  }
  // Answers made after the stream take the earlier content form again.
  form_ = previous;
  return failed;
}

void JsonRunner::ReleaseAll() {
  variables_.ReleaseAll();
  outputs_.ReleaseAll();
}

}  // namespace eplhost
