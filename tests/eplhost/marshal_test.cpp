// How the host stand-in passes arguments and takes results, seen from inside a fake library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "fake_library.h"
#include "json_runner.h"

namespace {

using eplhost::Json;
using prisk::HostValue;

class MarshalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = fake::Attach();
    ASSERT_NE(host_, nullptr);
    runner_ = std::make_unique<eplhost::JsonRunner>(*host_);
  }
  void TearDown() override {
    // Objects and variables a test left behind are released first, so that the report counts only
    // real leaks.
    runner_->ReleaseAll();
    eplhost::AuditReport report = host_->Registry().Report();
    EXPECT_EQ(report.liveBlocks, 0);
    // The runner was built on a reference to the host and so goes first.
    runner_.reset();
  }
  Json Run(const std::string& line) { return Json::parse(runner_->AnswerLine(line)); }
  // The reference points into the vector of calls, which may move when it grows; take it again
  // after each Run.
  const fake::Call& LastCall() { return fake::State().calls.back(); }

  std::unique_ptr<eplhost::Host> host_;
  std::unique_ptr<eplhost::JsonRunner> runner_;
};

struct AnyCase {
  const char* arg;
  prisk::DataType type;
  uint64_t value;  // the 8-byte value field, for the forms that carry no address
};

TEST_F(MarshalTest, EachArgumentFormGivesItsDataTypeAndValue) {
  double ole2 = 2.0, half = 0.5;
  float oneAndHalf = 1.5f;
  // floatBits starts at zero because only its first four bytes are filled; the test expects the
  // rest of the value field to be zero.
  uint64_t oleBits, halfBits, floatBits = 0;
  std::memcpy(&oleBits, &ole2, 8);
  std::memcpy(&halfBits, &half, 8);
  std::memcpy(&floatBits, &oneAndHalf, 4);
  // Narrow values fill the 8-byte field with zeros, not with the sign: the short -1 is 0xFFFF and
  // the int -2 is 0xFFFFFFFE, while the int64 -1 sets all 64 bits.
  const AnyCase cases[] = {
      {R"({"omit":true})", 0, 0},
      {R"({"int":-2})", prisk::SDT_INT, 0xFFFFFFFEu},
      {R"({"int64":"5000000000"})", prisk::SDT_INT64, 5000000000u},
      {R"({"int64":-1})", prisk::SDT_INT64, ~0ull},
      {R"({"short":-1})", prisk::SDT_SHORT, 0xFFFFu},
      {R"({"byte":255})", prisk::SDT_BYTE, 0xFFu},
      {R"({"float":1.5})", prisk::SDT_FLOAT, floatBits},
      {R"({"double":0.5})", prisk::SDT_DOUBLE, halfBits},
      {R"({"bool":true})", prisk::SDT_BOOL, 1},
      {R"({"bool":false})", prisk::SDT_BOOL, 0},
      {R"({"date":"1900-01-01 00:00:00"})", prisk::SDT_DATE_TIME, oleBits},
      {R"({"date_ole":0.5})", prisk::SDT_DATE_TIME, halfBits},
      {R"({"sub":4096})", prisk::SDT_SUB_PTR, 4096},
      {R"({"text_null":true})", prisk::SDT_TEXT, 0},
      {R"({"bin_null":true})", prisk::SDT_BIN, 0},
  };
  for (const AnyCase& c : cases) {
    SCOPED_TRACE(c.arg);
    Json answer = Run(std::string(R"({"call":"Any","args":[)") + c.arg + "]}");
    ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
    // The command declares no result, which is answered as an empty object and not as null.
    EXPECT_EQ(answer["result"], Json::object());
    const fake::Call& call = LastCall();
    ASSERT_EQ(call.count, 1);
    EXPECT_EQ(call.records[0].type, c.type);
    EXPECT_EQ(call.records[0].value, c.value);
  }
}

