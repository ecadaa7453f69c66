#pragma once
// Memory for the nodes that one parse makes: carved from large blocks by moving a pointer
// instead of one heap allocation per node, and freed all at once when the last of them goes.

#include "PasParser.SyntaxTree.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace pas {
namespace detail {

// The blocks that the nodes of one arena live in. The arena and every node made in it hold a
// reference; whichever lets go last frees the blocks, on whatever thread that happens, so a
// tree may be handed to another thread and freed there.
class NodeStore {
public:
    // A new store with one reference, the caller's. It owns itself from then on.
    static NodeStore *Open() { return std::make_unique<NodeStore>().release(); }
    NodeStore() = default;
    NodeStore(const NodeStore &) = delete;
    NodeStore &operator=(const NodeStore &) = delete;

    // Only the thread that opened the store allocates, and only while it holds its reference.
    void *Allocate(std::size_t size);
    // The same while the arena is open, else nullptr: a node that outlives its arena's
    // parse may be changed on another thread, which takes its memory from the heap.
    void *AllocateWhileOpen(std::size_t size) { return FOpen ? Allocate(size) : nullptr; }
    // The arena makes no more nodes; called by the thread that opened the store.
    void Close() noexcept { FOpen = false; }
    void AddReference() noexcept { FReferences.fetch_add(1, std::memory_order_relaxed); }
    // Frees the store with its last reference.
    void Release() noexcept;

    // What the nodes need rather than what any object might, as few node sizes are a
    // multiple of sixteen.
    static constexpr std::size_t Alignment = alignof(TValuedSyntaxNode);

private:
    // Below the heap's usual threshold for mapping memory of its own, so that blocks freed
    // by one parse are taken up again by the next.
    static constexpr std::size_t BlockSize = 64 * 1024;

    std::atomic<std::size_t> FReferences{1};
    std::vector<std::unique_ptr<std::byte[]>> FBlocks;
    std::byte *FNext = nullptr;
    std::byte *FEnd = nullptr;
    bool FOpen = true;
};

} // namespace detail

// Makes the nodes of one parse. A node made here is owned like any other, by its parent or a
// std::unique_ptr; freeing it runs its destructor and leaves its memory to the arena's blocks,
// which go back to the heap when the arena and all of its nodes are gone. Not thread-safe:
// one thread makes the nodes; any thread may free them.
class TNodeArena {
public:
    TNodeArena() : FStore(detail::NodeStore::Open()) {}
    ~TNodeArena()
    {
        FStore->Close();
        FStore->Release();
    }
    TNodeArena(const TNodeArena &) = delete;
    TNodeArena &operator=(const TNodeArena &) = delete;

    template <typename T> std::unique_ptr<T> Make(TSyntaxNodeType typ)
    {
        static_assert(std::is_base_of_v<TSyntaxNode, T>);
        static_assert(alignof(T) <= detail::NodeStore::Alignment);
        std::unique_ptr<T> node(::new (FStore->Allocate(sizeof(T))) T(typ));
        node->FStore = FStore;
        FStore->AddReference();
        return node;
    }

private:
    detail::NodeStore *FStore;
};

} // namespace pas
