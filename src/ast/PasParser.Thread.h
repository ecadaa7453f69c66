#pragma once
// Parses recurse deeply on nested input; they run on a thread with a large stack.

#include <cstddef>
#include <functional>

namespace pas {

inline constexpr std::size_t ParseStackSize = 64u * 1024u * 1024u;

// Runs the function on a new thread with a stack of the given size and waits for it. An
// exception thrown by the function is rethrown in the caller.
void RunWithLargeStack(const std::function<void()> &fn, std::size_t stackSize = ParseStackSize);

} // namespace pas