TEST_F(MarshalTest, TextsAndByteSetsArriveInHostMemory) {
  ASSERT_TRUE(Run(R"({"call":"Any","args":[{"text":"澄砾"}]})")["ok"].get<bool>());
  EXPECT_EQ(LastCall().texts[0], "\xB3\xCE\xC0\xF9");  // converted to ANSI
  ASSERT_TRUE(Run(R"({"call":"Any","args":[{"text_hex":"D6D00041"}]})")["ok"].get<bool>());
  EXPECT_EQ(LastCall().texts[0], "\xD6\xD0");  // exact bytes, read up to the NUL
  ASSERT_TRUE(Run(R"({"call":"Any","args":[{"text":""}]})")["ok"].get<bool>());
  EXPECT_NE(LastCall().records[0].address, nullptr);  // an empty text, not a null one

  ASSERT_TRUE(Run(R"({"call":"Any","args":[{"bin_hex":"410042"}]})")["ok"].get<bool>());
  const fake::Seen& bin = LastCall().records[0];
  EXPECT_EQ(bin.type, prisk::SDT_BIN);
  // The explicit length keeps the zero byte in the middle, which must arrive as part of the byte
  // set.
  EXPECT_EQ(LastCall().texts[0], std::string("A\0B", 3));
  ASSERT_TRUE(Run(R"({"call":"Any","args":[{"bin_hex":""}]})")["ok"].get<bool>());
  EXPECT_NE(LastCall().records[0].address, nullptr);
  // Every argument block went back to the registry after its call.
  EXPECT_EQ(host_->Registry().Report().liveBlocks, 0);
}

TEST_F(MarshalTest, OmittedArgumentsGetTheDeclaredDefaultOrTypeZero) {
  std::string seen;
  // Answers with a copy in host memory, because the host releases a result text after reading it
  // and refuses one it did not allocate.
  fake::State().behaviour = [&](int, HostValue* result, int32_t, HostValue* args) {
    result->text = fake::HostText(args[0].text != nullptr ? args[0].text : "");
  };
  // Only the first of three declared arguments given: all three records are passed.
  Json answer = Run(R"({"call":"回显","args":[{"text":"a"}]})");
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  EXPECT_EQ(answer["result"], Json({{"text", "a"}, {"hex", "61"}}));
  const fake::Call& call = LastCall();
  ASSERT_EQ(call.count, 3);
  EXPECT_EQ(call.records[1].type, prisk::SDT_INT);  // flag 0x1: the default, 8
  EXPECT_EQ(call.records[1].int32, 8);
  EXPECT_EQ(call.records[2].type, 0u);  // may be left out: type 0, zero value
  EXPECT_EQ(call.records[2].value, 0u);

  // Explicitly omitted, the same.
  ASSERT_TRUE(
      Run(R"({"call":0,"args":[{"text":"a"},{"omit":true},{"bool":true}]})")["ok"].get<bool>());
  EXPECT_EQ(LastCall().records[1].int32, 8);
  // The third argument is now given, so its record holds true in place of type 0.
  EXPECT_EQ(LastCall().records[2].int32, 1);
}

TEST_F(MarshalTest, MethodsGetTheObjectAsRecordZeroAndExtraArgumentsWhereAllowed) {
  ASSERT_TRUE(Run(R"({"new":"v"})")["ok"].get<bool>());
  // Copies the address itself, which stays usable when later calls make the vector of recorded
  // calls grow.
  void* block = fake::State().calls.back().records[0].address;
  ASSERT_TRUE(Run(R"({"call":"Method","self":"v","args":[{"int":7}]})")["ok"].get<bool>());
  const fake::Call& call = LastCall();
  // One declared argument plus the object in front of it.
  ASSERT_EQ(call.count, 2);
  EXPECT_EQ(call.records[0].type, prisk::SDT_PRISK_JSON);
  EXPECT_EQ(call.records[0].address, block);
  EXPECT_EQ(call.records[1].int32, 7);

  ASSERT_TRUE(
      Run(R"({"call":"Append","args":[{"int":1},{"text":"a"},{"bool":true}]})")["ok"].get<bool>());
  // The command declares a single argument; the two further values follow it, each with the type
  // of its own form.
  ASSERT_EQ(LastCall().count, 3);
  EXPECT_EQ(LastCall().records[1].type, prisk::SDT_TEXT);
  EXPECT_EQ(LastCall().records[2].type, prisk::SDT_BOOL);
}

