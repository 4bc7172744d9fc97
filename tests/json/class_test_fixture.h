// Shared fixture of the 澄砾JSON class suites: a host session per test, run once under each of
// the host's copy conventions, with a clean host-memory audit expected at the end.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "support/host_session.h"

namespace prisk_test {

using Json = nlohmann::json;

inline Json Text(const std::string& utf8) { return {{"text", utf8}}; }
inline Json TextHex(const std::string& hex) { return {{"text_hex", hex}}; }
inline Json TextNull() { return {{"text_null", true}}; }
inline Json Int(int64_t n) { return {{"int", n}}; }
inline Json Int64(const std::string& n) { return {{"int64", n}}; }
inline Json Short(int n) { return {{"short", n}}; }
inline Json Byte(int n) { return {{"byte", n}}; }
inline Json Float(double x) { return {{"float", x}}; }
inline Json Double(double x) { return {{"double", x}}; }
inline Json Bool(bool b) { return {{"bool", b}}; }
inline Json Bin(const std::string& hex) { return {{"bin_hex", hex}}; }
inline Json BinNull() { return {{"bin_null", true}}; }
inline Json Obj(const std::string& name) { return {{"obj", name}}; }
inline Json ObjAbsent() { return {{"obj_absent", true}}; }
inline Json Omit() { return {{"omit", true}}; }

class JsonClassTest : public ::testing::TestWithParam<CopyConvention> {
 protected:
  JsonClassTest() : session_(GetParam()) {}
  void TearDown() override { session_.ExpectCleanAudit(); }

  Json Run(const Json& request) { return session_.Run(request); }
  void New(const std::string& name) { Expect(Run({{"new", name}})); }
  void Free(const std::string& name) { Expect(Run({{"free", name}})); }
  void Assign(const std::string& to, const std::string& from) {
    Expect(Run({{"assign", to}, {"from", from}}));
  }
  // A method call; its result record. The arguments are a list of records (a braced list of
  // one Json would otherwise be taken for that record itself).
  Json Call(const std::string& self, const std::string& method,
            std::initializer_list<Json> args = {}) {
    Json list = Json::array();
    for (const Json& arg : args) list.push_back(arg);
    return session_.Call(method, list, self).value("result", Json());
  }

  // A new variable parsed from a JSON text (ASCII or UTF-8, handed over as GBK).
  void NewParsed(const std::string& name, const std::string& document) {
    New(name);
    ASSERT_TRUE(Call(name, "Parse", {Text(document)}).value("bool", false)) << document;
  }
  // ToString's bytes with the final LF cut off ("" for a null text, which ToString never gives
  // for a live object).
  std::string Compact(const std::string& name) {
    std::string text = TextBytes(Call(name, "ToString")).value_or("");
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  int Type(const std::string& name) { return Call(name, "GetType").value("int", -1); }
  int Count(const std::string& name) { return Call(name, "GetElementCount").value("int", -1); }

  // The ANSI bytes of a text result; nothing for a null text.
  static std::optional<std::string> TextBytes(const Json& result) {
    if (!result.contains("text") || result["text"].is_null()) return std::nullopt;
    return FromHex(result.value("hex", ""));
  }
  // The variable a class-typed result was adopted as.
  static std::string ObjName(const Json& result) {
    EXPECT_TRUE(result.contains("obj") && result["obj"].is_string()) << result.dump();
    return result.value("obj", Json()).is_string() ? result["obj"].get<std::string>() : "";
  }

  static void Expect(const Json& answer) {
    EXPECT_TRUE(answer.value("ok", false)) << answer.dump();
  }

  HostSession session_;
};

inline std::string ConventionName(const ::testing::TestParamInfo<CopyConvention>& info) {
  return info.param == CopyConvention::kHost ? "DestinationConstructed" : "BlockCopiedFirst";
}

#define PRISK_JSON_CLASS_SUITE(Suite) \
  INSTANTIATE_TEST_SUITE_P(CopyConventions, Suite, \
                           ::testing::Values(CopyConvention::kHost, CopyConvention::kBlock), \
                           ConventionName)

}  // namespace prisk_test
