/*
 * Stores node texts, per-node attribute maps and the ownership of child nodes. A TNodeText keeps
 * up to InlineUnits UTF-16 units inside its own bytes, with the tag giving the length, or else a
 * heap block whose pointer and 32-bit size are packed into those same bytes under HeapTag.
 * TAttributeMap is an open-addressed table with linear probing over a power-of-two number of
 * slots, and each slot names an entry kept in insertion order. A node's children sit in an array
 * of unique_ptrs taken from its arena while the arena is open, and from the heap otherwise.
 * Freeing and cloning walk the tree without recursion.
 */
#include "PasParser.SyntaxTree.h"

#include "PasParser.NodeArena.h"
#include "PasParser.PlatformErrors.h"
#include "PasParser.Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace pas {
namespace {

// Rotates left by k. Every call below passes k between 1 and 31, since a shift by 32 would be
// undefined.
constexpr std::uint32_t Rot(std::uint32_t x, int k)
{
    return (x << k) | (x >> (32 - k));
}

// Bob Jenkins' lookup3 hashlittle of the key's one-byte ordinal (length 1, initial value 0),
// made positive and shifted by one the way the attribute table expects.
constexpr std::uint32_t KeyHash(std::uint8_t ordinal)
{
    std::uint32_t a = 0xDEADBEEFu + 1u;
    std::uint32_t b = a;
    std::uint32_t c = a;
    a += ordinal;
    c ^= b; c -= Rot(b, 14);
    a ^= c; a -= Rot(c, 11);
    b ^= a; b -= Rot(a, 25);
    c ^= b; c -= Rot(b, 16);
    a ^= c; a -= Rot(c, 4);
    b ^= a; b -= Rot(a, 14);
    c ^= b; c -= Rot(b, 24);
    // Masking to 31 bits and adding one gives 1..0x80000000. The second mask folds the single
    // overflow case (0x7FFFFFFF + 1) back to 0.
    return ((c & 0x7FFFFFFFu) + 1u) & 0x7FFFFFFFu;
}

// Runs at compile time, with one hash per attribute name indexed by its ordinal, so Hash is only a
// table lookup.
constexpr std::array<std::uint32_t, AttributeNameCount> MakeHashes()
{
    std::array<std::uint32_t, AttributeNameCount> hashes{};
    for (std::size_t i = 0; i < hashes.size(); ++i)
        hashes[i] = KeyHash(static_cast<std::uint8_t>(i));
    return hashes;
}

constexpr auto kHashes = MakeHashes();

// The home slots in a table of 16, as the attribute order of the XML documents depends on them.
static_assert(kHashes[0] % 16 == 12 && kHashes[1] % 16 == 12 && kHashes[2] % 16 == 12 &&
              kHashes[3] % 16 == 15 && kHashes[4] % 16 == 3 && kHashes[5] % 16 == 12 &&
              kHashes[6] % 16 == 11 && kHashes[7] % 16 == 9 && kHashes[8] % 16 == 2 &&
              kHashes[9] % 16 == 15 && kHashes[10] % 16 == 8 && kHashes[11] % 16 == 7);

} // namespace

// --- TNodeText ---------------------------------------------------------------------------

TNodeText::TNodeText(TNodeText &&other) noexcept
{
    // Copies the bytes whichever form they hold, so a heap pointer passes to this object. The
    // source tag is then reset to 0, as Release does, so the source no longer refers to the block.
    std::memcpy(FBytes, other.FBytes, sizeof FBytes);
    FTag = other.FTag;
    other.FTag = 0;
}

TNodeText &TNodeText::operator=(TNodeText &&other) noexcept
{
    // Without this check, Release would free the block that is then copied back in.
    if (this != &other) {
        Release();
        std::memcpy(FBytes, other.FBytes, sizeof FBytes);
        FTag = other.FTag;
        other.FTag = 0;
    }
    return *this;
}

