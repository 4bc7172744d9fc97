// Argument records from the JSON argument forms, and results read and released as the host.
#include "marshal.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "hex.h"
#include "ole_date.h"
#include "run_error.h"
#include "text_codec.h"

namespace eplhost {
namespace {

using json = Json;
using prisk::DataType;

// The forms an argument may take, each with the data type it carries.
struct ArgForm {
  // The JSON member that selects the form. Marshal compares it again by its text, so a new row
  // here also needs a branch there; without one the record would go out with a zero value.
  const char* key;
  DataType type;
  // True for forms that pass the address of a host variable; Marshal matches it against
  // AS_RECEIVE_VAR of the declared argument.
  bool output;
};
// The order of rows has no effect, because an argument matching two of them is refused. The obj
// rows carry SDT_PRISK_JSON, but Marshal lets them stand for other library types too.
constexpr ArgForm kForms[] = {
    {"omit", prisk::_SDT_NULL, false},
    {"text", prisk::SDT_TEXT, false},
    {"text_hex", prisk::SDT_TEXT, false},
    {"text_null", prisk::SDT_TEXT, false},
    {"bin_hex", prisk::SDT_BIN, false},
    {"bin_null", prisk::SDT_BIN, false},
    {"int", prisk::SDT_INT, false},
    {"int64", prisk::SDT_INT64, false},
    {"short", prisk::SDT_SHORT, false},
    {"byte", prisk::SDT_BYTE, false},
    {"float", prisk::SDT_FLOAT, false},
    {"double", prisk::SDT_DOUBLE, false},
    {"bool", prisk::SDT_BOOL, false},
    {"date", prisk::SDT_DATE_TIME, false},
    {"date_ole", prisk::SDT_DATE_TIME, false},
    {"sub", prisk::SDT_SUB_PTR, false},
    {"obj", prisk::SDT_PRISK_JSON, false},
    {"obj_absent", prisk::SDT_PRISK_JSON, false},
    {"out_text", prisk::SDT_TEXT, true},
    {"out_int", prisk::SDT_INT, true},
    {"out_int_null", prisk::SDT_INT, true},
};

// Goes through the whole table and does not stop at the first match, so {"int":1,"text":"a"} is
// refused as two forms. A second pass refuses leftover keys, apart from "init" beside "out_int".
// The returned reference points into the static table and stays valid.
const ArgForm& FindForm(const json& arg, const std::string& where) {
  if (!arg.is_object()) throw RunError(where + ": an argument must be a JSON object");
  const ArgForm* found = nullptr;
  for (const ArgForm& form : kForms) {
    if (arg.contains(form.key)) {
      if (found != nullptr) throw RunError(where + ": more than one argument form");
      found = &form;
    }
  }
  if (found == nullptr) throw RunError(where + ": unknown argument form " + arg.dump());
  for (auto it = arg.begin(); it != arg.end(); ++it) {
    if (it.key() != found->key &&
        !(it.key() == "init" && std::strcmp(found->key, "out_int") == 0)) {
      throw RunError(where + ": unexpected key \"" + it.key() + "\"");
    }
  }
  return *found;
}

// Unsigned has to be tested first, since is_number_integer is true for unsigned values as well;
// converting a value above the int64 range straight away would wrap it. `high` is cast to unsigned
// and so must not be negative. With the range 0 to 255, 300 fails at the unsigned test and -1 at
// the last one, while 1.0 is no integer at all.
int64_t IntegerIn(const json& value, int64_t low, int64_t high, const std::string& where) {
  int64_t n = 0;
  if (value.is_number_unsigned()) {
    uint64_t u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(high)) throw RunError(where + ": number out of range");
    n = static_cast<int64_t>(u);
  } else if (value.is_number_integer()) {
    n = value.get<int64_t>();
  } else {
    throw RunError(where + ": an integer is expected");
  }
  if (n < low || n > high) throw RunError(where + ": number out of range");
  return n;
}

// Takes a number or a decimal string. from_chars stops at the first character it cannot use, so
// comparing `end` with the end of the text refuses "12x"; a leading plus or space and values
// beyond 64 bits are refused too.
int64_t Int64Of(const json& value, const std::string& where) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
      throw RunError(where + ": \"" + text + "\" is not a 64-bit integer");
    }
    return n;
  }
  return IntegerIn(value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                   where);
}

