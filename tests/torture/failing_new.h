// Private-memory failure injection: this test program replaces the global operator new and
// operator delete (failing_new.cpp), and can make the n-th allocation made inside the library
// throw std::bad_alloc (the nothrow forms answer null), as a process out of memory would.
//
// Only allocations made while the library runs are counted: between EnterLibrary and
// LeaveLibrary on any thread (a request's worker thread included), and not while the host's
// callback runs (its bookkeeping belongs to the host, not to the library).
#pragma once

#include <cstddef>
#include <cstdint>

namespace prisk_torture {

// Arms the counter: the n-th counted allocation from now on fails (0: none fails, only count).
void ArmPrivateFailure(int64_t n);
// Counted allocations since the last arming.
int64_t CountedAllocations();
// Whether the armed failure has happened.
bool PrivateFailureFired();

// A realloc that takes part in the counting, for the library's growable byte buffers (which
// take their memory from realloc, not from operator new): the armed failure answers null.
void* CountedRealloc(void* block, std::size_t size);

// Marks the calling thread as running library code (nests) or host code.
void EnterLibrary();
void LeaveLibrary();
class HostCodeScope {
 public:
  HostCodeScope();
  ~HostCodeScope();
  HostCodeScope(const HostCodeScope&) = delete;
  HostCodeScope& operator=(const HostCodeScope&) = delete;
};

}  // namespace prisk_torture
