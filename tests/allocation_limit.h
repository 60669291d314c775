// A limit on single allocations through operator new for the tests: while set, larger requests
// throw std::bad_alloc, so that running out of memory can be tested at an exact point.
#pragma once

#include <cstddef>

namespace pallvane::testing {

// False under AddressSanitizer, which keeps its own operator new to check every new against its
// delete; the tests of the limit skip themselves there.
bool AllocationLimitAvailable();

void FailAllocationsAbove(size_t bytes);
// Fails the next allocation larger than `bytes` only; the ones after it succeed.
void FailOneAllocationAbove(size_t bytes);
// The bytes requested through operator new since the program started.
size_t AllocatedBytes();
void AllowAllAllocations();

}  // namespace pallvane::testing
