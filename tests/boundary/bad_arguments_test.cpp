// Every command of the catalogue, called the way a careless program or a confused host could
// call it: each argument in turn replaced by a record of another data type, a null or empty
// text, an omitted value, extreme numbers, a null or empty byte set, a byte set whose block
// ends exactly where its header says (so that reading one byte further is caught under ASan),
// a null output address and an object slot without an object. Each call must return without a
// crash or an exception, leave the host's allocation registry clean, and give its empty result
// where the command's failure rule says so (the HTTP commands, which reach no server).
//
// The table is generated from the descriptor, so a new command is covered without an edit.
// Left out: the lifecycle commands (the host alone calls them, with its own blocks), 查看 (it
// opens a window and waits for it to close) and 澄砾打开指定网址 (it hands the address to the
// desktop's browser). The HTTP commands get "http://127.0.0.1:1/" as every text: nothing listens
// on port 1, so each of them fails at once and no test touches the network.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "class_variables.h"
#include "host.h"
#include "marshal.h"
#include "run_error.h"
#include "support/host_session.h"

namespace {

using namespace prisk;

constexpr const char* kRefusedUrl = "http://127.0.0.1:1/";

bool IsInteger(DataType t) {
  return t == SDT_INT || t == SDT_INT64 || t == SDT_SHORT || t == SDT_BYTE;
}

// Memory the records point to; it lives for the whole call.
struct Storage {
  std::vector<std::unique_ptr<char[]>> texts;
  std::vector<void*> blocks;  // malloc'd byte sets, exactly sized
  std::vector<std::unique_ptr<char*>> textSlots;
  std::vector<std::unique_ptr<int32_t>> intSlots;
  ~Storage() {
    for (void* b : blocks) std::free(b);
  }
  char* Text(const std::string& s) {
    texts.push_back(std::make_unique<char[]>(s.size() + 1));
    std::memcpy(texts.back().get(), s.c_str(), s.size() + 1);
    return texts.back().get();
  }
  // A byte-set block of exactly header + room bytes whose header claims `claimed` bytes.
  HostBytes* Bytes(int32_t claimed, size_t room) {
    void* block = std::malloc(kHostBytesHeader + room);
    auto* bytes = static_cast<HostBytes*>(block);
    bytes->dimensions = 1;
    bytes->length = claimed;
    std::memset(reinterpret_cast<char*>(block) + kHostBytesHeader, 'B', room);
    blocks.push_back(block);
    return bytes;
  }
};

HostValue Record(DataType type) {
  HostValue v;
  std::memset(&v, 0, sizeof v);
  v.type = type;
  return v;
}

struct Variant {
  std::string name;
  HostValue value;
};

// The value a well-behaved program passes for an argument of this declared type.
HostValue Baseline(const ArgInfo& arg, Storage& storage) {
  HostValue v = Record(arg.type);
  if ((arg.state & AS_RECEIVE_VAR) != 0) {
    if (arg.type == SDT_TEXT) {
      storage.textSlots.push_back(std::make_unique<char*>(nullptr));
      v.textVariable = storage.textSlots.back().get();
    } else {
      storage.intSlots.push_back(std::make_unique<int32_t>(0));
      v.intVariable = storage.intSlots.back().get();
    }
    return v;
  }
  if ((arg.state & (AS_HAS_DEFAULT_VALUE | AS_DEFAULT_VALUE_IS_EMPTY)) != 0) {
    // Optional: left out, as the host presents it (its default for flag 0x1).
    v = Record(_SDT_NULL);
    if ((arg.state & AS_HAS_DEFAULT_VALUE) != 0) {
      v.type = arg.type;
      v.intValue = arg.defaultValue;
    }
    return v;
  }
  switch (arg.type) {
    case SDT_TEXT:
    case _SDT_ALL:
      v.type = SDT_TEXT;
      v.text = storage.Text(kRefusedUrl);
      break;
    case SDT_BIN:
      v.bytes = storage.Bytes(2, 2);
      break;
    case SDT_INT:
    case SDT_SHORT:
    case SDT_BYTE:
      v.intValue = 1;
      break;
    case SDT_INT64:
      v.int64Value = 1;
      break;
    case SDT_DOUBLE:
      v.doubleValue = 1.0;
      break;
    case SDT_FLOAT:
      v.floatValue = 1.0f;
      break;
    case SDT_DATE_TIME:
      v.doubleValue = 36526.5;
      break;  // 2000-01-01 12:00
    default:
      break;  // bool false, subroutine null; the class's argument is set by the caller
  }
  return v;
}

std::vector<Variant> Variants(const ArgInfo& arg, Storage& storage) {
  std::vector<Variant> out;
  auto add = [&](std::string name, HostValue v) { out.push_back({std::move(name), v}); };
  const DataType declared = arg.type;
  const bool optional = (arg.state & (AS_HAS_DEFAULT_VALUE | AS_DEFAULT_VALUE_IS_EMPTY)) != 0;
  if (optional || (arg.state & AS_RECEIVE_VAR) != 0) add("omitted", Record(_SDT_NULL));
  if ((arg.state & AS_RECEIVE_VAR) != 0) {
    add("null output address", Record(declared));
    return out;
  }
  if (declared == SDT_PRISK_JSON) return out;  // the object slot variants are the caller's
  // Another data type, its payload all zero bits: whatever the library reads from it by the
  // declared type is 0, false or a null address.
  for (DataType other : {SDT_BOOL, SDT_DATE_TIME, SDT_TEXT, SDT_BIN, SDT_SUB_PTR, SDT_BYTE,
                         SDT_SHORT, SDT_INT, SDT_INT64, SDT_FLOAT, SDT_DOUBLE, SDT_PRISK_JSON}) {
    if (other != declared && declared != _SDT_ALL)
      add("zeroed record of type " + std::to_string(other), Record(other));
  }
  const bool texty = declared == SDT_TEXT || declared == _SDT_ALL;
  if (texty) {
    HostValue t = Record(SDT_TEXT);
    add("null text", t);
    t.text = storage.Text("");
    add("empty text", t);
    t.text = storage.Text(std::string(5000, '\xB0'));  // lead bytes without their trail bytes
    add("lone lead bytes", t);
  }
  if (declared == SDT_BIN || declared == _SDT_ALL) {
    add("null byte set", Record(SDT_BIN));
    HostValue b = Record(SDT_BIN);
    b.bytes = storage.Bytes(0, 0);
    add("empty byte set", b);
    b.bytes = storage.Bytes(-1, 0);
    add("byte set claiming -1 bytes", b);
    b.bytes = storage.Bytes(INT32_MIN, 0);
    add("byte set claiming INT32_MIN bytes", b);
    b.bytes = storage.Bytes(3, 3);
    add("byte set ending at its claimed length", b);
  }
  if (IsInteger(declared) || declared == _SDT_ALL) {
    const DataType t = declared == _SDT_ALL ? SDT_INT : declared;
    for (int64_t n : {int64_t{-1}, int64_t{INT32_MIN}, int64_t{INT32_MAX}, int64_t{1} << 40,
                      std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}) {
      HostValue v = Record(t);
      v.int64Value = n;  // a 4-byte record reads the low half; the high half is left behind
      add("integer " + std::to_string(n), v);
    }
  }
  if (declared == SDT_INT64 || declared == _SDT_ALL) {
    HostValue v = Record(SDT_INT64);
    v.int64Value = std::numeric_limits<int64_t>::min();
    add("int64 min", v);
  }
  if (declared == SDT_DOUBLE || declared == SDT_DATE_TIME || declared == SDT_FLOAT ||
      declared == _SDT_ALL) {
    const DataType t = declared == _SDT_ALL ? SDT_DOUBLE : declared;
    for (double d : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300, 1e300}) {
      HostValue v = Record(t);
      if (t == SDT_FLOAT) {
        v.floatValue = static_cast<float>(d);
      } else {
        v.doubleValue = d;
      }
      add("real " + std::to_string(d), v);
    }
  }
  if (declared == SDT_BOOL || declared == _SDT_ALL) {
    HostValue v = Record(SDT_BOOL);
    v.boolValue = -7;
    add("bool -7", v);
  }
  if (declared == _SDT_ALL) {
    HostValue d = Record(SDT_DATE_TIME);
    d.doubleValue = -1e9;
    add("date far before year 1", d);
  }
  return out;
}

