#pragma once
// Stopping a parse whose result nobody will read. The owner of the parse sets a flag from any
// thread; the parser, the tree writer and the syntax-tree reader look at it every so often and
// raise EParseCancelled, which is neither a syntax error nor a fault: there is simply no result.

#include <atomic>
#include <stdexcept>

namespace pas {

using TCancelFlag = std::atomic<bool>;

class EParseCancelled : public std::runtime_error {
public:
    EParseCancelled() : std::runtime_error("the parse was cancelled") {}
};

// Raises EParseCancelled when the flag is set; a null flag is never set. A relaxed load: the
// flag carries no data, and a stop seen one check later is as good.
inline void CheckCancelled(const TCancelFlag *flag)
{
    if (flag != nullptr && flag->load(std::memory_order_relaxed))
        throw EParseCancelled();
}

} // namespace pas