TEST_F(MarshalTest, ResultsAreReadByTheDeclaredTypeAndReleased) {
  fake::State().behaviour = [](int command, HostValue* result, int32_t, HostValue*) {
    switch (command) {
      case fake::kBytes: {
        // Eight bytes for the dimensions and length fields, then the two data bytes.
        auto* set = static_cast<prisk::HostBytes*>(fake::HostAlloc(8 + 2));
        set->dimensions = 1;
        set->length = 2;
        set->data[0] = 0xAB;
        set->data[1] = 0x01;
        result->bytes = set;
        break;
      }
      case fake::kTextArray: {
        // Eight bytes of header, then one pointer-sized slot per element. The text in the first
        // slot is a block of its own, so the host has two blocks to release.
        auto* array = static_cast<prisk::HostArray*>(fake::HostAlloc(8 + 2 * sizeof(uintptr_t)));
        array->dimensions = 1;
        array->count = 2;
        array->elements[0] = reinterpret_cast<uintptr_t>(fake::HostText("\xD6\xD0"));
        // An empty slot is a null text and is answered as {"text":null}.
        array->elements[1] = 0;
        result->array = array;
        break;
      }
      case fake::kInt64:
        result->int64Value = -5000000000;
        break;
      case fake::kDouble:
        result->doubleValue = 0.1;
        break;
      case fake::kDate:
        result->doubleValue = 36526.5;
        break;
      case fake::kBool:
        // Neither 0 nor 1, to show that another nonzero value is also read as true.
        result->boolValue = 2;
        break;
      default:
        break;
    }
  };
  struct Case {
    const char* command;
    const char* expected;
  } cases[] = {
      {"Bytes", R"({"bytes_hex":"AB01"})"},
      {"TextArray", R"({"array":[{"text":"中","hex":"D6D0"},{"text":null}]})"},
      {"Int64", R"({"int64":"-5000000000"})"},
      {"Double", R"({"double":0.1})"},
      {"Date", R"({"date":"2000-01-01 12:00:00","ole":36526.5})"},
      {"Bool", R"({"bool":true})"},
      {"EchoText", R"({"text":null})"},  // behaviour leaves the result empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Json answer = Run(std::string(R"({"call":")") + c.command + R"(","args":[]})");
    ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
    EXPECT_EQ(answer["result"], Json::parse(c.expected));
    // Checked after each command, so a result block that was not released, array elements
    // included, is tied to its command.
    EXPECT_EQ(host_->Registry().Report().liveBlocks, 0);
  }
}

TEST_F(MarshalTest, DoublesAreWrittenInTheShortestFormThatReadsBack) {
  double value = 0;
  // Captures value by reference, so the loop below can change what the command returns without
  // setting a new behaviour.
  fake::State().behaviour = [&](int, HostValue* result, int32_t, HostValue*) {
    result->doubleValue = value;
  };
  // The edges of the format: a negative zero keeps its sign, 5e-324 is the smallest positive
  // double, a third needs 16 digits, and NaN, which JSON cannot express, becomes null.
  const std::pair<double, const char*> cases[] = {
      {1.0, "1"},
      {0.1, "0.1"},
      {-0.0, "-0"},
      {1e21, "1e+21"},
      {5e-324, "5e-324"},
      {1.0 / 3, "0.3333333333333333"},
      {std::nan(""), "null"},
  };
  for (const auto& [x, text] : cases) {
    value = x;
    // Compares the raw line, because parsing it would hide how the number was spelled.
    EXPECT_EQ(runner_->AnswerLine(R"({"call":"Double"})"),
              std::string(R"({"ok":true,"result":{"double":)") + text + R"(},"outs":{}})");
  }
}

