// Objects whose member names repeat, found by fuzzing: a name read three or more times merges
// into one member holding the last value, and merging never reads a name it has released.
#include <gtest/gtest.h>

#include <string>

#include "json/reader/json_reader.h"
#include "json/text/json_text_forms.h"
#include "json/value/json_value.h"

namespace {

TEST(RepeatedNamesRegression, LaterValueWinsForAnyNumberOfReadings) {
  // Names beyond 8 bytes are compared past a prefix, through their bytes: those of a released
  // reading were compared with the next reading of the same name. A name too long to be kept
  // inside the value (20 bytes) was read after its block was freed; one kept inside (12 bytes)
  // compared unequal, and the object kept the name twice.
  const std::string longName(20, 'a');
  const std::string inlineName(12, 'k');
  const struct {
    std::string text, compact;
    uint32_t members;
  } cases[] = {
      {"{\"" + longName + "\":1,\"" + longName + "\":2,\"" + longName + "\":3}",
       "{\"" + longName + "\":3}\n", 1},
      {"{\"" + longName + "\":1,\"b\":0,\"" + longName + "\":2,\"" + longName + "\":[3],\"" +
           longName + "\":4}",
       "{\"" + longName + "\":4,\"b\":0}\n", 2},
      {"{\"" + inlineName + "\":1,\"" + inlineName + "\":2,\"" + inlineName + "\":3}",
       "{\"" + inlineName + "\":3}\n", 1},
      {"{\"b\":1,\"a\":2,\"b\":3,\"a\":4,\"b\":5}", "{\"a\":4,\"b\":5}\n", 2},
  };
  for (const auto& c : cases) {
    prisk::json::JsonValue value;
    std::string error;
    ASSERT_TRUE(prisk::json::ParseJsonText(c.text, false, value, error)) << c.text << error;
    EXPECT_EQ(value.MemberCount(), c.members) << c.text;
    EXPECT_EQ(prisk::json::CompactText(value), c.compact) << c.text;
  }
}

}  // namespace
