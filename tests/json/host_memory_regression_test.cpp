// Regression: GetPropertyNames when the host runs out of memory part way through the names
// (found by the allocation-failure torture) returned an array with a null element in place of
// the name it could not copy; the answer is the empty array, and nothing it made stays live.
#include "class_test_fixture.h"

namespace prisk_test {
namespace {

using PropertyNamesOutOfHostMemory = JsonClassTest;

TEST_P(PropertyNamesOutOfHostMemory, GiveTheEmptyArray) {
  NewParsed("a", R"({"first":1,"":2,"third":3})");
  // The array comes first, then one text per name (none for the empty name).
  for (int failing : {1, 2, 3}) {
    Expect(Run({{"fail_host_alloc", failing}}));
    const Json names = Call("a", "GetPropertyNames");
    EXPECT_EQ(names, Json({{"array", Json::array()}})) << "allocation " << failing << " failing";
  }
  Expect(Run({{"fail_host_alloc", 0}}));
  EXPECT_EQ(Call("a", "GetPropertyNames")["array"].size(), 3u);
}

PRISK_JSON_CLASS_SUITE(PropertyNamesOutOfHostMemory);

}  // namespace
}  // namespace prisk_test
