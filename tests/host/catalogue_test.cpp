// Layout and cross-references of the library descriptor: header fields, identity block, command
// records, argument arrays, function tables and data type records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "host/abi.h"
#include "host/command_table.h"
#include "host/descriptor.h"
#include "host/notify.h"

extern "C" const prisk::LibInfo* PRISK_STDCALL GetNewInf();

namespace {

using prisk::ArgInfo;
using prisk::CmdInfo;
using prisk::LibInfo;

const LibInfo& Lib() { return prisk::LibraryDescriptor(); }
const CmdInfo& Cmd(int index) { return Lib().commands[index]; }

bool SameText(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

bool SameArg(const ArgInfo& a, const ArgInfo& b) {
  return SameText(a.name, b.name) && SameText(a.explanation, b.explanation) && a.type == b.type &&
         a.defaultValue == b.defaultValue && a.state == b.state && a.bitmapIndex == b.bitmapIndex &&
         a.bitmapCount == b.bitmapCount;
}

bool SameArgList(const CmdInfo& a, const CmdInfo& b) {
  if (a.argCount != b.argCount) return false;
  for (int i = 0; i < a.argCount; ++i) {
    if (!SameArg(a.args[i], b.args[i])) return false;
  }
  return true;
}

TEST(Descriptor, GetNewInfAlwaysReturnsTheOneStaticRecord) {
  const LibInfo* first = GetNewInf();
  EXPECT_EQ(first, GetNewInf());
  EXPECT_EQ(first, &Lib());
}

TEST(Descriptor, HeaderFields) {
  const LibInfo& lib = Lib();
  EXPECT_EQ(lib.formatVersion, 20000101u);
  const int32_t versions[] = {
      lib.majorVersion,      lib.minorVersion,        lib.buildNumber,        lib.requiredHostMajor,
      lib.requiredHostMinor, lib.requiredKernelMajor, lib.requiredKernelMinor};
  const int32_t expected[] = {1, 6, 0, 3, 0, 3, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(versions[i], expected[i]) << "field " << i;
  EXPECT_EQ(lib.language, 1);
  EXPECT_EQ(lib.state, 0u);
  EXPECT_EQ(lib.dataTypeCount, 9);
  EXPECT_EQ(lib.categoryCount, 4);
  EXPECT_EQ(lib.commandCount, 60);
  EXPECT_EQ(lib.notify, &prisk::ProcessNotifyLib);
  EXPECT_EQ(lib.addInRunner, nullptr);
  EXPECT_EQ(lib.addInList, nullptr);
  EXPECT_EQ(lib.superTemplate, nullptr);
  EXPECT_EQ(lib.superTemplateList, nullptr);
  EXPECT_EQ(lib.constantCount, 0);
  EXPECT_EQ(lib.constants, nullptr);
  EXPECT_EQ(lib.dependentFiles, nullptr);
}

TEST(Descriptor, ContactTextsAreTextsEvenWhenEmpty) {
  const LibInfo& lib = Lib();
  EXPECT_STREQ(lib.author, "priskhttp");
  EXPECT_STREQ(lib.homePage,
               "https://github.com/priskhttp/priskhttp\r\n"
               "https://github.com/priskhttp/priskhttp/discussions");
  // The host reads these fields as texts: empty ones must be empty texts, never null.
  for (const char* text :
       {lib.email, lib.postalCode, lib.postalAddress, lib.telephone, lib.fax, lib.otherInfo}) {
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
  }
}

TEST(Descriptor, NoticeFollowsIdentityAtNextFourByteBoundary) {
  const char* identity = Lib().identity;
  ASSERT_EQ(std::strlen(identity), 32u);
  for (const char* p = identity; *p != '\0'; ++p) {
    EXPECT_TRUE(std::strchr("0123456789abcdefABCDEF", *p) != nullptr) << "not hex: " << *p;
  }
  EXPECT_STREQ(identity, "b0057c79813ac6896a0e7D3147383461");
  const uintptr_t end = reinterpret_cast<uintptr_t>(identity) + 33;  // past the NUL
  const char* notice = reinterpret_cast<const char*>((end + 3) & ~uintptr_t{3});
  EXPECT_STREQ(notice,
               "This is a runtime library file for EPL applications. The EPL is a software "
               "development environment. For details please visit http://www.eyuyan.com");
}

TEST(Commands, FunctionArrayFollowsCommandOrder) {
  // The command functions carry the commands' English names, so the function array and the
  // command records must list the same names in the same order.
#define PRISK_NAME_OF(Name) #Name,
  const char* const functionNames[] = {PRISK_FOR_EACH_COMMAND(PRISK_NAME_OF)};
#undef PRISK_NAME_OF
  ASSERT_EQ(std::size(functionNames), 60u);
  for (int i = 0; i < 60; ++i) {
    EXPECT_STREQ(Cmd(i).englishName, functionNames[i]) << "command " << i;
    EXPECT_NE(Lib().commandFunctions[i], nullptr) << "command " << i;
  }
}

TEST(Commands, CategoriesByCommand) {
  std::map<int, int> expected;
  for (int i : {0, 1, 2, 3, 4, 5, 6, 58, 59}) expected[i] = 1;
  for (int i : {7, 8, 9, 10, 11, 12, 13, 14, 51, 52, 53, 56, 57}) expected[i] = 3;
  for (int i : {15, 16, 17, 50, 54, 55}) expected[i] = 4;
  for (int i = 18; i <= 49; ++i) expected[i] = -1;
  ASSERT_EQ(expected.size(), 60u);
  for (const auto& [index, category] : expected) {
    EXPECT_EQ(Cmd(index).category, category) << "command " << index;
  }
}

TEST(Commands, StateFlagsAndCommonFields) {
  const std::map<int, uint16_t> special = {{2, 0x8004},  {4, 0x8004},  {18, 0x0204}, {19, 0x0104},
                                           {20, 0x0084}, {32, 0x8020}, {42, 0x8040}};
  int plain = 0;
  for (int i = 0; i < 60; ++i) {
    const CmdInfo& cmd = Cmd(i);
    const auto it = special.find(i);
    const uint16_t expected = it == special.end() ? 0x8000 : it->second;
    EXPECT_EQ(cmd.state, expected) << "command " << i;
    plain += cmd.state == 0x8000;
    EXPECT_EQ(cmd.userLevel, 1) << "command " << i;
    EXPECT_EQ(cmd.reserved, 0) << "command " << i;
    EXPECT_EQ(cmd.bitmapIndex, 0) << "command " << i;
    EXPECT_EQ(cmd.bitmapCount, 0) << "command " << i;
    ASSERT_NE(cmd.name, nullptr);
    ASSERT_NE(cmd.englishName, nullptr);
    // Command 20 alone has a null explanation; everywhere else the host reads a text.
    EXPECT_EQ(cmd.explanation == nullptr, i == 20) << "command " << i;
  }
  EXPECT_EQ(plain, 53);
}

TEST(Commands, ResultTypesThatNeedCare) {
  using namespace prisk;
  const std::pair<int, DataType> cases[] = {
      {0, SDT_BIN},    {2, SDT_BIN},        {3, SDT_INT},    {4, SDT_TEXT},   {6, SDT_INT64},
      {13, SDT_BIN},   {17, SDT_TEXT},      {18, _SDT_NULL}, {19, _SDT_NULL}, {20, _SDT_NULL},
      {21, SDT_BOOL},  {30, SDT_DOUBLE},    {32, _SDT_NULL}, {36, 4},         {42, SDT_TEXT},
      {43, 4},         {46, SDT_DOUBLE},    {48, SDT_BOOL},  {49, 4},         {52, SDT_BIN},
      {54, _SDT_NULL}, {58, SDT_DATE_TIME}, {59, SDT_INT64},
  };
  for (const auto& [index, type] : cases) {
    EXPECT_EQ(Cmd(index).result, type) << "command " << index;
  }
}

TEST(Arguments, HttpCommandsShareOneNineArgumentArray) {
  const ArgInfo* shared = Cmd(0).args;
  ASSERT_NE(shared, nullptr);
  for (int i : {0, 1, 2, 3, 5, 6}) {
    EXPECT_EQ(Cmd(i).args, shared) << "command " << i;
    EXPECT_EQ(Cmd(i).argCount, 9) << "command " << i;
  }
  using namespace prisk;
  const DataType types[9] = {SDT_TEXT, SDT_TEXT, SDT_TEXT, SDT_TEXT, _SDT_ALL,
                             SDT_BOOL, SDT_INT,  SDT_TEXT, SDT_TEXT};
  const uint32_t states[9] = {0x0, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x6, 0x6};
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(shared[k].type, types[k]) << "argument " << k;
    EXPECT_EQ(shared[k].state, states[k]) << "argument " << k;
  }
}

TEST(Arguments, IdenticalListsShareOneArray) {
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(Cmd(i).argCount == 0, Cmd(i).args == nullptr) << "command " << i;
    for (int j = i + 1; j < 60; ++j) {
      if (Cmd(i).argCount > 0 && SameArgList(Cmd(i), Cmd(j))) {
        EXPECT_EQ(Cmd(i).args, Cmd(j).args) << "commands " << i << " and " << j;
      }
    }
  }
}

TEST(Arguments, TypeSignatures) {
  // One letter per argument: T text, Y byte set, I int, L int64, B bool, A any type, J the
  // class. The host marshals each argument by this type, so a wrong one corrupts the call.
  const char* const signatures[60] = {
      "TTTTABITT", "TTTTABITT", "TTTTABITT", "TTTTABITT", "",                    // 0-4
      "TTTTABITT", "TTTTABITT", "TIB",       "TI",        "TT",                  // 5-9
      "T",         "T",         "A",         "T",         "Y",  "Y",  "Y", "L",  // 10-17
      "",          "",          "J",         "TB",        "",   "",   "",  "I",
      "",          "A",  // 18-27
      "",          "",          "",          "",          "A",  "I",  "",  "IA",
      "I",         "I",  // 28-37
      "I",         "I",         "I",         "TA",        "",   "T",  "T", "T",
      "T",         "T",                                                                  // 38-47
      "",          "T",         "TTTIIBBB",  "A",         "A",  "TI", "T", "TTTTIIBBB",  // 48-55
      "T",         "T",         "TII",       "TIIB",                                     // 56-59
  };
  const std::map<prisk::DataType, char> letters = {
      {prisk::SDT_TEXT, 'T'},      {prisk::SDT_BIN, 'Y'},  {prisk::SDT_INT, 'I'},
      {prisk::SDT_INT64, 'L'},     {prisk::SDT_BOOL, 'B'}, {prisk::_SDT_ALL, 'A'},
      {prisk::SDT_PRISK_JSON, 'J'}};
  for (int i = 0; i < 60; ++i) {
    std::string signature;
    for (int k = 0; k < Cmd(i).argCount; ++k) {
      const auto it = letters.find(Cmd(i).args[k].type);
      signature += it == letters.end() ? '?' : it->second;
    }
    EXPECT_EQ(signature, signatures[i]) << "command " << i;
  }
}

TEST(Arguments, FlagsDefaultsAndOutputVariables) {
  // Output variables the caller may leave out: the two HTTP out texts and the end position of
  // the two keyword extractors. Defaults: only the time-zone offsets of the two time commands.
  const std::set<std::pair<int, int>> outputs = {{0, 7}, {0, 8}, {50, 4}, {55, 5}};
  const std::map<std::pair<int, int>, int32_t> defaults = {
      {{58, 1}, 8}, {{58, 2}, 0}, {{59, 1}, 8}, {{59, 2}, 0}};
  std::set<const ArgInfo*> seen;
  for (int i = 0; i < 60; ++i) {
    for (int k = 0; k < Cmd(i).argCount; ++k) {
      const ArgInfo& arg = Cmd(i).args[k];
      if (!seen.insert(&arg).second) continue;  // a shared array is checked once
      SCOPED_TRACE(testing::Message() << "command " << i << " argument " << k);
      ASSERT_NE(arg.name, nullptr);
      ASSERT_NE(arg.explanation, nullptr);
      EXPECT_EQ(arg.bitmapIndex, 0);
      EXPECT_EQ(arg.bitmapCount, 0);
      const auto def = defaults.find({i, k});
      if (def != defaults.end()) {
        EXPECT_EQ(arg.state, 0x1u);
        EXPECT_EQ(arg.defaultValue, def->second);
      } else {
        EXPECT_EQ(arg.defaultValue, 0);
        EXPECT_EQ(arg.state, outputs.count({i, k}) ? 0x6u : arg.state & 0x2u);
      }
    }
  }
}

TEST(FunctionNames, FollowTheStaticLinkNamingRule) {
  const char* const* names = prisk::CommandFunctionNames();
  EXPECT_EQ(reinterpret_cast<prisk::HostWord>(names),
            prisk::ProcessNotifyLib(prisk::NL_GET_CMD_FUNC_NAMES, 0, 0));
  for (int i = 0; i < 60; ++i) {
    const std::string english = Cmd(i).englishName;
    std::string expected;
    if (Cmd(i).category == -1) {
      expected = "PriskHttp_JSON_" + english;
    } else {
      ASSERT_EQ(english.rfind("Prisk", 0), 0u) << english;
      expected = "PriskHttp_" + english.substr(5);
      if (i == 51) expected = "PriskHttp_Base64Encode";
      if (i == 52) expected = "PriskHttp_Base64Decode";
    }
    EXPECT_STREQ(names[i], expected.c_str()) << "command " << i;
  }
  EXPECT_STREQ(names[0], "PriskHttp_GetHttpFile");
  EXPECT_STREQ(names[18], "PriskHttp_JSON_Struct");
  EXPECT_STREQ(names[46], "PriskHttp_JSON_GettDoubleProperty");
  EXPECT_STREQ(names[51], "PriskHttp_Base64Encode");
  EXPECT_STREQ(names[52], "PriskHttp_Base64Decode");
  EXPECT_STREQ(Cmd(52).englishName, "PriskBASE64Decode");
}

TEST(DataTypes, PlaceholdersKeepTheClassAtCodeFour) {
  const prisk::LibDataTypeInfo* types = Lib().dataTypes;
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(types[i].name, "empty");
    EXPECT_STREQ(types[i].englishName, "empty");
    EXPECT_STREQ(types[i].explanation, "empty");
    EXPECT_EQ(types[i].state, prisk::LDT_IS_HIDED);
    EXPECT_EQ(types[i].methodCount, 0);
    EXPECT_EQ(types[i].memberCount, 0);
  }
  const prisk::LibDataTypeInfo& json = types[prisk::SDT_PRISK_JSON - 1];
  EXPECT_STREQ(json.englishName, "PriskJson");
  EXPECT_EQ(json.state, 0u);
  ASSERT_EQ(json.methodCount, 32);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(json.methodIndexes[i], 18 + i);
  EXPECT_EQ(json.memberCount, 0);
  EXPECT_EQ(json.members, nullptr);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(testing::Message() << "data type " << i + 1);
    EXPECT_EQ(types[i].unitBitmapId, 0u);
    EXPECT_EQ(types[i].eventCount, 0);
    EXPECT_EQ(types[i].events, nullptr);
    EXPECT_EQ(types[i].propertyCount, 0);
    EXPECT_EQ(types[i].properties, nullptr);
    EXPECT_EQ(types[i].interfaceFunction, nullptr);
    EXPECT_EQ(types[i].methodCount == 0, types[i].methodIndexes == nullptr);
    EXPECT_EQ(types[i].memberCount == 0, types[i].members == nullptr);
  }
}

}  // namespace
