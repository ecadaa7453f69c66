#pragma once
// The global allocation functions of the out-of-memory tests: on the thread that asks for it,
// one chosen allocation fails with std::bad_alloc.

namespace oomtest {

// Counts the allocations of the calling thread from now on and makes the one with this number
// (from 1) fail; 0 fails none and stops counting.
void FailAllocation(long number);
// The allocations counted on the calling thread since FailAllocation.
long AllocationCount();

} // namespace oomtest
