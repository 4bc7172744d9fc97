// Conversions between EPL values and JSON values: an any-type argument into a value, and a
// value into the text, integer, double or bool the getters return.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/abi.h"
#include "json/value/json_value.h"

namespace prisk::json {

// Why an argument gave no value.
enum class ArgMiss {
  kNone,
  kEmptyBytes,      // a byte set that is absent or empty
  kAbsentObject,    // a 澄砾JSON argument without an object
  kUnsupportedType  // a data type the conversion does not take (arrays, other libraries' types,
                    // omitted arguments): never read as a class value
};

// The value an any-type argument stands for, or nothing (with the reason in `miss` when given).
// Byte and int become integers, a short the unsigned integer of its sign-extended pattern, an
// int64 an integer within the 32-bit range and the real of its value outside it, float and
// double reals, bool a boolean, a date the
// string "YYYY-MM-DD HH:MM:SS", a text its bytes (absent: the empty string), a byte set its
// bytes up to the first zero, a subroutine pointer the integer of its address, a 澄砾JSON a
// deep copy of its object's value.
std::optional<JsonValue> JsonValueFromArg(const HostValue& arg, ArgMiss* miss = nullptr);

// The getters' conversions; total, they never fail.
std::string JsonValueToText(const JsonValue& value);
int32_t JsonValueToInt(const JsonValue& value);
double JsonValueToDouble(const JsonValue& value);
bool JsonValueToBool(const JsonValue& value);

// The typed getters of the whole value, of array elements and of members: each writes its form
// of `value` into the result; without a value (no object, no such element) the result stays
// empty.
void PutTextResult(HostValue* result, const JsonValue* value);
void PutIntResult(HostValue* result, const JsonValue* value);
void PutDoubleResult(HostValue* result, const JsonValue* value);
void PutBoolResult(HostValue* result, const JsonValue* value);

}  // namespace prisk::json
