#include "PasParser.Thread.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

__attribute__((noinline)) int Depth(int n)
{
    volatile char pad[512];
    pad[0] = 1;
    if (n == 0)
        return 0;
    const int below = Depth(n - 1);
    return below + pad[0];
}

TEST(LargeStack, RunsDeepRecursionAndRethrows)
{
    int result = 0;
    // About 50 MB of frames: far beyond a default thread stack.
    pas::RunWithLargeStack([&] { result = Depth(80000); });
    EXPECT_EQ(result, 80000);
    EXPECT_THROW(pas::RunWithLargeStack([] { throw std::runtime_error("x"); }), std::runtime_error);
}

} // namespace
