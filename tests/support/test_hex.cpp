// Hexadecimal forms for the suites, on the host stand-in's own hex codec.
#include "test_hex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "hex.h"

namespace prisk_test {

// Converts test data to and from hex text. Malformed input is recorded as a test failure and
// yields an empty string, so the test itself runs on.
std::string ToHex(std::string_view bytes) { return eplhost::ToHex(bytes); }

std::string FromHex(std::string_view hex) {
  std::optional<std::string> bytes = eplhost::FromHex(hex);
  if (!bytes) {
    ADD_FAILURE() << "malformed hex \"" << hex << "\"";
    return {};
  }
  return *bytes;
}

std::string UnitsHex(std::u16string_view units) {
  std::string out;
  // Four digits, a space and the terminating null take six of these bytes.
  char buf[8];
  for (char16_t u : units) {
    std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(u));
    out += buf;
  }
  return out;
}

std::string ResultHex(const nlohmann::json& answer) {
  const nlohmann::json& r = answer.at("result");
  // contains is false for anything but an object, so a JSON null ends up as "null".
  if (r.contains("hex")) return r["hex"].get<std::string>();
  if (r.contains("bytes_hex")) return r["bytes_hex"].get<std::string>();
  return "null";
}

}  // namespace prisk_test