// The result is the empty value of its type.
bool IsEmptyResult(const CmdInfo& cmd, const HostValue& r) {
  switch (cmd.result) {
    case SDT_TEXT:
      return r.text == nullptr;
    case SDT_BIN:
      return r.bytes == nullptr;
    case SDT_INT:
      return r.intValue == 0;
    case SDT_INT64:
      return r.int64Value == 0;
    default:
      return true;
  }
}

bool IsHttpCommand(const CmdInfo& cmd) {
  const std::string english = cmd.englishName ? cmd.englishName : "";
  // The server-time commands fall back to the computer's clock when no Date arrives.
  const std::string name = eplhost::DescriptorText(cmd.name);
  return english.rfind("PriskGetHttp", 0) == 0 && name != "澄砾HTTP取时间" &&
         name != "澄砾HTTP取时间戳";
}

TEST(BadArguments, EveryCommandEveryArgument) {
  prisk_test::HostSession session;
  ASSERT_TRUE(session.Loaded());
  eplhost::Host& host = *session.Host();
  eplhost::ClassVariables variables(host);
  int calls = 0;
  for (int index = 0; index < host.CommandCount(); ++index) {
    const CmdInfo& cmd = host.Command(index);
    const std::string name = eplhost::DescriptorText(cmd.name);
    if ((cmd.state & (CT_IS_OBJ_CONSTURCT_CMD | CT_IS_OBJ_FREE_CMD | CT_IS_OBJ_COPY_CMD)) != 0 ||
        name == "查看" || name == "澄砾打开指定网址") {
      continue;
    }
    const bool method = host.IsMethod(index);
    // Variant -1 is the well-behaved call; for a method, position -1 is the object itself.
    for (int position = method ? -1 : 0; position < cmd.argCount; ++position) {
      Storage probe;
      std::vector<Variant> variants;
      if (position == -1) {
        variants.push_back({"object slot without an object", Record(SDT_PRISK_JSON)});
      } else {
        const ArgInfo& arg = cmd.args[position];
        if (arg.type == SDT_PRISK_JSON) {
          variants.push_back({"object slot without an object", Record(SDT_PRISK_JSON)});
          variants.push_back({"null slot address", Record(SDT_PRISK_JSON)});
          variants.back().value.objectBlock = nullptr;
        }
        for (Variant& v : Variants(arg, probe)) variants.push_back(v);
      }
      for (size_t which = 0; which < variants.size(); ++which) {
        Storage storage;
        const Variant& variant = variants[which];
        SCOPED_TRACE(name + " argument " + std::to_string(position + 1) + ": " + variant.name);
        std::vector<void**> blocks;  // objects of this call, freed after it
        auto newObject = [&]() {
          void** block = variables.NewEmptyBlock();
          if (auto construct = host.ConstructCommand()) {
            HostValue r = Record(_SDT_NULL);
            std::vector<HostValue> rec{Record(SDT_PRISK_JSON)};
            rec[0].objectBlock = block;
            host.Invoke(*construct, r, rec);
          }
          blocks.push_back(block);
          return block;
        };
        std::vector<HostValue> records;
        if (method) {
          HostValue self = Record(SDT_PRISK_JSON);
          self.objectBlock = newObject();
          records.push_back(self);
        }
        for (int i = 0; i < cmd.argCount; ++i) {
          HostValue v = Baseline(cmd.args[i], storage);
          if (cmd.args[i].type == SDT_PRISK_JSON && (cmd.args[i].state & AS_RECEIVE_VAR) == 0) {
            v.objectBlock = newObject();
          }
          records.push_back(v);
        }
        void** emptyBlock = variables.NewEmptyBlock();
        HostValue& target = records[method ? position + 1 : position];
        target = variant.value;
        if (variant.name == "object slot without an object") target.objectBlock = emptyBlock;
        // Optional arguments left out at the end are not passed at all.
        HostValue result;
        std::memset(&result, 0, sizeof result);
        host.Invoke(index, result, records);
        ++calls;
        const bool empty = IsEmptyResult(cmd, result);
        try {
          eplhost::TakeResult(host, variables, cmd, result);
        } catch (const eplhost::RunError& e) {
          ADD_FAILURE() << "malformed result: " << e.what();
        }
        if (IsHttpCommand(cmd)) {
          EXPECT_TRUE(empty) << "an HTTP command that reached no server";
        }
        // Output texts the library wrote belong to the host.
        for (auto& slot : storage.textSlots) {
          if (*slot != nullptr) host.Registry().Free(*slot);
        }
        for (void** block : blocks) {
          if (auto destroy = host.FreeCommand()) {
            HostValue r = Record(_SDT_NULL);
            std::vector<HostValue> rec{Record(SDT_PRISK_JSON)};
            rec[0].objectBlock = block;
            host.Invoke(*destroy, r, rec);
          }
          host.Registry().Free(block);
        }
        if (*emptyBlock != nullptr) {
          // The library may have given the empty slot an object of its own.
          if (auto destroy = host.FreeCommand()) {
            HostValue r = Record(_SDT_NULL);
            std::vector<HostValue> rec{Record(SDT_PRISK_JSON)};
            rec[0].objectBlock = emptyBlock;
            host.Invoke(*destroy, r, rec);
          }
        }
        host.Registry().Free(emptyBlock);
        variables.ReleaseAll();
        const eplhost::AuditReport audit = host.Registry().Report();
        EXPECT_EQ(audit.liveBlocks, 0);
        EXPECT_EQ(audit.BadFrees(), 0);
        if (audit.liveBlocks != 0 || audit.BadFrees() != 0) return;  // one report is enough
      }
    }
  }
  std::printf("%d calls\n", calls);
  EXPECT_GT(calls, 1000);
}

}  // namespace