// Integers are accepted as well and converted; beyond 2^53 they may be rounded.
double NumberOf(const json& value, const std::string& where) {
  if (!value.is_number()) throw RunError(where + ": a number is expected");
  return value.get<double>();
}

// The reference points into `value`, so it lasts no longer than the request does.
const std::string& StringOf(const json& value, const std::string& where) {
  if (!value.is_string()) throw RunError(where + ": a string is expected");
  return value.get_ref<const std::string&>();
}

std::string HexOf(const json& value, const std::string& where) {
  std::optional<std::string> bytes = FromHex(StringOf(value, where));
  if (!bytes) throw RunError(where + ": bad hex \"" + value.get<std::string>() + "\"");
  return *bytes;
}

// For forms that carry no data. {"omit":false} is an error and is not read as some other meaning.
void ExpectTrue(const json& value, const std::string& where) {
  if (!value.is_boolean() || !value.get<bool>()) throw RunError(where + ": expects true");
}

// Used for error messages. A type without a case, such as a library's own class, appears as its
// number.
std::string TypeName(DataType type) {
  switch (type) {
    case prisk::_SDT_ALL:
      return "any";
    case prisk::SDT_BOOL:
      return "bool";
    case prisk::SDT_DATE_TIME:
      return "date";
    case prisk::SDT_TEXT:
      return "text";
    case prisk::SDT_BIN:
      return "byte set";
    case prisk::SDT_SUB_PTR:
      return "subroutine pointer";
    case prisk::SDT_BYTE:
      return "byte";
    case prisk::SDT_SHORT:
      return "short";
    case prisk::SDT_INT:
      return "int";
    case prisk::SDT_INT64:
      return "int64";
    case prisk::SDT_FLOAT:
      return "float";
    case prisk::SDT_DOUBLE:
      return "double";
    default:
      return "type " + std::to_string(type);
  }
}

// Nonzero with the top bit clear: 0x00000001 passes, 0x80000001 and 0 do not.
bool IsLibraryType(DataType type) { return type != 0 && (type & 0x80000000u) == 0; }

}  // namespace

// The integers live in the map and need no freeing. Clearing both maps keeps a second call from
// freeing the same texts again.
void OutputVariables::ReleaseAll() {
  for (auto& [name, text] : texts_) {
    if (text != nullptr) registry_.Free(text);
  }
  texts_.clear();
  ints_.clear();
}

// The records point into the temporaries, so they must not be used once the frame is gone. Running
// in the destructor also covers a call that ends in an exception.
CallFrame::~CallFrame() {
  for (void* block : temporaries_) host_.Registry().Free(block);
  // What the library wrote into a text output variable is the host's variable's now.
  for (const auto& [name, slot] : usedTexts_) {
    if (*slot != nullptr) host_.Registry().TakeOver(*slot);
  }
}

// The extra byte is for the NUL that c_str() supplies: "abc" takes 4 bytes. An empty text
// therefore still gets a block of 1 byte, which keeps it distinct from a null text. The frame
// frees the block.
char* CallFrame::HostTextCopy(const std::string& bytes) {
  void* block = host_.Registry().Allocate(static_cast<int64_t>(bytes.size()) + 1);
  if (block == nullptr) throw RunError("out of host memory");
  temporaries_.push_back(block);
  std::memcpy(block, bytes.c_str(), bytes.size() + 1);
  return static_cast<char*>(block);
}

// Records keep the order in which they are added. The block is not put into temporaries_, so the
// frame does not free it.
void CallFrame::AddObject(void** block) {
  prisk::HostValue record{};
  record.objectBlock = block;
  record.type = prisk::SDT_PRISK_JSON;
  records_.push_back(record);
}

// `position` counts from 1 and serves the error text. When Marshal throws, no record is added.
void CallFrame::AddArgument(const prisk::ArgInfo& declared, const json& arg, int position) {
  records_.push_back(Marshal(declared, arg, "argument " + std::to_string(position)));
}

