// Parse, GetParserError, ToString and ToFormatString: JSON text into the value and back.
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"
#include "json/text/json_host_text.h"
#include "json/value/json_instance.h"
#include "json/reader/json_reader.h"
#include "json/text/json_text_forms.h"

namespace prisk::commands {

using json::JsonInstance;
using json::JsonInstanceOf;

PRISK_DEFINE_METHOD(Parse) {
  JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return;
  // Cleared before reading, so a parse that fails for want of memory leaves no stale text.
  object->parseError.clear();
  const bool read =
      json::ParseJsonText(ReadText(args[1]), ReadBool(args[2]), object->value, object->parseError);
  result->boolValue = read ? 1 : 0;
}

PRISK_DEFINE_METHOD(GetParserError) {
  const JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return;
  result->text = MakeHostText(object->parseError);
}

PRISK_DEFINE_METHOD(ToString) {
  const JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return;
  json::TextBuffer text;
  json::WriteCompactText(text, object->value);
  result->text = json::HostTextOf(text);
}

PRISK_DEFINE_METHOD(ToFormatString) {
  const JsonInstance* object = JsonInstanceOf(args[0]);
  if (object == nullptr) return;
  json::TextBuffer text;
  json::WriteStyledText(text, object->value);
  result->text = json::HostTextOf(text);
}

}  // namespace prisk::commands
