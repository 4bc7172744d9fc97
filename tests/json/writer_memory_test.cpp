// The text forms of long strings full of escapes, through the library's exported methods:
// 100 MB with a line break every 80 bytes (an array element) and 20 MB of the byte 01 (an
// object member). 到文本, 到格式化文本 and 取文本值 (a container's compact text) must give the
// whole text while the process grows by at most twice the text and a little (each runs in a
// child process under a memory budget; see memory_budget.h). The writers once asked for room
// for the whole rest of a string before every escape: null texts on the 32-bit build,
// gigabytes on Linux; 取文本值 copied the text once more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "class_variables.h"
#include "support/memory_budget.h"
#include "support/host_session.h"

namespace prisk_test {
namespace {

using prisk::HostValue;

// A 澄砾JSON variable holding a value built from one long string, and the calls on it as raw
// records (no hex form of 100 MB in a request).
class LongStringDocument {
 public:
  LongStringDocument() : variables_(*session_.Host()) { variables_.New("doc"); }

  eplhost::Host& Host() { return *session_.Host(); }

  void Call(const char* method, HostValue& result, std::vector<HostValue> args = {}) {
    HostValue self{};
    self.objectBlock = variables_.Block("doc");
    self.type = prisk::SDT_PRISK_JSON;
    args.insert(args.begin(), self);
    Host().Invoke(*Host().FindCommand(method), result, args);
  }

  // [text] or {"k":text}.
  void Build(bool asMember, std::string& text) {
    HostValue result{};
    HostValue type{};
    type.type = prisk::SDT_INT;
    type.intValue = asMember ? 7 : 6;
    Call("SetType", result, {type});
    HostValue string{};
    string.type = prisk::SDT_TEXT;
    string.text = text.data();
    if (asMember) {
      static char name[] = "k";
      HostValue key{};
      key.type = prisk::SDT_TEXT;
      key.text = name;
      Call("SetProperty", result, {key, string});
    } else {
      Call("AddElement", result, {string});
    }
  }

 private:
  HostSession session_;
  eplhost::ClassVariables variables_;
};

// The string rule's text of `bytes`, compared with `text` from `at` on without building it.
bool MatchesQuoted(const std::string& bytes, const char* text, size_t& at) {
  if (text[at++] != '"') return false;
  for (unsigned char c : bytes) {
    if (c == '\n') {
      if (text[at] != '\\' || text[at + 1] != 'n') return false;
      at += 2;
    } else if (c == 0x01) {
      if (std::memcmp(text + at, "\\u0001", 6) != 0) return false;
      at += 6;
    } else if (static_cast<unsigned char>(text[at++]) != c) {
      return false;
    }
  }
  return text[at++] == '"';
}

bool MatchesForm(const char* text, bool styled, bool asMember, const std::string& bytes) {
  if (text == nullptr) return false;
  const std::string open =
      !asMember ? (styled ? "[\r\n   " : "[") : (styled ? "{\r\n   \"k\" : " : "{\"k\":");
  const std::string close =
      !asMember ? (styled ? "\r\n]\r\n" : "]\n") : (styled ? "\r\n}\r\n" : "}\n");
  if (std::strncmp(text, open.c_str(), open.size()) != 0) return false;
  size_t at = open.size();
  if (!MatchesQuoted(bytes, text, at)) return false;
  return std::strcmp(text + at, close.c_str()) == 0;
}

// The three texts within `budgetBytes`, in the child process: exits 0 when all are whole and
// right and the budget held.
[[noreturn]] void WriteBothForms(LongStringDocument& doc, bool asMember, const std::string& bytes,
                                 size_t budgetBytes) {
  MemoryBudget budget(budgetBytes);
  bool right = true;
  for (const char* method : {"ToString", "ToFormatString", "GetStringValue"}) {
    HostValue result{};
    doc.Call(method, result);
    if (!MatchesForm(result.text, std::strcmp(method, "ToFormatString") == 0, asMember, bytes)) {
      std::fprintf(stderr, "%s: %s\n", method, result.text == nullptr ? "null text" : "wrong text");
      right = false;
    }
    if (result.text != nullptr) doc.Host().Registry().Free(result.text);
  }
  std::string report;
  const bool kept = budget.Kept(report);
  std::fprintf(stderr, "%s\n", report.c_str());
  std::fflush(stderr);
  std::_Exit(right && kept ? 0 : 1);
}

// The budget: twice the longest text (the styled one) and 24 MB.
void WriteBothFormsWithinBudget(bool asMember, std::string& bytes, size_t escapedLength) {
  LongStringDocument doc;
  doc.Build(asMember, bytes);
  const size_t longest = escapedLength + 16;
  EXPECT_EXIT(WriteBothForms(doc, asMember, bytes, 2 * longest + (size_t{24} << 20)),
              ::testing::ExitedWithCode(0), "");
}

TEST(WriterMemory, HundredMegabytesWithALineBreakEvery80Bytes) {
  std::string bytes(size_t{100} << 20, 'x');
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = (i % 80 == 79) ? '\n' : static_cast<char>('a' + i % 23);
  }
  WriteBothFormsWithinBudget(false, bytes, bytes.size() + bytes.size() / 80);
}

TEST(WriterMemory, TwentyMegabytesOfControlBytes) {
  std::string bytes(size_t{20} << 20, '\x01');
  WriteBothFormsWithinBudget(true, bytes, bytes.size() * 6);
}

}  // namespace
}  // namespace prisk_test
