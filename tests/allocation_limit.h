// A limit on single allocations through operator new for the tests: while set, larger requests
// throw std::bad_alloc, so that running out of memory can be tested at an exact point.
#pragma once

#include <cstddef>

namespace pallvane::testing {

void FailAllocationsAbove(size_t bytes);
void AllowAllAllocations();

}  // namespace pallvane::testing
