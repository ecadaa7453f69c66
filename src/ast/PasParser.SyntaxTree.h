#pragma once
// The syntax tree: nodes with a type, a position, named string attributes and owned children,
// and the exceptions that carry a syntax error's position.

#include "PasParser.Consts.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pas {

// The text of a value or an attribute: a node's texts are mostly short, and a tree holds one
// per node at least. Up to seven units stand in place; a longer text has a heap block of
// exactly its length. Half the size of a std::u16string, and nothing is reserved in advance.
class TNodeText {
public:
    TNodeText() noexcept = default;
    explicit TNodeText(std::u16string_view text) { Assign(text); }
    TNodeText(TNodeText &&other) noexcept;
    TNodeText &operator=(TNodeText &&other) noexcept;
    TNodeText(const TNodeText &) = delete;
    TNodeText &operator=(const TNodeText &) = delete;
    ~TNodeText() { Release(); }

    void Assign(std::u16string_view text);
    std::u16string_view View() const noexcept;
    operator std::u16string_view() const noexcept { return View(); }
    bool Empty() const noexcept { return FTag == 0; }

private:
    static constexpr std::size_t InlineUnits = 7;
    static constexpr std::uint8_t HeapTag = 0xFF;

    bool OnHeap() const noexcept { return FTag == HeapTag; }
    char16_t *HeapData() const noexcept;
    std::uint32_t HeapSize() const noexcept;
    void Release() noexcept;

    // In place: the units. On the heap: the block's address, then its length.
    alignas(char16_t *) std::byte FBytes[15]{};
    // The length of a text in place, or HeapTag.
    std::uint8_t FTag = 0;
};

// The key after the value, so that a map can put its small fields into the entry's padding.
struct TAttributeEntry {
    TNodeText Value;
    TAttributeName Key{};
};

// The attributes of one node. It is an open-addressing hash table whose slot order is the order
// in which the XML writer emits attributes, so its hashing, probing and growth are part of the
// output format and must not be "improved".
//
// The table itself holds only which entry sits in each slot, four bits a slot, so that it fits
// in the node. The entries stay where they were added: the first in the map, as most nodes have
// one attribute at most, the others in an array that is replaced when the table grows.
class TAttributeMap {
public:
    using Entry = TAttributeEntry;

    // Visits the occupied slots in ascending order.
    class Iterator {
    public:
        using value_type = Entry;
        using reference = const Entry &;
        using pointer = const Entry *;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;

        Iterator() = default;
        reference operator*() const { return FMap->EntryInSlot(FSlot); }
        pointer operator->() const { return &FMap->EntryInSlot(FSlot); }
        Iterator &operator++()
        {
            ++FSlot;
            SkipFree();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator &other) const { return FSlot == other.FSlot; }

    private:
        friend class TAttributeMap;
        Iterator(const TAttributeMap *map, unsigned slot) : FMap(map), FSlot(slot) { SkipFree(); }
        void SkipFree()
        {
            while (FSlot < FMap->FCapacity && !FMap->Used(FSlot))
                ++FSlot;
        }
        const TAttributeMap *FMap = nullptr;
        unsigned FSlot = 0;
    };

    TAttributeMap() = default;
    TAttributeMap(const TAttributeMap &) = delete;
    TAttributeMap &operator=(const TAttributeMap &) = delete;

    std::size_t Count() const { return FCount; }
    std::size_t Capacity() const { return FCapacity; }
    bool Empty() const { return FCount == 0; }

    // nullptr when the key is absent.
    const TNodeText *Find(TAttributeName key) const;
    bool Contains(TAttributeName key) const { return Find(key) != nullptr; }
    // A present key keeps its slot and gets the new value.
    void Set(TAttributeName key, std::u16string_view value);

    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, FCapacity}; }

    // Inserts the entries again, in slot order, into a table of the same capacity: what a copy
    // of the map does. Colliding keys may change places.
    void Reinsert();

    // The key's hash; H mod capacity is its home slot.
    static std::uint32_t Hash(TAttributeName key);

