// Keyword extraction commands: 澄砾取代码片段 and 澄砾取代码片段Ex.
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"
#include "util/keyword_extract.h"

namespace prisk::commands {
namespace {

std::string KeywordOf(const HostValue& arg) {
  return arg.text == nullptr ? std::string() : arg.text;
}

// The end-position variable is tested by its address: when present, its current value goes in
// and the (possibly unchanged) value comes back out.
void RunExtraction(HostValue* result, const HostValue& text, const HostValue& start1,
                   const HostValue* start2, const HostValue* args) {
  // args: end keyword, start position, end-position variable, the three flags.
  ExtractOptions options;
  options.caseSensitive = ReadBool(args[3]);
  options.escapes = ReadBool(args[4]);
  options.trim = ReadBool(args[5]);
  int32_t* variable = args[2].intVariable;
  int32_t endPosition = variable != nullptr ? *variable : 0;
  std::string piece = ExtractBetweenKeywords(
      text.text, KeywordOf(start1), start2 != nullptr ? KeywordOf(*start2) : std::string(),
      KeywordOf(args[0]), ReadInt(args[1]), &endPosition, options);
  if (variable != nullptr) *variable = endPosition;
  result->text = MakeHostText(piece);
}

}  // namespace

PRISK_DEFINE_COMMAND(PriskMidCode) { RunExtraction(result, args[0], args[1], nullptr, args + 2); }

PRISK_DEFINE_COMMAND(PriskMidCodeEx) {
  RunExtraction(result, args[0], args[1], &args[2], args + 3);
}

}  // namespace prisk::commands