void TNodeText::Assign(std::u16string_view text)
{
    // Copied out before the old text goes, as the new one may be a part of it.
    if (text.size() <= InlineUnits) {
        std::byte units[sizeof FBytes];
        // An empty view may have no data at all, which memcpy must not be given.
        if (!text.empty())
            std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
        Release();
        std::memcpy(FBytes, units, text.size() * sizeof(char16_t));
        FTag = static_cast<std::uint8_t>(text.size());
        return;
    }
    // The heap length is stored in 32 bits, so a longer text is refused before anything changes.
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("node text too long");
    // The block is filled before Release, so if the allocation throws, the old text is still
    // intact.
    auto block = std::make_unique_for_overwrite<char16_t[]>(text.size());
    std::copy(text.begin(), text.end(), block.get());
    Release();
    char16_t *data = block.release();
    const auto size = static_cast<std::uint32_t>(text.size());
    // The pointer goes at offset 0 and the size right after it; HeapData and HeapSize read them
    // back the same way.
    std::memcpy(FBytes, &data, sizeof data);
    std::memcpy(FBytes + sizeof data, &size, sizeof size);
    FTag = HeapTag;
}

std::u16string_view TNodeText::View() const noexcept
{
    if (OnHeap())
        return {HeapData(), HeapSize()};
    // The units were copied in as char16_t, so the bytes hold char16_t objects.
    return {std::launder(reinterpret_cast<const char16_t *>(FBytes)), FTag};
}

char16_t *TNodeText::HeapData() const noexcept
{
    char16_t *data;
    std::memcpy(&data, FBytes, sizeof data);
    return data;
}

std::uint32_t TNodeText::HeapSize() const noexcept
{
    std::uint32_t size;
    std::memcpy(&size, FBytes + sizeof(char16_t *), sizeof size);
    return size;
}

void TNodeText::Release() noexcept
{
    if (OnHeap())
        std::unique_ptr<char16_t[]>(HeapData()).reset();
    // Tag 0 leaves an empty inline text.
    FTag = 0;
}

// --- TAttributeMap -----------------------------------------------------------------------

std::uint32_t TAttributeMap::Hash(TAttributeName key)
{
    return kHashes[static_cast<std::size_t>(key)];
}

int TAttributeMap::Locate(TAttributeName key) const
{
    // An empty map may still have capacity 0, where the mask below would be all ones.
    if (FCount == 0)
        return -1;
    const unsigned mask = FCapacity - 1u;
    // For example, with 16 slots, keys 0, 1 and 2 all have home slot 12. Inserted in that order,
    // they sit in slots 12, 13 and 14, so finding key 2 probes three slots.
    unsigned slot = Hash(key) & mask;
    // The table is never full, so the probe ends at a free slot.
    while (Used(slot)) {
        if (EntryInSlot(slot).Key == key)
            return static_cast<int>(slot);
        slot = (slot + 1) & mask;
    }
    return -1;
}

const TNodeText *TAttributeMap::Find(TAttributeName key) const
{
    const int slot = Locate(key);
    return slot < 0 ? nullptr : &EntryInSlot(static_cast<unsigned>(slot)).Value;
}

void TAttributeMap::Set(TAttributeName key, std::u16string_view value)
{
    const int slot = Locate(key);
    if (slot >= 0) {
        EntryAt(EntryIndex(static_cast<unsigned>(slot))).Value.Assign(value);
        return;
    }
    // Copied before the entries may move: the value may be a view of one of them.
    TNodeText text(value);
    // Growing at three quarters keeps a free slot for every probe. Growth is checked before
    // GrowMore, because GrowMore's size follows the capacity. From empty, the first insert makes
    // capacity 4 and the second makes FMore 2 long. The fourth insert doubles the capacity to 8,
    // and since FCount 3 is greater than 2, FMore is resized to 5.
    if (FCount >= FCapacity / 2 + FCapacity / 4)
        Grow();
    if (FCount > FMoreSize)
        GrowMore();
    Entry &entry = EntryAt(FCount);
    entry.Key = key;
    entry.Value = std::move(text);
    Link(FCount++);
}

