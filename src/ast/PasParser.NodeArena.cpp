#include "PasParser.NodeArena.h"

#include <algorithm>

namespace pas {

// Kept out of the syntax tree's own file, where the compiler would see it as the global
// allocation and take it for a mismatch with the node's destroying delete.
void *TSyntaxNode::operator new(std::size_t size)
{
    return ::operator new(size);
}

} // namespace pas

namespace pas::detail {

void *NodeStore::Allocate(std::size_t size)
{
    size = (size + Alignment - 1) & ~(Alignment - 1);
    if (static_cast<std::size_t>(FEnd - FNext) < size) {
        const std::size_t blockSize = std::max(BlockSize, size);
        FBlocks.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize));
        FNext = FBlocks.back().get();
        FEnd = FNext + blockSize;
    }
    void *memory = FNext;
    FNext += size;
    return memory;
}

void NodeStore::Release() noexcept
{
    // The acquire half makes the other threads' last uses of the nodes happen before the free.
    if (FReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
        std::unique_ptr<NodeStore>{this}.reset();
}

} // namespace pas::detail