// Produces one record for each declared argument, or for each given one if there are more. With 3
// declared and 1 given, the last two are marshalled as omitted; with 2 declared, the append flag
// set and 4 given, the third and fourth are checked against the second declaration.
void CallFrame::AddArguments(const prisk::CmdInfo& command, const json& args) {
  if (!args.is_array()) throw RunError("\"args\" must be an array");
  const int declared = command.argCount;
  const int given = static_cast<int>(args.size());
  // An extra argument borrows the last declaration, so there has to be at least one.
  const bool extras = (command.state & prisk::CT_ALLOW_APPEND_NEW_ARG) != 0 && declared > 0;
  if (given > declared && !extras) {
    throw RunError("too many arguments: " + std::to_string(given) + " given, " +
                   std::to_string(declared) + " declared");
  }
  static const json kOmitted = {{"omit", true}};
  const int count = given > declared ? given : declared;
  for (int i = 0; i < count; ++i) {
    // Extra arguments take the form of the last declared one.
    const prisk::ArgInfo& info = command.args[i < declared ? i : declared - 1];
    AddArgument(info, i < given ? args[i] : kOmitted, i + 1);
  }
}

// Finds the form, checks it against the declaration, then fills the one value of the record that
// the form uses. Blocks made on the way are noted in temporaries_, so an exception halfway leaves
// them to the destructor.
prisk::HostValue CallFrame::Marshal(const prisk::ArgInfo& declared, const json& arg,
                                    const std::string& where) {
  const ArgForm& form = FindForm(arg, where);
  const json& value = arg[form.key];
  const std::string key = form.key;
  // Zeroed at the start: the null forms below merely check their `true` and leave the value as it
  // is.
  prisk::HostValue record{};

  if (key == "omit") {
    ExpectTrue(value, where);
    // The host supplies the declared default; otherwise data type 0 and a zero value.
    if ((declared.state & prisk::AS_HAS_DEFAULT_VALUE) != 0) {
      record.intValue = declared.defaultValue;
      record.type = declared.type;
    }
    return record;
  }

  // The mismatch is refused both ways: a plain value for an argument that receives a variable, and
  // a variable for one that takes a value. "omit" has already returned and fits either.
  const bool receivesVariable = (declared.state & prisk::AS_RECEIVE_VAR) != 0;
  if (form.output != receivesVariable) {
    throw RunError(where + (receivesVariable
                                ? ": receives a variable (out_text, out_int or omit)"
                                : ": " + key + " needs an argument that receives a variable"));
  }
  // Types must match exactly unless the declaration takes any type; an "int64" for an int argument
  // is refused even when the number would fit. The exception is an object form, which fits any
  // library type.
  if (declared.type != prisk::_SDT_ALL && declared.type != form.type &&
      !(IsLibraryType(declared.type) && form.type == prisk::SDT_PRISK_JSON)) {
    throw RunError(where + ": " + key + " does not fit a " + TypeName(declared.type) + " argument");
  }
  // An object goes out under the class the command declares; in the other cases the form's own
  // type is used, which also tells an any-type argument what it was given.
  record.type = form.type == prisk::SDT_PRISK_JSON && IsLibraryType(declared.type) ? declared.type
                                                                                   : form.type;

  if (key == "text") {
    record.text = HostTextCopy(Utf8ToAnsi(StringOf(value, where)));
  } else if (key == "text_hex") {
    record.text = HostTextCopy(HexOf(value, where));
  } else if (key == "text_null") {
    ExpectTrue(value, where);
  } else if (key == "bin_hex") {
    std::string bytes = HexOf(value, where);
    void* block =
        host_.Registry().Allocate(static_cast<int64_t>(bytes.size()) + prisk::kHostBytesHeader);
    if (block == nullptr) throw RunError("out of host memory");
    temporaries_.push_back(block);
    auto* set = static_cast<prisk::HostBytes*>(block);
    set->dimensions = 1;
    // An empty byte set is still a block, with length 0, unlike bin_null, which passes no block.
    set->length = static_cast<int32_t>(bytes.size());
    if (!bytes.empty()) std::memcpy(set->data, bytes.data(), bytes.size());
    record.bytes = set;
  } else if (key == "bin_null") {
    ExpectTrue(value, where);
  } else if (key == "int") {
    record.intValue = static_cast<int32_t>(IntegerIn(value, INT32_MIN, INT32_MAX, where));
  } else if (key == "int64") {
    record.int64Value = Int64Of(value, where);
  } else if (key == "short") {
    record.shortValue = static_cast<int16_t>(IntegerIn(value, INT16_MIN, INT16_MAX, where));
  } else if (key == "byte") {
    record.byteValue = static_cast<uint8_t>(IntegerIn(value, 0, 255, where));
  } else if (key == "float") {
    record.floatValue = static_cast<float>(NumberOf(value, where));
  } else if (key == "double") {
    record.doubleValue = NumberOf(value, where);
  } else if (key == "bool") {
    if (!value.is_boolean()) throw RunError(where + ": true or false expected");
    record.boolValue = value.get<bool>() ? 1 : 0;
  } else if (key == "date") {
    std::optional<double> ole = OleDateFromText(StringOf(value, where));
    if (!ole) throw RunError(where + ": bad date \"" + value.get<std::string>() + "\"");
    record.doubleValue = *ole;
  } else if (key == "date_ole") {
    record.doubleValue = NumberOf(value, where);
  } else if (key == "sub") {
    // Accepts the signed and the unsigned reading of a 32-bit address; 4294967295 is stored as -1,
    // the same bits.
    record.intValue = static_cast<int32_t>(IntegerIn(value, INT32_MIN, UINT32_MAX, where));
  } else if (key == "obj") {
    // This block belongs to the named variable, so it is not added to temporaries_.
    record.objectBlock = variables_.Block(StringOf(value, where));
  } else if (key == "obj_absent") {
    ExpectTrue(value, where);
    void** block = variables_.NewEmptyBlock();
    // Unlike the block of a named variable, this one lives just for the call and is freed with the
    // frame.
    temporaries_.push_back(block);
    record.objectBlock = block;
  } else if (key == "out_text") {
    const std::string& name = StringOf(value, where);
    char** slot = outputs_.TextSlot(name);
    // Keyed by name, so a variable passed twice in one call is listed and taken over once.
    usedTexts_[name] = slot;
    record.textVariable = slot;
  } else if (key == "out_int") {
    const std::string& name = StringOf(value, where);
    int32_t* slot = outputs_.IntSlot(name);
    // IntegerIn throws before the store, so an init out of range leaves the variable unchanged.
    if (arg.contains("init")) {
      *slot = static_cast<int32_t>(IntegerIn(arg["init"], INT32_MIN, INT32_MAX, where + " init"));
    }
    usedInts_[name] = slot;
    record.intVariable = slot;
  } else if (key == "out_int_null") {
    ExpectTrue(value, where);
  }
  return record;
}

