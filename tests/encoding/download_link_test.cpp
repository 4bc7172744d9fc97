// Download links: plain addresses wrapped into and unwrapped from the thunder, Flashget and qqdl
// forms, through the host.
#include <gtest/gtest.h>

#include "support/host_session.h"

namespace {

using nlohmann::json;
using prisk_test::HostSession;

constexpr const char* kPlain = "http://h/f.zip";
constexpr const char* kThunder = "thunder://QUFodHRwOi8vaC9mLnppcFpa";
constexpr const char* kFlashget =
    "Flashget://W0ZMQVNIR0VUXWh0dHA6Ly9oL2YuemlwW0ZMQVNIR0VUXQ==&1926";
constexpr const char* kQqdl = "qqdl://aHR0cDovL2gvZi56aXA=";

json Convert(HostSession& host, const json& address, int form) {
  return host.Call("澄砾专用链转换", json::array({address, {{"int", form}}}))["result"]["text"];
}

TEST(DownloadLinks, ConvertsBetweenAllForms) {
  HostSession host;
  const char* forms[] = {kPlain, kThunder, kFlashget, kQqdl};
  // Every form converts to every form, passing through the plain address.
  for (const char* from : forms) {
    for (int to = 0; to < 4; ++to) {
      EXPECT_EQ(Convert(host, {{"text", from}}, to), forms[to]) << from << " -> " << to;
    }
  }
  host.ExpectCleanAudit();
}

TEST(DownloadLinks, RecognisesSchemesAndCutsLeniently) {
  HostSession host;
  const struct {
    const char* address;
    int form;
    const char* expected;  // null: the empty text
  } cases[] = {
      // The scheme compares lower-cased; the decoders get the address as it was given.
      {"THUNDER://QUFodHRwOi8vaC9mLnppcFpa", 0, kPlain},
      {"QQDL://aHR0cDovL2gvZi56aXA=", 0, kPlain},
      {"FLASHGET://W0ZMQVNIR0VUXWh0dHA6Ly9oL2YuemlwW0ZMQVNIR0VUXQ==&1926", 3, kQqdl},
      {"Flashget://W0ZMQVNIR0VUXWh0dHA6Ly9oL2YuemlwW0ZMQVNIR0VUXQ==", 0, kPlain},
      // Only the three link schemes are decoded; anything else is a plain address.
      {"h/f.zip", 1, "thunder://QUFoL2YuemlwWlo="},
      {"://x", 3, "qqdl://Oi8veA=="},
      {"xthunder://QUFodHRwOi8vaC9mLnppcFpa", 0, "xthunder://QUFodHRwOi8vaC9mLnppcFpa"},
      {"https://a/b", 0, "https://a/b"},
      {"Http://a/b", 7, "Http://a/b"},  // forms other than 1 to 3 give the plain address
      {"http://a/b", -1, "http://a/b"},
      // A bare prefix decodes to the empty address; only Flashget wraps an empty address.
      {"thunder://", 2, "Flashget://W0ZMQVNIR0VUXVtGTEFTSEdFVF0=&1926"},
      {"thunder://", 1, nullptr},
      {"thunder://", 3, nullptr},
      {"qqdl://", 0, nullptr},
      {"Flashget://", 0, nullptr},
      // Thunder cuts two characters from each end without looking at them.
      {"thunder://eHlhYmN6eg==", 0, "abc"},  // "xyabczz"
      {"thunder://YWJj", 0, nullptr},        // "abc" is shorter than four characters
      {"thunder://YWJjZA==", 0, nullptr},    // "abcd" leaves nothing
      // Flashget keeps what lies between the first marker and the last ten characters, and
      // a payload without the marker whole.
      {"Flashget://aHR0cDovL2E=", 0, "http://a"},
      {"Flashget://W0ZMQVNIR0VUXWFiYw==", 0, nullptr},  // "[FLASHGET]abc": the count is negative
      {"Flashget://eHhbRkxBU0hHRVRdYWJjZGVmZ2hpamtsbW4=&x", 0,
       "abcd"},  // "xx[FLASHGET]abcdefghijklmn"
      // Payloads that are not Base64 decode by the lenient rules and end at a zero byte.
      {"qqdl://QUJD!!!!QUJD", 0, "ABC"},
      {"", 1, nullptr},
  };
  for (const auto& c : cases) {
    json got = Convert(host, {{"text", c.address}}, c.form);
    if (c.expected == nullptr) {
      EXPECT_TRUE(got.is_null()) << c.address << " " << c.form << " -> " << got.dump();
    } else {
      EXPECT_EQ(got, c.expected) << c.address << " " << c.form;
    }
  }
  EXPECT_TRUE(Convert(host, {{"text_null", true}}, 2).is_null());
  // An "&" at the very start of a Flashget payload is not a cut: it decodes with the rest.
  json junk = host.Call("PriskDownloadURLConvert",
                        json::array({{{"text", "Flashget://&1926"}}, {{"int", 0}}}));
  EXPECT_EQ(junk["result"].value("hex", ""), "035F76E8");
  host.ExpectCleanAudit();
}

TEST(DownloadLinks, WrapsAnsiBytes) {
  HostSession host;
  // 中 is D6 D0 in the ANSI code page; "AA" D6 D0 "ZZ" in Base64.
  EXPECT_EQ(Convert(host, {{"text", "中"}}, 1), "thunder://QUHW0Fpa");
  EXPECT_EQ(Convert(host, {{"text", "thunder://QUHW0Fpa"}}, 0), "中");
  host.ExpectCleanAudit();
}

}  // namespace
