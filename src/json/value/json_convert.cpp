// JsonValueFromArg and the four getters' conversions.
#include "json/value/json_convert.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "host/host_calls.h"
#include "json/value/json_convert_date.h"
#include "json/value/json_convert_scalar.h"
#include "json/text/json_host_text.h"
#include "json/value/json_instance.h"
#include "json/text/json_text_forms.h"

namespace prisk::json {
namespace {

template <class Integer>
std::string DecimalText(Integer value) {
  // Both callers pass 32-bit integers, whose longest form, "-2147483648", takes 11 characters, so
  // the ignored error cannot occur. A 64-bit type can need 20 characters and would require a
  // larger buffer.
  char text[16];
  const auto [end, error] = std::to_chars(text, text + sizeof(text), value);
  (void)error;
  return std::string(text, end);
}

}  // namespace

std::optional<JsonValue> JsonValueFromArg(const HostValue& arg, ArgMiss* miss) {
  ArgMiss ignored;
  // Binding to a local when the caller passed no `miss` lets the cases below set a reason without
  // a null check. It is cleared first, so a reason left from an earlier call does not survive a
  // success.
  ArgMiss& why = miss != nullptr ? *miss : ignored;
  why = ArgMiss::kNone;
  switch (arg.type) {
    case SDT_BYTE:
      return JsonValue::MakeInt(arg.byteValue);
    case SDT_SHORT:
      // Sign extension comes before the change to unsigned: -1 becomes 4294967295, which
      // JsonValueToText writes in that form and JsonValueToInt turns back into -1.
      return JsonValue::MakeUInt(static_cast<uint32_t>(static_cast<int32_t>(arg.shortValue)));
    case SDT_INT:
      return JsonValue::MakeInt(arg.intValue);
    case SDT_INT64:
      // Outside the 32-bit range the real of the same value (exact to 2^53), as the reader
      // reads such a number in a text; cutting it to its low 32 bits would lose the value.
      if (arg.int64Value >= INT32_MIN && arg.int64Value <= INT32_MAX) {
        return JsonValue::MakeInt(static_cast<int32_t>(arg.int64Value));
      }
      // 3000000000 is stored as a real, so its text form is "3000000000.000000".
      return JsonValue::MakeReal(static_cast<double>(arg.int64Value));
    case SDT_FLOAT:
      return JsonValue::MakeReal(static_cast<double>(arg.floatValue));
    case SDT_DOUBLE:
      return JsonValue::MakeReal(arg.doubleValue);
    case SDT_BOOL:
      return JsonValue::MakeBool(arg.boolValue != 0);
    case SDT_DATE_TIME:
      // A date outside the formatter's range becomes the empty string here and is not reported as
      // a miss.
      return JsonValue::MakeString(FormatOleDateTime(arg.doubleValue));
    case SDT_TEXT:
      return JsonValue::MakeString(arg.text == nullptr ? std::string_view()
                                                       : std::string_view(arg.text));
    case SDT_BIN:
      // The length is signed, so it must be known to be positive before the cast to size_t below;
      // a negative one would turn into a huge size.
      if (arg.bytes == nullptr || arg.bytes->length <= 0) {
        why = ArgMiss::kEmptyBytes;
        return std::nullopt;
      }
      // MakeString stops at the first zero byte.
      return JsonValue::MakeString(std::string_view(reinterpret_cast<const char*>(arg.bytes->data),
                                                    static_cast<size_t>(arg.bytes->length)));
    case SDT_SUB_PTR:
      return JsonValue::MakeInt(arg.intValue);
    case SDT_PRISK_JSON: {
      const JsonInstance* object = JsonInstanceOf(arg);
      if (object == nullptr) {
        why = ArgMiss::kAbsentObject;
        return std::nullopt;
      }
      // `object` is const, so this runs the copy constructor: the whole tree is duplicated,
      // comment marks included, and the argument's object keeps its own.
      return object->value;
    }
    default:
      why = ArgMiss::kUnsupportedType;
      return std::nullopt;
  }
}

std::string JsonValueToText(const JsonValue& value) {
  switch (value.Type()) {
    case JsonType::Null:
      // A null value reads as the empty text, not as "null".
      return {};
    case JsonType::Int:
      return DecimalText(value.IntValue());
    case JsonType::UInt:
      return DecimalText(value.UIntValue());
    case JsonType::Real:
      return FormatFixed6(value.RealValue());
    case JsonType::String:
      return std::string(value.StringValue());
    case JsonType::Bool:
      return value.BoolValue() ? "true" : "false";
    case JsonType::Array:
    case JsonType::Object:
      return CompactText(value);
  }
  return {};
}

int32_t JsonValueToInt(const JsonValue& value) {
  switch (value.Type()) {
    case JsonType::Int:
      return value.IntValue();
    case JsonType::UInt:
      // Keeps the bit pattern: 4294967295 gives -1, which undoes the widening of a short argument.
      return static_cast<int32_t>(value.UIntValue());
    case JsonType::Real:
      // Truncates, then wraps: -1.9 gives -1 and 4294967297.0 gives 1, while 1e20 is beyond 64
      // bits and gives 0.
      return RealLow32(value.RealValue());
    case JsonType::String:
      // Strings saturate where reals wrap: "12abc" gives 12, "99999999999" gives 2147483647.
      return LeadingInt32(value.StringValue());
    case JsonType::Bool:
      return value.BoolValue() ? 1 : 0;
    default:
      return 0;
  }
}

double JsonValueToDouble(const JsonValue& value) {
  switch (value.Type()) {
    case JsonType::Int:
      return value.IntValue();
    case JsonType::UInt:
      return value.UIntValue();
    case JsonType::Real:
      return value.RealValue();
    case JsonType::String:
      // Trailing characters are ignored: "1.5e3x" gives 1500.
      return LeadingDouble(value.StringValue());
    case JsonType::Bool:
      return value.BoolValue() ? 1.0 : 0.0;
    default:
      return 0.0;
  }
}

bool JsonValueToBool(const JsonValue& value) {
  switch (value.Type()) {
    case JsonType::Int:
      return value.IntValue() != 0;
    case JsonType::UInt:
      return value.UIntValue() != 0;
    case JsonType::Real:
      // The test is on the truncated integer, in step with JsonValueToInt, so 0.5 and 4294967296.0
      // both read as false.
      return RealLow32(value.RealValue()) != 0;
    case JsonType::Bool:
      return value.BoolValue();
    default:
      // A string is false whatever it says ("true" included).
      return false;
  }
}

void PutTextResult(HostValue* result, const JsonValue* value) {
  // A null pointer means there is no value, and the result is not written. A JSON null is a value
  // and goes on to the last branch as an empty text.
  if (value == nullptr) return;
  // Strings and containers go to the host block from where they are, with no private copy
  // between: a long text then costs the host's block and, for a container, its written form.
  if (value->Type() == JsonType::String) {
    result->text = MakeHostText(value->StringValue());
  } else if (value->IsContainer()) {
    TextBuffer text;
    WriteCompactText(text, *value);
    result->text = HostTextOf(text);
  } else {
    // Only null, numbers and bools get here, so the intermediate string is a few hundred
    // characters at most.
    result->text = MakeHostText(JsonValueToText(*value));
  }
}

void PutIntResult(HostValue* result, const JsonValue* value) {
  if (value != nullptr) result->intValue = JsonValueToInt(*value);
}

void PutDoubleResult(HostValue* result, const JsonValue* value) {
  if (value != nullptr) result->doubleValue = JsonValueToDouble(*value);
}

void PutBoolResult(HostValue* result, const JsonValue* value) {
  if (value != nullptr) result->boolValue = JsonValueToBool(*value) ? 1 : 0;
}

}  // namespace prisk::json
