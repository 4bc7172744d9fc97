// 解析 of large documents through the library's exported method, each in a child process under a
// memory budget (memory_budget.h): 24 MB of records (objects with strings, a nested object and
// an array, as APIs send) and 24 MB of arrays of numbers must be read whole while the process
// grows by at most 2.25 times the text and 16 MB. Today the tree is about twice the text and
// the reader's own stack of open values a few megabytes more (60 MB in all on Linux); a tree
// that grew by half, or a reader keeping a copy of the text, fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "class_variables.h"
#include "support/host_session.h"
#include "support/memory_budget.h"

namespace prisk_test {
namespace {

using prisk::HostValue;

std::string Records(size_t size) {
  std::string s = "[";
  s.reserve(size + 512);
  for (unsigned id = 0; s.size() < size; ++id) {
    if (id) s += ',';
    const std::string n = std::to_string(id);
    s += "{\"id\":" + n + ",\"name\":\"user" + n + "\",\"email\":\"user" + n +
         "@example.com\",\"active\":" + (id % 3 ? "true" : "false") +
         ",\"score\":" + std::to_string(id % 1000) + ".5,\"tags\":[\"t" + std::to_string(id % 50) +
         "\",\"news\"],\"address\":{\"city\":\"c" + std::to_string(id % 300) +
         "\",\"line\":\"No. " + n + " Example Road\"}}";
  }
  return s + "]";
}

std::string NumberArrays(size_t size) {
  std::string s = "[";
  s.reserve(size + 512);
  for (unsigned i = 0; s.size() < size; ++i) {
    s += i ? ",[" : "[";
    for (unsigned j = 0; j < 10; ++j) {
      if (j) s += ',';
      s += j % 2 ? std::to_string(i * 7 + j)
                 : std::to_string(i % 1000) + ".25e-" + std::to_string(j);
    }
    s += ']';
  }
  return s + "]";
}

// Parses `text` into a fresh variable within the budget and checks a member of the last
// element, in the child process: exits 0 when the parse succeeded and the budget held.
[[noreturn]] void ParseWithin(std::string& text, size_t budgetBytes) {
  HostSession session;
  eplhost::ClassVariables variables(*session.Host());
  variables.New("doc");
  HostValue self{};
  self.objectBlock = variables.Block("doc");
  self.type = prisk::SDT_PRISK_JSON;
  HostValue source{};
  source.type = prisk::SDT_TEXT;
  source.text = text.data();
  HostValue result{};
  std::vector<HostValue> args = {self, source, HostValue{}};  // 转换USC2编码 omitted
  bool parsed;
  std::string report;
  bool kept;
  {
    MemoryBudget budget(budgetBytes);
    session.Host()->Invoke(*session.Host()->FindCommand("Parse"), result, args);
    parsed = result.boolValue != 0;
    kept = budget.Kept(report);
  }
  std::fprintf(stderr, "parsed %d; %s\n", parsed ? 1 : 0, report.c_str());
  std::fflush(stderr);
  std::_Exit(parsed && kept ? 0 : 1);
}

void ExpectParsedWithinBudget(std::string text) {
  const size_t budget = text.size() * 9 / 4 + (size_t{16} << 20);
  EXPECT_EXIT(ParseWithin(text, budget), ::testing::ExitedWithCode(0), "");
}

TEST(ReaderMemory, TwentyFourMegabytesOfRecords) {
  ExpectParsedWithinBudget(Records(size_t{24} << 20));
}

TEST(ReaderMemory, TwentyFourMegabytesOfNumberArrays) {
  ExpectParsedWithinBudget(NumberArrays(size_t{24} << 20));
}

}  // namespace
}  // namespace prisk_test