void TAttributeMap::Link(unsigned entry)
{
    const unsigned mask = FCapacity - 1u;
    unsigned slot = Hash(EntryAt(entry).Key) & mask;
    // Takes the first free slot at or after the entry's home slot.
    while (Used(slot))
        slot = (slot + 1) & mask;
    Place(slot, entry);
}

void TAttributeMap::Relink(unsigned capacity)
{
    // Entry indices are gathered in slot order before the slots are cleared, then linked again in
    // that order. Where a probe wrapped past the end, the layout can change even at the same
    // capacity. For example, if A and B both have home 15 and sit in 15 and 0, and C has home 0
    // and sits in 1, relinking yields B in 15, C in 0 and A in 1.
    std::array<std::uint8_t, MaxCapacity> order;
    unsigned n = 0;
    for (unsigned slot = 0; slot < FCapacity; ++slot)
        if (Used(slot))
            order[n++] = static_cast<std::uint8_t>(EntryIndex(slot));
    FCapacity = static_cast<std::uint8_t>(capacity);
    FSlots = AllFree;
    for (unsigned i = 0; i < n; ++i)
        Link(order[i]);
}

void TAttributeMap::Reinsert()
{
    // With fewer than two entries, none can change places.
    if (FCount >= 2)
        Relink(FCapacity);
}

void TAttributeMap::Grow()
{
    // Starts at 4 and doubles, so the capacity stays a power of two for the masks in Locate and
    // Link.
    Relink(FCapacity == 0 ? 4 : FCapacity * 2u);
}

void TAttributeMap::GrowMore()
{
    // Room for every entry but the first that the table takes before it grows again.
    const unsigned size = FCapacity / 2u + FCapacity / 4u - 1u;
    auto more = std::make_unique<Entry[]>(size);
    // Only the existing FMoreSize entries are moved; the rest stay default-constructed.
    for (unsigned i = 0; i < FMoreSize; ++i)
        more[i] = std::move(FMore[i]);
    FMore = std::move(more);
    FMoreSize = static_cast<std::uint8_t>(size);
}

// --- TSyntaxNode -------------------------------------------------------------------------

TSyntaxNode::~TSyntaxNode()
{
    // Descendants are freed depth first along their parent links instead of by nested
    // destructors, so that a deep tree cannot exhaust the stack, and without a work list, so
    // that freeing a tree never allocates (it may run as an allocation fails): every node
    // reaches its destructor without children.
    TSyntaxNode *node = this;
    // Example: root R has child A, and A has child B. The walk detaches A from R, then B from A,
    // deletes B and climbs to A, deletes A and climbs to R. It stops at R, which now has no
    // children.
    while (node != this || node->FChildCount != 0) {
        if (node->FChildCount != 0) {
            TSyntaxNode *last = node->FChildren[node->FChildCount - 1].release();
            // The slot is empty after release; destroying it ends the lifetime begun by
            // construct_at in AdoptChild.
            std::destroy_at(node->FChildren + --node->FChildCount);
            // The walk climbs back along this link once the child's subtree is gone.
            last->FParentNode = node;
            node = last;
            continue;
        }
        TSyntaxNode *parent = node->FParentNode;
        std::unique_ptr<TSyntaxNode>(node).reset();
        node = parent;
    }
    // Frees the emptied child array itself.
    ClearChildren();
}

void TSyntaxNode::GrowChildren(std::uint32_t capacity)
{
    // The HeapChildren bit in FChildCapacity marks a heap array, so a capacity must stay below it.
    if (capacity >= HeapChildren)
        throw std::length_error("too many children");
    const std::size_t bytes = std::size_t{capacity} * sizeof(std::unique_ptr<TSyntaxNode>);
    // Arena memory is used only while the arena is open. Otherwise the array comes from
    // std::allocator and is flagged so that ClearChildren returns it, since arena memory is never
    // freed piece by piece.
    void *memory = FStore != nullptr ? FStore->AllocateWhileOpen(bytes) : nullptr;
    const bool heap = memory == nullptr;
    auto *children = heap ? std::allocator<std::unique_ptr<TSyntaxNode>>().allocate(capacity)
                          : static_cast<std::unique_ptr<TSyntaxNode> *>(memory);
    // Saved because ClearChildren resets the count. ClearChildren then destroys the moved-from
    // pointers and frees the old array.
    const std::uint32_t count = FChildCount;
    std::uninitialized_move_n(FChildren, count, children);
    ClearChildren();
    FChildren = children;
    FChildCount = count;
    FChildCapacity = capacity | (heap ? HeapChildren : 0u);
}