// Reads the slots as they are now, so it is meant for after the command has run and before the
// frame ends. Texts come before integers whatever the argument order, and if a text and an integer
// share a name, the integer's answer replaces the text's.
json CallFrame::Outs() const {
  json outs = json::object();
  for (const auto& [name, slot] : usedTexts_) outs[name] = TextAnswer(*slot);
  for (const auto& [name, slot] : usedInts_) outs[name] = {{"int", *slot}};
  return outs;
}

// The raw form holds one copy of the bytes up to the NUL, tagged kRawAnsiText so that the writer
// can tell how to expand it; the expanded form builds both strings at once, so "AB" gives text
// "AB" and hex "4142".
json TextAnswer(const char* text, ContentForm form) {
  if (text == nullptr) return {{"text", nullptr}};
  if (form == ContentForm::kRaw) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    return {{"text", json::binary(json::binary_t::container_type(bytes, bytes + std::strlen(text)),
                                  kRawAnsiText)}};
  }
  return {{"text", AnsiToUtf8(text)}, {"hex", ToHex(text)}};
}

namespace {

// Counted in input bytes; as hex, a full piece becomes twice as many characters.
constexpr size_t kPiece = 64 * 1024;

// The second byte of a two-byte character can lie in this range too, so one byte on its own does
// not show where a character starts.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

// Converts a long text piece by piece, so the whole UTF-8 text never has to be in memory at once.
// Each piece is converted on its own, which is why no cut may fall inside a two-byte character. An
// empty text makes no call.
void Utf8Pieces(std::string_view ansi, const std::function<void(std::string_view)>& piece) {
  size_t begin = 0;
  while (begin < ansi.size()) {
    size_t end = std::min(ansi.size(), begin + kPiece);
    if (end < ansi.size()) {
      // A byte that cannot lead a character ends one, and the lead-range bytes behind it pair
      // up; `begin` is such an end too. An odd run leaves its last byte for the next piece.
      size_t q = end;
      while (q > begin && IsLeadByte(static_cast<unsigned char>(ansi[q - 1]))) --q;
      // For 61 D6 D0 D6 before the cut, the run has 3 bytes: D6 D0 is a pair and the last D6 waits
      // for its second byte, so the cut moves back by one. A run of 4 would leave it in place. A
      // piece is far longer than one byte, so the loop still advances.
      if ((end - q) % 2 != 0) --end;
    }
    piece(AnsiToUtf8(ansi.substr(begin, end - begin)));
    begin = end;
  }
}

// Each byte has its own two digits, so a cut may fall anywhere; substr shortens the last piece.
void HexPieces(std::string_view bytes, const std::function<void(std::string_view)>& piece) {
  for (size_t begin = 0; begin < bytes.size(); begin += kPiece) {
    piece(ToHex(bytes.substr(begin, kPiece)));
  }
}

std::string ShortestDouble(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

namespace {

// A text the library handed over: it must be a live host block holding a NUL. Nothing is
// copied, so that a host short of memory still releases the block after looking at it.
void CheckText(AllocationRegistry& registry, const char* text, const std::string& what) {
  std::optional<size_t> size = registry.BlockSize(text);
  if (!size) throw RunError(what + " is not a block the host allocated");
  // The search is bounded by the block's size, so a missing NUL is noticed without reading past
  // the block.
  if (std::memchr(text, 0, *size) == nullptr) throw RunError(what + " has no terminating NUL");
}

// "date" is null when OleDateToText has no text for the value; "ole" still carries the number.
json DateAnswer(double ole) {
  std::optional<std::string> text = OleDateToText(ole);
  json answer;
  answer["date"] = text ? json(*text) : json(nullptr);
  answer["ole"] = ole;
  return answer;
}

}  // namespace

// For a block result the order is fixed: check it against the registry, take it over, build the
// answer, free it, the last also when building throws. A failed check throws before ownership
// changes. The sink is used for byte sets alone.
json TakeResult(Host& host, ClassVariables& variables, const prisk::CmdInfo& command,
                const prisk::HostValue& result,
                const std::function<void(std::string_view)>& bytesSink, ContentForm form) {
  AllocationRegistry& registry = host.Registry();
  const DataType type = command.result;

  // Tested before the type, because with this flag command.result names the type of the elements.
  if ((command.state & prisk::CT_RETURN_ARRAY_DATA) != 0) {
    prisk::HostArray* array = result.array;
    if (array == nullptr) return {{"array", nullptr}};
    std::optional<size_t> size = registry.BlockSize(array);
    if (!size) throw RunError("the result array is not a block the host allocated");
    // The order of the tests matters: the header is read only once the block is known to hold it,
    // and a negative count is refused before the cast to size_t would turn it into a huge number.
    // Three elements need the header plus 3 * sizeof(uintptr_t) bytes.
    if (*size < static_cast<size_t>(prisk::kHostArrayHeader) || array->dimensions != 1 ||
        array->count < 0 ||
        *size < prisk::kHostArrayHeader + static_cast<size_t>(array->count) * sizeof(uintptr_t)) {
      throw RunError("the result array's header does not fit its block");
    }
    // All elements are checked before the first TakeOver, so one bad text does not leave the array
    // half taken over. Null elements are allowed.
    if (type == prisk::SDT_TEXT) {
      for (int32_t i = 0; i < array->count; ++i) {
        const char* text = reinterpret_cast<const char*>(array->elements[i]);
        if (text != nullptr) CheckText(registry, text, "array element " + std::to_string(i));
      }
    }
    registry.TakeOver(array);
    if (type == prisk::SDT_TEXT) {
      for (int32_t i = 0; i < array->count; ++i) {
        registry.TakeOver(reinterpret_cast<const void*>(array->elements[i]));
      }
    }
    // The texts and the array go back to the host whether or not the answer can be made.
    auto release = [&] {
      if (type == prisk::SDT_TEXT) {
        for (int32_t i = 0; i < array->count; ++i) {
          if (array->elements[i] != 0) registry.Free(reinterpret_cast<void*>(array->elements[i]));
        }
      }
      // The array goes last, since the loop above reads the text pointers from it.
      registry.Free(array);
    };
    json elements = json::array();
    try {
      for (int32_t i = 0; i < array->count; ++i) {
        if (type == prisk::SDT_TEXT) {
          elements.push_back(TextAnswer(reinterpret_cast<const char*>(array->elements[i]), form));
        } else {
          // Each element fills a pointer-sized slot, of which the low 32 bits are the answer.
          elements.push_back({{"int", static_cast<int32_t>(array->elements[i])}});
        }
      }
    } catch (...) {
      release();
      throw;
    }
    // Not earlier: until here the answers were still being read from these blocks.
    release();
    return {{"array", std::move(elements)}};
  }

  switch (type) {
    case prisk::_SDT_NULL:
      return json::object();
    case prisk::SDT_TEXT: {
      if (result.text == nullptr) return {{"text", nullptr}};
      CheckText(registry, result.text, "the result text");
      registry.TakeOver(result.text);
      json answer;
      try {
        answer = TextAnswer(result.text, form);
      } catch (...) {
        registry.Free(result.text);
        throw;
      }
      registry.Free(result.text);
      return answer;
    }
    case prisk::SDT_BIN: {
      prisk::HostBytes* bytes = result.bytes;
      if (bytes == nullptr) return {{"bytes", nullptr}};
      std::optional<size_t> size = registry.BlockSize(bytes);
      if (!size) throw RunError("the result byte set is not a block the host allocated");
      if (*size < static_cast<size_t>(prisk::kHostBytesHeader) || bytes->dimensions != 1 ||
          bytes->length < 0 ||
          *size < prisk::kHostBytesHeader + static_cast<size_t>(bytes->length)) {
        throw RunError("the result byte set's header does not fit its block");
      }
      registry.TakeOver(bytes);
      // A view into the library's block, valid until the Free below; a sink must not hold on to
      // it.
      const std::string_view data(reinterpret_cast<const char*>(bytes->data),
                                  static_cast<size_t>(bytes->length));
      json answer;
      try {
        // The sink gets the bytes without another copy, and the answer then states just their
        // length.
        if (bytesSink) {
          bytesSink(data);
          answer = {{"bytes_length", bytes->length}};
        } else if (form == ContentForm::kRaw) {
          answer = {
              {"bytes_hex",
               json::binary(json::binary_t::container_type(data.begin(), data.end()), kRawBytes)}};
        } else {
          answer = {{"bytes_hex", ToHex(data)}};
        }
      } catch (...) {
        registry.Free(bytes);
        throw;
      }
      registry.Free(bytes);
      return answer;
    }
    case prisk::SDT_BYTE:
      return {{"int", result.byteValue}};
    case prisk::SDT_SHORT:
      return {{"int", result.shortValue}};
    case prisk::SDT_INT:
    case prisk::SDT_SUB_PTR:
      // Signed for a subroutine pointer as well, so an address from 0x80000000 up appears
      // negative; the "sub" argument form accepts it like that.
      return {{"int", result.intValue}};
    case prisk::SDT_INT64:
      // Sent as a string because many JSON readers keep numbers as doubles, which are exact only
      // up to 2^53. Int64Of reads this form back.
      return {{"int64", std::to_string(result.int64Value)}};
    case prisk::SDT_FLOAT:
      return {{"double", static_cast<double>(result.floatValue)}};
    case prisk::SDT_DOUBLE:
      return {{"double", result.doubleValue}};
    case prisk::SDT_BOOL:
      return {{"bool", result.boolValue != 0}};
    case prisk::SDT_DATE_TIME:
      return DateAnswer(result.doubleValue);
    default:
      break;
  }
  if (IsLibraryType(type)) {
    void** block = result.objectBlock;
    if (block == nullptr) return {{"obj", nullptr}};
    std::optional<size_t> size = registry.BlockSize(block);
    // The data block has to hold at least the one pointer to the object.
    if (!size || *size < sizeof(void*)) {
      throw RunError("the result object's data block is not a block the host allocated");
    }
    registry.TakeOver(block);
    // Not freed here, unlike texts and byte sets: the block passes to the class variables, and the
    // answer carries what Adopt returns for it.
    return {{"obj", variables.Adopt(block)}};
  }
  // Type numbers with the top bit set and no case above end here.
  throw RunError("the command's result type " + TypeName(type) + " is not known to the host");
}

}  // namespace eplhost
