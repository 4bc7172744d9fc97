// The "USC2" escape decoder: \uXXXX or %uXXXX escapes, one per UTF-16 unit, back to the units.
#pragma once

#include <cstdint>
#include <string>

namespace prisk {

// Decodes `count` UTF-16 units. The source must carry a zero unit after them: the choice of
// escape character (backslash when "\u" occurs anywhere, "%" otherwise) searches up to it.
// Appends the decoded units and one zero unit to `out`. Returns false, appending nothing, when
// `units` is null or `count` is below 1.
bool DecodeUsc2Units(const char16_t* units, int32_t count, std::u16string& out);

// What a caller that reads the decoded text as it is made (the JSON option) may change: it sees
// every unit appended, in order, and for each escape of four hexadecimal digits it may keep the
// escape instead of its unit (written "\u" and the four digits, whatever the escape character).
class Usc2Watcher {
 public:
  virtual void Appended(char16_t unit) = 0;
  virtual bool KeepsEscape(char16_t unit) = 0;

 protected:
  ~Usc2Watcher() = default;
};

// DecodeUsc2Units with a watcher.
bool DecodeUsc2Units(const char16_t* units, int32_t count, std::u16string& out,
                     Usc2Watcher& watcher);

// Converts the ANSI text (up to its NUL; `length` only tells whether it is empty) to UTF-16 and
// decodes it with DecodeUsc2Units. Returns false, appending nothing, when the text is null,
// `length` is 0 or less, or the text converts to no units.
bool DecodeUsc2(const char* ansiText, int32_t length, std::u16string& out);

}  // namespace prisk
