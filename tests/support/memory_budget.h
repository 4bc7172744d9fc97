// A memory budget for one piece of work in a test process: how much more memory the process
// may take while the work runs, held the way each build can hold it.
#pragma once

#include <cstddef>
#include <string>

namespace prisk_test {

// Meant for a child process of its own (a death test), since it changes the process for good.
// Linux: the address space is limited to what is mapped now plus `bytes`, so an allocation
// past the budget fails (under AddressSanitizer, whose shadow memory makes an address-space
// limit useless, the allocator's hooks record the peak of live heap bytes instead). Windows:
// the peak working set is read after the work; the working set before it is the baseline.
class MemoryBudget {
 public:
  explicit MemoryBudget(size_t bytes);
  // After the work: whether the process stayed within the budget, and what was seen.
  bool Kept(std::string& report) const;

 private:
  size_t bytes_;
  size_t baseline_ = 0;
};

}  // namespace prisk_test