void TSyntaxNode::ClearChildren() noexcept
{
    std::destroy_n(FChildren, FChildCount);
    // ChildCapacity is used as the size, matching the allocation in GrowChildren.
    if ((FChildCapacity & HeapChildren) != 0)
        std::allocator<std::unique_ptr<TSyntaxNode>>().deallocate(FChildren, ChildCapacity());
    FChildren = nullptr;
    FChildCount = 0;
    FChildCapacity = 0;
}

TSyntaxNode::ChildList TSyntaxNode::TakeChildren()
{
    // Parent links are left as they are; ExtractChildren clears them.
    ChildList children(std::make_move_iterator(FChildren), std::make_move_iterator(FChildren + FChildCount));
    ClearChildren();
    return children;
}

void TSyntaxNode::operator delete(TSyntaxNode *node, std::destroying_delete_t)
{
    // Read first, since the node's memory must not be touched after its destructor runs.
    detail::NodeStore *store = node->FStore;
    // The class tag selects the most-derived destructor.
    switch (node->FClass) {
    case TSyntaxNodeClass::Compound:
        static_cast<TCompoundSyntaxNode *>(node)->~TCompoundSyntaxNode();
        break;
    case TSyntaxNodeClass::Valued:
        static_cast<TValuedSyntaxNode *>(node)->~TValuedSyntaxNode();
        break;
    case TSyntaxNodeClass::Plain:
        node->~TSyntaxNode();
        break;
    }
    // Arena memory is not freed per node: the node drops its reference, and the store frees all
    // its blocks with the last reference. Nodes without a store came from global new.
    if (store != nullptr)
        store->Release();
    else
        ::operator delete(node);
}

// Copies the type, attributes, position and the per-class fields, but no children. The copy is
// built with make_unique rather than in an arena.
std::unique_ptr<TSyntaxNode> TSyntaxNode::CloneNode() const
{
    std::unique_ptr<TSyntaxNode> copy;
    if (const TCompoundSyntaxNode *compound = AsCompound()) {
        auto node = std::make_unique<TCompoundSyntaxNode>(FTyp);
        node->SetEndCol(compound->EndCol());
        node->SetEndLine(compound->EndLine());
        copy = std::move(node);
    } else if (const TValuedSyntaxNode *valued = AsValued()) {
        auto node = std::make_unique<TValuedSyntaxNode>(FTyp);
        node->SetValue(valued->Value());
        copy = std::move(node);
    } else {
        copy = std::make_unique<TSyntaxNode>(FTyp);
    }
    for (const auto &entry : FAttributes)
        copy->SetAttribute(entry.Key, entry.Value);
    copy->FCol = FCol;
    copy->FLine = FLine;
    return copy;
}

std::unique_ptr<TSyntaxNode> TSyntaxNode::Clone() const
{
    // Iterative for the same reason as the destructor.
    std::unique_ptr<TSyntaxNode> root = CloneNode();
    // Holds pairs of a source node and its copy. The capacity is set up front so that AddChild
    // never regrows. Each parent's children are added within one pass, so their order is kept even
    // though the list is worked from the back.
    std::vector<std::pair<const TSyntaxNode *, TSyntaxNode *>> pending{{this, root.get()}};
    while (!pending.empty()) {
        const auto [source, copy] = pending.back();
        pending.pop_back();
        if (source->FChildCount != 0)
            copy->GrowChildren(source->FChildCount);
        for (const auto &child : source->ChildNodes())
            pending.emplace_back(child.get(), copy->AddChild(child->CloneNode()));
    }
    return root;
}

