// Arguments and results as the host passes and owns them: argument records built from the JSON
// argument forms by each argument's declared type, and results read by the command's declared
// result type and then released (or taken over, for objects) as their owner.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include <map>
#include <string>
#include <vector>

#include "json_types.h"

#include "class_variables.h"
#include "host.h"

namespace eplhost {

// Output variables named in the JSON lines; they keep their values from one call to the next.
// The host owns the texts they hold.
class OutputVariables {
 public:
  explicit OutputVariables(AllocationRegistry& registry) : registry_(registry) {}
  ~OutputVariables() { ReleaseAll(); }
  OutputVariables(const OutputVariables&) = delete;
  OutputVariables& operator=(const OutputVariables&) = delete;

  // Slots keep their addresses for as long as the variable lives (the library writes into them).
  char** TextSlot(const std::string& name) { return &texts_[name]; }
  int32_t* IntSlot(const std::string& name) { return &ints_[name]; }
  void ReleaseAll();

 private:
  AllocationRegistry& registry_;
  std::map<std::string, char*> texts_;
  std::map<std::string, int32_t> ints_;
};

// The argument records of one call and the host memory they use; that memory is released
// when the frame goes.
class CallFrame {
 public:
  CallFrame(Host& host, ClassVariables& variables, OutputVariables& outputs)
      : host_(host), variables_(variables), outputs_(outputs) {}
  ~CallFrame();
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;

  // Record 0 of a method: the object.
  void AddObject(void** block);
  // One argument in its JSON form, checked against the declared argument. RunError when the
  // form does not fit (`position` is 1-based, for the message).
  void AddArgument(const prisk::ArgInfo& declared, const Json& arg, int position);
  // Every argument of a command, declared ones left out where `args` ends; extra ones only for a
  // command that allows them.
  void AddArguments(const prisk::CmdInfo& command, const Json& args);

  std::vector<prisk::HostValue>& Records() { return records_; }
  // The output variables this call used, with their values now: {NAME: R}.
  Json Outs() const;

 private:
  prisk::HostValue Marshal(const prisk::ArgInfo& declared, const Json& arg,
                           const std::string& where);
  char* HostTextCopy(const std::string& bytes);

  Host& host_;
  ClassVariables& variables_;
  OutputVariables& outputs_;
  std::vector<prisk::HostValue> records_;
  std::vector<void*> temporaries_;
  std::map<std::string, char**> usedTexts_;
  std::map<std::string, int32_t*> usedInts_;
};

// How an answer holds the content of texts and byte sets. kExpanded: as the answer forms say,
// {"text":UTF-8,"hex":ANSI bytes} and {"bytes_hex":hex}. kRaw: the bytes as they came, in a
// binary value of subtype kRawAnsiText under "text" or kRawBytes under "bytes_hex", for the
// writers that expand them piece by piece (WriteAnswer, the CLI's printing): a result of
// hundreds of megabytes then needs its own size once more, not four or five times.
enum class ContentForm { kExpanded, kRaw };
inline constexpr std::uint64_t kRawAnsiText = 1;
inline constexpr std::uint64_t kRawBytes = 2;

// Reads the result record by the command's declared result, then releases what the host owns
// (texts, byte sets, arrays and their texts) or takes over returned objects as new variables.
// RunError when the library returned an address the host never allocated or a malformed block.
// With a `bytesSink`, a byte-set result goes to it as it stands (the answer then holds only its
// length, {"bytes_length":n}), sparing large results the hex form. What the host owns is
// released even when the answer cannot be made (std::bad_alloc).
Json TakeResult(Host& host, ClassVariables& variables, const prisk::CmdInfo& command,
                const prisk::HostValue& result,
                const std::function<void(std::string_view)>& bytesSink = {},
                ContentForm form = ContentForm::kExpanded);

// A host text as an answer: {"text":UTF-8,"hex":ANSI bytes} or {"text":null}.
Json TextAnswer(const char* text, ContentForm form = ContentForm::kExpanded);

// An ANSI text as UTF-8, or bytes as upper-case hex, handed to `piece` in pieces of about
// 64 KB. The text's pieces end where its characters end, so each converts as it would within
// the whole text.
void Utf8Pieces(std::string_view ansi, const std::function<void(std::string_view)>& piece);
void HexPieces(std::string_view bytes, const std::function<void(std::string_view)>& piece);

// The shortest decimal form of a double that reads back exactly.
std::string ShortestDouble(double value);

}  // namespace eplhost
