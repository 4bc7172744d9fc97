// Fuzz target: the JSON reader on any text, then both text forms of what it read; the compact
// and the indented texts read back to the same compact text.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "json/reader/json_reader.h"
#include "json/text/json_text_forms.h"

namespace {

// Outside strings a number, and only a number, starts with "-" or a digit.
bool StartsNumber(char c) { return c == '-' || (c >= '0' && c <= '9'); }

// Two compact texts are the same but for the last digit of their reals: 16 significant digits
// do not always name one double, so a real read back may be written one unit lower or higher
// (1.000000000000000e+034 reads as the double nearest 1e34, which is
// written 9.999999999999999e+033).
bool SameCompactText(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  bool inString = false;
  while (i < a.size() && j < b.size()) {
    if (!inString && StartsNumber(a[i]) && StartsNumber(b[j])) {
      char* endA;
      char* endB;
      const double x = std::strtod(a.c_str() + i, &endA);
      const double y = std::strtod(b.c_str() + j, &endB);
      if (endA == a.c_str() + i || endB == b.c_str() + j) return false;
      if (x != y && std::fabs(x - y) > std::fabs(x) * 1e-15) return false;
      i = static_cast<size_t>(endA - a.c_str());
      j = static_cast<size_t>(endB - b.c_str());
      continue;
    }
    if (a[i] != b[j]) return false;
    if (inString && a[i] == '\\') {
      if (i + 1 >= a.size() || j + 1 >= b.size() || a[i + 1] != b[j + 1]) return false;
      i += 2;
      j += 2;
      continue;
    }
    if (a[i] == '"') inString = !inString;
    ++i;
    ++j;
  }
  return i == a.size() && j == b.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prisk_fuzz;
  const uint8_t flags = TakeByte(data, size);
  const std::string text = AsText(data, size);
  prisk::json::JsonValue value;
  std::string error;
  const bool ok = prisk::json::ParseJsonText(text, flags & 1, value, error);
  Check(ok == error.empty(), "an error text exactly on failure");
  // What a failed parse stored is still a value the writers must handle.
  const std::string compact = prisk::json::CompactText(value);
  const std::string styled = prisk::json::StyledText(value);
  if (!ok) return 0;
  // Infinities and NaNs are written in the Windows C library's forms ("1.#INF00000000000"),
  // which no JSON reader takes back as the same value.
  if (compact.find("1.#") != std::string::npos) return 0;

  for (const std::string* form : {&compact, &styled}) {
    prisk::json::JsonValue again;
    std::string againError;
    const bool reread = prisk::json::ParseJsonText(*form, false, again, againError);
    if (!reread) std::fprintf(stderr, "text: %s\nerror: %s\n", form->c_str(), againError.c_str());
    Check(reread, "a written text reads back");
    const std::string recompact = prisk::json::CompactText(again);
    if (recompact != compact)
      std::fprintf(stderr, "first: %s\nagain: %s\n", compact.c_str(), recompact.c_str());
    Check(SameCompactText(recompact, compact), "the written text reads back to the same value");
  }
  return 0;
}