std::u16string_view TSyntaxNode::GetAttribute(TAttributeName key) const
{
    const TNodeText *value = FAttributes.Find(key);
    // A missing key gives an empty view, which looks the same as an empty value.
    return value ? value->View() : std::u16string_view();
}

void TSyntaxNode::SetAttribute(TAttributeName key, std::u16string_view value)
{
    FAttributes.Set(key, value);
}

void TSyntaxNode::AdoptChild(std::unique_ptr<TSyntaxNode> node)
{
    if (!node)
        throw EAssertionFailed();
    // The capacity doubles: 0, 1, 2, 4 and so on.
    if (FChildCount == ChildCapacity())
        GrowChildren(FChildCount == 0 ? 1 : 2 * FChildCount);
    node->FParentNode = this;
    // Slots past the count are raw memory, so the pointer is constructed in place rather than
    // assigned.
    std::construct_at(FChildren + FChildCount, std::move(node));
    ++FChildCount;
}

TSyntaxNode *TSyntaxNode::AddChild(TSyntaxNodeType typ)
{
    // The new node comes from the heap, not from an arena.
    return AddChild(std::make_unique<TSyntaxNode>(typ));
}

std::unique_ptr<TSyntaxNode> TSyntaxNode::ExtractChild(const TSyntaxNode *node)
{
    std::unique_ptr<TSyntaxNode> *const end = FChildren + FChildCount;
    std::unique_ptr<TSyntaxNode> *const it =
        std::find_if(FChildren, end, [node](const auto &child) { return child.get() == node; });
    if (it == end)
        return nullptr;
    std::unique_ptr<TSyntaxNode> extracted = std::move(*it);
    // Later children shift down so their order is kept; the last slot, now moved-from, is then
    // destroyed.
    std::move(it + 1, end, it);
    std::destroy_at(end - 1);
    --FChildCount;
    extracted->FParentNode = nullptr;
    return extracted;
}

TSyntaxNode::ChildList TSyntaxNode::ExtractChildren()
{
    ChildList children = TakeChildren();
    for (auto &child : children)
        child->FParentNode = nullptr;
    return children;
}

void TSyntaxNode::ReorderAttributesAsCopy(int copies)
{
    // Runs Reinsert the given number of times on this node and on every descendant, using an
    // explicit list instead of recursion.
    auto reorder = [copies](TSyntaxNode &node) {
        for (int i = 0; i < copies; ++i)
            node.FAttributes.Reinsert();
    };
    reorder(*this);
    if (FChildCount == 0)
        return;
    std::vector<TSyntaxNode *> pending;
    for (const auto &child : ChildNodes())
        pending.push_back(child.get());
    while (!pending.empty()) {
        TSyntaxNode *node = pending.back();
        pending.pop_back();
        reorder(*node);
        for (const auto &child : node->ChildNodes())
            pending.push_back(child.get());
    }
}

void TSyntaxNode::DeleteChild(const TSyntaxNode *node)
{
    // The returned pointer is dropped, which frees the child and its subtree; a node that is not a
    // child is ignored.
    ExtractChild(node);
}

TSyntaxNode *TSyntaxNode::FindNode(TSyntaxNodeType typ) const
{
    // Returns the first direct child of the type, or nullptr if there is none.
    for (const auto &child : ChildNodes())
        if (child->FTyp == typ)
            return child.get();
    return nullptr;
}

// --- Exceptions --------------------------------------------------------------------------

EParserException::EParserException(int line, int col, std::u16string_view msg)
    : std::runtime_error(Utf16ToUtf8(msg)), FLine(line), FCol(col),
      FMessage(std::make_shared<const std::u16string>(msg))
{
}

// Takes ownership of the given tree so the catcher can inspect it. The base keeps the message as
// UTF-8 for what() and as a shared UTF-16 string, so copying the exception does not copy the text.
ESyntaxTreeException::ESyntaxTreeException(int line, int col, std::u16string_view msg,
                                           std::unique_ptr<TSyntaxNode> syntaxTree)
    : EParserException(line, col, msg), FSyntaxTree(std::move(syntaxTree))
{
}

} // namespace pas