private:
    // Every key fits, as the table grows at three quarters and there are 12 keys.
    static constexpr unsigned MaxCapacity = 16;
    static constexpr unsigned FreeSlot = 0xF;
    static constexpr std::uint64_t AllFree = ~std::uint64_t{0};

    unsigned EntryIndex(unsigned slot) const { return (FSlots >> (4 * slot)) & 0xFu; }
    bool Used(unsigned slot) const { return EntryIndex(slot) != FreeSlot; }
    void Place(unsigned slot, unsigned entry)
    {
        FSlots = (FSlots & ~(std::uint64_t{0xF} << (4 * slot))) |
                 (std::uint64_t{entry} << (4 * slot));
    }
    const Entry &EntryAt(unsigned entry) const { return entry == 0 ? FFirst : FMore[entry - 1]; }
    Entry &EntryAt(unsigned entry) { return entry == 0 ? FFirst : FMore[entry - 1]; }
    const Entry &EntryInSlot(unsigned slot) const { return EntryAt(EntryIndex(slot)); }

    int Locate(TAttributeName key) const;
    void Grow();
    // Makes room in the array for the entries after the first.
    void GrowMore();
    // Puts the entry into the first free slot from its key's home slot on.
    void Link(unsigned entry);
    // Lays the entries out again in a table of the capacity, in the current slot order.
    void Relink(unsigned capacity);

    std::uint64_t FSlots = AllFree;
    std::unique_ptr<Entry[]> FMore;
    // Every node holds a map, so the small fields share the first entry's padding.
    [[no_unique_address]] Entry FFirst;
    std::uint8_t FCapacity = 0;
    std::uint8_t FCount = 0;
    std::uint8_t FMoreSize = 0;
};

enum class TSyntaxNodeClass : std::uint8_t { Plain, Compound, Valued };

class TCompoundSyntaxNode;
class TValuedSyntaxNode;
class TNodeArena;

namespace detail {
class NodeStore;
}

class TSyntaxNode {
public:
    // Children taken out of a node, or gathered to be added to one.
    using ChildList = std::vector<std::unique_ptr<TSyntaxNode>>;
    // The children of a node, in order.
    using ChildSpan = std::span<const std::unique_ptr<TSyntaxNode>>;

    explicit TSyntaxNode(TSyntaxNodeType typ) : TSyntaxNode(typ, TSyntaxNodeClass::Plain) {}
    // Not virtual: the node class says which destructor runs (operator delete), so that a
    // node carries no table pointer.
    ~TSyntaxNode();
    TSyntaxNode(const TSyntaxNode &) = delete;
    TSyntaxNode &operator=(const TSyntaxNode &) = delete;

    // Destroys the node as what its class says it is and frees its memory: to the heap, or
    // to the arena it was made in.
    void operator delete(TSyntaxNode *node, std::destroying_delete_t);
    // The heap's memory, paired with the delete above; arena nodes are placed by the arena.
    static void *operator new(std::size_t size);

    // Deep copy of the node's own class. The copy's attributes are inserted afresh in the
    // order the original yields them, so colliding keys may come out in another slot order.
    // The copy has no parent.
    std::unique_ptr<TSyntaxNode> Clone() const;

    const TAttributeMap &Attributes() const { return FAttributes; }
    ChildSpan ChildNodes() const { return {FChildren, FChildCount}; }
    bool HasAttributes() const { return !FAttributes.Empty(); }
    bool HasChildren() const { return FChildCount != 0; }
    TSyntaxNodeType Typ() const { return FTyp; }
    TSyntaxNodeClass NodeClass() const { return FClass; }
    TSyntaxNode *ParentNode() const { return FParentNode; }
    int Col() const { return FCol; }
    void SetCol(int value) { FCol = value; }
    int Line() const { return FLine; }
    void SetLine(int value) { FLine = value; }

    // nullptr unless the node is of that class.
    const TCompoundSyntaxNode *AsCompound() const;
    TCompoundSyntaxNode *AsCompound();
    const TValuedSyntaxNode *AsValued() const;
    TValuedSyntaxNode *AsValued();

    // The empty string when the key is absent; HasAttribute tells the two apart.
    std::u16string_view GetAttribute(TAttributeName key) const;
    void SetAttribute(TAttributeName key, std::u16string_view value);
    bool HasAttribute(TAttributeName key) const { return FAttributes.Contains(key); }

    // Appends the node and makes this node its parent. A null node raises EAssertionFailed.
    template <typename T> T *AddChild(std::unique_ptr<T> node)
    {
        T *added = node.get();
        AdoptChild(std::unique_ptr<TSyntaxNode>(std::move(node)));
        return added;
    }
    // Appends a new plain node of the type.
    TSyntaxNode *AddChild(TSyntaxNodeType typ);
    // Removes and frees the first occurrence; a node that is not a child is ignored.
    void DeleteChild(const TSyntaxNode *node);
    // Removes the first occurrence without freeing it and hands it over without a parent;
    // nullptr when the node is not a child.
    std::unique_ptr<TSyntaxNode> ExtractChild(const TSyntaxNode *node);
    // Removes every child and hands them over without a parent.
    ChildList ExtractChildren();
    // Gives the node and every descendant the attribute order that many successive Clones
    // would give them, so that a node moved instead of copied writes the same XML.
    void ReorderAttributesAsCopy(int copies = 1);
    // The first direct child of the type, or nullptr.
    TSyntaxNode *FindNode(TSyntaxNodeType typ) const;

protected:
    TSyntaxNode(TSyntaxNodeType typ, TSyntaxNodeClass cls) : FTyp(typ), FClass(cls) {}

private:
    // A copy of this node, of its class, without its children.
    std::unique_ptr<TSyntaxNode> CloneNode() const;

