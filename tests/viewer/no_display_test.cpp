// Linux without a display: 查看 returns at once with false, and loads nothing.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "support/host_session.h"

namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// Unsets a variable for the scope of the test, restoring it after.
class Unset {
 public:
  explicit Unset(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
    unsetenv(name);
  }
  ~Unset() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(ViewerWithoutDisplay, ReturnsFalseAtOnce) {
  Unset x11("DISPLAY"), wayland("WAYLAND_DISPLAY");
  prisk_test::HostSession session;
  ASSERT_TRUE(session.Loaded());
  ASSERT_EQ(session.Run({{"new", "v"}})["ok"], true);
  session.Call("置类型", Json::array({{{"int", 6}}}), "v");
  const auto start = std::chrono::steady_clock::now();
  const Json answer = session.Call("查看", Json::array(), "v");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(answer["result"], Json({{"bool", false}}));
  session.ExpectCleanAudit();
}

}  // namespace
#endif  // !_WIN32
