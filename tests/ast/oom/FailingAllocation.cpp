// A file of its own, so that the compiler never sees these functions next to their callers and
// takes the heap functions inside them for a mismatch with the allocation functions.
#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local long tFailAt = 0;
thread_local long tCount = 0;

} // namespace

namespace oomtest {

void FailAllocation(long number)
{
    tFailAt = number;
    tCount = 0;
}

long AllocationCount()
{
    return tCount;
}

} // namespace oomtest

void *operator new(std::size_t size)
{
    if (tFailAt > 0 && ++tCount == tFailAt)
        throw std::bad_alloc();
    if (void *memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}