TEST_F(MarshalTest, OutputVariablesKeepTheirValuesAcrossLines) {
  // Replaces the text variable as a library must (release the old text, store a new one) and
  // adds one to the integer variable.
  fake::State().behaviour = [](int, HostValue*, int32_t, HostValue* args) {
    // The record holds the address of the host's variable, so writing to the slot changes the
    // variable itself. The old text is copied before its block is freed.
    char** slot = args[0].textVariable;
    std::string old = *slot != nullptr ? *slot : "";
    if (*slot != nullptr) fake::HostFree(*slot);
    *slot = fake::HostText(old + "x");
    // The pointer is null when the request says out_int_null, as the last call of this test does.
    if (args[1].intVariable != nullptr) *args[1].intVariable += 1;
  };
  // The text variable starts without a value, so "x" alone comes back (hex 78), and the integer
  // goes from 41 to 42.
  Json first = Run(R"({"call":"Outputs","args":[{"out_text":"t"},{"out_int":"n","init":41}]})");
  ASSERT_TRUE(first["ok"].get<bool>()) << first.dump();
  EXPECT_EQ(first["outs"]["t"], Json({{"text", "x"}, {"hex", "78"}}));
  EXPECT_EQ(first["outs"]["n"], Json({{"int", 42}}));
  // No init this time: both variables carry on from the line before, giving "xx" and 43.
  Json second = Run(R"({"call":"Outputs","args":[{"out_text":"t"},{"out_int":"n"}]})");
  EXPECT_EQ(second["outs"]["t"]["text"], "xx");
  EXPECT_EQ(second["outs"]["n"], Json({{"int", 43}}));
  // The variable's text is host memory until the session ends, the host's: it took it over.
  EXPECT_EQ(host_->Registry().Report().liveBlocks, 0);
  // The one block is the text of t; the integer variable adds none.
  EXPECT_EQ(host_->Registry().OwnLiveBlocks(), 1);

  Json nullInt = Run(R"({"call":"Outputs","args":[{"out_text":"t"},{"out_int_null":true}]})");
  ASSERT_TRUE(nullInt["ok"].get<bool>());
  EXPECT_EQ(LastCall().records[1].type, prisk::SDT_INT);
  EXPECT_EQ(LastCall().records[1].address, nullptr);
  // Only t is reported, since a null variable has no name to report under.
  EXPECT_EQ(nullInt["outs"].size(), 1u);
}

TEST_F(MarshalTest, LibraryFaultsAreCaughtNotFollowed) {
  // A result text the host never allocated: not read as host memory, not freed.
  fake::State().behaviour = [](int command, HostValue* result, int32_t, HostValue* args) {
    // Static storage keeps the text alive after the command returns, so the refusal rests on who
    // allocated it and not on a dangling address.
    static char fixed[] = "static";
    if (command == fake::kStaticText) result->text = fixed;
    if (command == fake::kFreesArg) fake::HostFree(args[0].text);
  };
  Json answer = Run(R"({"call":"StaticText"})");
  EXPECT_FALSE(answer["ok"].get<bool>());
  EXPECT_NE(answer["error"].get<std::string>().find("not a block the host allocated"),
            std::string::npos);
  // The host did not try to free the foreign text either; an attempt would have been counted here.
  EXPECT_EQ(host_->Registry().Report().BadFrees(), 0);

  // A library that releases an argument: the host's own release is then a double free.
  ASSERT_TRUE(Run(R"({"call":"FreesArg","args":[{"text":"a"}]})")["ok"].get<bool>());
  EXPECT_EQ(host_->Registry().Report().doubleFrees, 1);
}

