// White-box checks of the class's argument handling that the host stand-in cannot express:
// arguments of data types outside the conversion table (EPL arrays, other libraries' classes)
// must never be read, least of all as a 澄砾JSON data block.
#include <gtest/gtest.h>

#include "host/commands.h"
#include "json/value/json_instance.h"

namespace {

using prisk::DataType;
using prisk::HostValue;

constexpr DataType kArrayFlag = 0x20000000u;

class ForeignArgumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    self_.objectBlock = &block_;
    self_.type = prisk::SDT_PRISK_JSON;
    prisk::commands::Struct(&result_, 1, &self_);
    ASSERT_NE(block_, nullptr);
  }
  void TearDown() override {
    prisk::commands::Release(&result_, 1, &self_);
    EXPECT_EQ(block_, nullptr);
  }
  prisk::json::JsonValue& Value() { return prisk::json::JsonInstanceOf(self_)->value; }

  // An argument whose value field holds an address that must never be followed.
  static HostValue Foreign(DataType type) {
    HostValue arg{};
    arg.objectBlock = reinterpret_cast<void**>(uintptr_t{0x10});
    arg.type = type;
    return arg;
  }

  void* block_ = nullptr;
  HostValue self_{};
  HostValue result_{};
};

const DataType kForeignTypes[] = {
    prisk::SDT_INT | kArrayFlag,         // an array of integers
    prisk::SDT_PRISK_JSON | kArrayFlag,  // an array of 澄砾JSON
    prisk::SDT_TEXT | kArrayFlag,        // an array of texts
    5u,                                  // another data type of a library
    0x00010004u,                         // a class of another library
};

TEST_F(ForeignArgumentTest, SettersLeaveTheValueUnchanged) {
  for (DataType type : kForeignTypes) {
    SCOPED_TRACE(type);
    HostValue args[3] = {self_, Foreign(type), {}};
    prisk::commands::SetValue(&result_, 2, args);
    EXPECT_TRUE(Value().IsNull());

    Value().ResetToType(prisk::json::JsonType::Array);
    prisk::commands::AddElement(&result_, 3, args);  // the last record is omitted (type 0)
    EXPECT_EQ(Value().Size(), 0u);
    Value().AppendNull();
    args[1].intValue = 0;
    args[1].type = prisk::SDT_INT;
    args[2] = Foreign(type);
    prisk::commands::SetElement(&result_, 3, args);
    EXPECT_TRUE(Value().At(0).IsNull());

    Value().ResetToType(prisk::json::JsonType::Object);
    args[1].text = nullptr;
    args[1].type = prisk::SDT_TEXT;
    prisk::commands::SetProperty(&result_, 3, args);
    EXPECT_EQ(Value().MemberCount(), 0u);
    Value().ResetToType(prisk::json::JsonType::Null);
  }
}

}  // namespace