    friend class TNodeArena;

    void AdoptChild(std::unique_ptr<TSyntaxNode> node);
    std::uint32_t ChildCapacity() const { return FChildCapacity & ~HeapChildren; }
    // Moves the children into an array for the capacity.
    void GrowChildren(std::uint32_t capacity);
    // Destroys the children (left empty by moves, as a rule) and frees their array.
    void ClearChildren() noexcept;
    // Hands the children over in a list of their own and frees their array.
    ChildList TakeChildren();

    // Marks a child array taken from the heap; one from the arena is freed with the arena.
    static constexpr std::uint32_t HeapChildren = 0x80000000u;

    int FCol = 0;
    int FLine = 0;
    // The children's array: from the node's arena while the arena makes nodes, as nearly
    // every node gets its children then, else from the heap. Half the size of a vector, and
    // without the heap's overhead per array.
    std::unique_ptr<TSyntaxNode> *FChildren = nullptr;
    std::uint32_t FChildCount = 0;
    std::uint32_t FChildCapacity = 0;
    TSyntaxNode *FParentNode = nullptr;
    // The arena blocks the node lives in; nullptr for a node of its own on the heap.
    detail::NodeStore *FStore = nullptr;
    // The type and class take the padding at the end of the map.
    [[no_unique_address]] TAttributeMap FAttributes;
    TSyntaxNodeType FTyp;
    TSyntaxNodeClass FClass;
};

// A node that spans a range of source: the end is the position of the first token after it.
class TCompoundSyntaxNode : public TSyntaxNode {
public:
    explicit TCompoundSyntaxNode(TSyntaxNodeType typ)
        : TSyntaxNode(typ, TSyntaxNodeClass::Compound)
    {
    }

    int EndCol() const { return FEndCol; }
    void SetEndCol(int value) { FEndCol = value; }
    int EndLine() const { return FEndLine; }
    void SetEndLine(int value) { FEndLine = value; }

private:
    int FEndCol = 0;
    int FEndLine = 0;
};

// A node that carries a text, such as a name or a literal as written.
class TValuedSyntaxNode : public TSyntaxNode {
public:
    explicit TValuedSyntaxNode(TSyntaxNodeType typ) : TSyntaxNode(typ, TSyntaxNodeClass::Valued) {}

    std::u16string_view Value() const { return FValue; }
    void SetValue(std::u16string_view value) { FValue.Assign(value); }

private:
    TNodeText FValue;
};

inline const TCompoundSyntaxNode *TSyntaxNode::AsCompound() const
{
    return FClass == TSyntaxNodeClass::Compound ? static_cast<const TCompoundSyntaxNode *>(this)
                                                : nullptr;
}

inline TCompoundSyntaxNode *TSyntaxNode::AsCompound()
{
    return FClass == TSyntaxNodeClass::Compound ? static_cast<TCompoundSyntaxNode *>(this)
                                                : nullptr;
}

inline const TValuedSyntaxNode *TSyntaxNode::AsValued() const
{
    return FClass == TSyntaxNodeClass::Valued ? static_cast<const TValuedSyntaxNode *>(this)
                                              : nullptr;
}

inline TValuedSyntaxNode *TSyntaxNode::AsValued()
{
    return FClass == TSyntaxNodeClass::Valued ? static_cast<TValuedSyntaxNode *>(this) : nullptr;
}

// A syntax error at a 1-based line and column. Copies share the message, so copying never
// throws.
class EParserException : public std::runtime_error {
public:
    EParserException(int line, int col, std::u16string_view msg);

    int Line() const noexcept { return FLine; }
    int Col() const noexcept { return FCol; }
    const std::u16string &Message() const noexcept { return *FMessage; }

private:
    int FLine;
    int FCol;
    std::shared_ptr<const std::u16string> FMessage;
};

// A syntax error together with the tree built up to it. The tree is shared between copies of
// the exception and freed with the last of them.
class ESyntaxTreeException : public EParserException {
public:
    ESyntaxTreeException(int line, int col, std::u16string_view msg,
                         std::unique_ptr<TSyntaxNode> syntaxTree);

    const std::shared_ptr<TSyntaxNode> &SyntaxTree() const noexcept { return FSyntaxTree; }

private:
    std::shared_ptr<TSyntaxNode> FSyntaxTree;
};

} // namespace pas