TEST_F(MarshalTest, BadRequestsAnswerAnErrorAndTheNextLineStillRuns) {
  // Several cases below need an existing object: creating v again, freeing it in a line with two
  // verbs, assigning to it, and passing it as self to a plain command.
  ASSERT_TRUE(Run(R"({"new":"v"})")["ok"].get<bool>());
  // Each line breaks one rule, from broken JSON through unknown keys and names to wrong types and
  // ranges. The numeric cases sit just past the limit: 256 for a byte, and 4294967296, which is
  // 2^32, for an int.
  const char* bad[] = {
      "{not json",
      "",
      "[1,2]",
      R"({"frob":1})",
      R"({"call":"Any","arg":[{"int":1}]})",  // misspelt key
      R"({"new":"w","free":"v"})",
      R"({"call":"NoSuchCommand"})",
      R"({"call":60})",
      R"({"call":"回显","args":[{"int":1}]})",                  // int for a text argument
      R"({"call":"回显","args":[{"text":"a"},{"text":"b"}]})",  // text for an int argument
      R"({"call":"回显","args":[{"text":"a"},{"omit":true},{"bool":true},{"int":1}]})",  // too many
      R"({"call":"回显","args":[{"out_text":"t"}]})",  // not an output argument
      R"({"call":"Outputs","args":[{"text":"a"}]})",   // an output argument needs a variable
      R"({"call":"Any","args":[{"bin_hex":"ABC"}]})",  // odd hex
      R"({"call":"Any","args":[{"text_hex":"ZZ"}]})",
      R"({"call":"Any","args":[{"int":4294967296}]})",  // out of range
      R"({"call":"Any","args":[{"byte":256}]})",
      R"({"call":"Any","args":[{"int64":"12x"}]})",
      R"({"call":"Any","args":[{"date":"2001-02-29 00:00:00"}]})",
      R"({"call":"Any","args":[{"obj":"nobody"}]})",      // unknown variable
      R"({"call":"Any","args":[{"int":1,"text":"a"}]})",  // two forms
      R"({"call":"Any","args":[{"wat":1}]})",
      R"({"call":"Any","args":{"int":1}})",
      R"({"call":"Method","args":[{"int":1}]})",          // a method without self
      R"({"call":"Any","self":"v","args":[{"int":1}]})",  // self on a plain command
      R"({"call":"Method","self":"nobody","args":[{"int":1}]})",
      R"({"free":"nobody"})",
      R"({"new":"v"})",  // already exists
      R"({"assign":"v","from":"nobody"})",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    // Taken anew for each case, because the good call at the end of every pass adds one to the
    // count.
    const size_t callsBefore = fake::State().calls.size();
    Json answer = Run(line);
    EXPECT_FALSE(answer["ok"].get<bool>());
    EXPECT_FALSE(answer["error"].get<std::string>().empty());
    // Nothing reached the library for a request the host could not build.
    EXPECT_EQ(fake::State().calls.size(), callsBefore);
    // A plain call straight after the refusal shows that the bad line left nothing behind that
    // blocks the next one.
    Json next = Run(R"({"call":"Any","args":[{"int":1}]})");
    EXPECT_TRUE(next["ok"].get<bool>());
  }
  // Argument blocks built before the bad argument was found were released too.
  ASSERT_TRUE(Run(R"({"free":"v"})")["ok"].get<bool>());
  EXPECT_EQ(host_->Registry().Report().liveBlocks, 0);
}

TEST_F(MarshalTest, RunStreamAnswersEveryLineInOrder) {
  // Four lines with mixed endings: the carriage return must not spoil the first request, and the
  // empty third line still gets an answer, an error, so answers can be matched to lines by
  // position.
  std::istringstream in("{\"call\":\"Bool\"}\r\nnot json\n\n{\"audit\":true}\n");
  std::ostringstream out;
  runner_->RunStream(in, out);
  std::istringstream answers(out.str());
  std::vector<Json> lines;
  for (std::string line; std::getline(answers, line);) lines.push_back(Json::parse(line));
  ASSERT_EQ(lines.size(), 4u);
  // No behaviour is set here, so the command writes nothing and the result the host prepared reads
  // as false.
  EXPECT_EQ(lines[0]["result"], Json({{"bool", false}}));
  EXPECT_FALSE(lines[1]["ok"].get<bool>());
  EXPECT_FALSE(lines[2]["ok"].get<bool>());
  // Comparing the dumped text also fixes the order of the keys. The counts are all zero because
  // the only call that ran passes no argument and returns a plain bool.
  EXPECT_EQ(lines[3].dump(), R"({"ok":true,"live_blocks":0,"allocs":0,"frees":0,"bad_frees":0})");
}

}  // namespace
