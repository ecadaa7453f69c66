#pragma once
// Turns the flat, source-ordered node list of an expression into an operator tree.

#include "PasParser.SyntaxTree.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace pas {

enum class TOperatorKind : std::uint8_t { okUnary, okBinary };
enum class TOperatorAssocType : std::uint8_t { atLeft, atRight };

struct TOperatorInfo {
    TSyntaxNodeType Typ;
    std::uint8_t Priority; // 1 binds tightest, 9 loosest
    TOperatorKind Kind;
    TOperatorAssocType AssocType;
};
static_assert(sizeof(TOperatorInfo) == 4);

namespace detail {
using enum TOperatorKind;
using enum TOperatorAssocType;

// Binary operators are left-associative so that a - b - c means (a - b) - c and a.b.c reads
// from left to right. The address operator binds looser than the designator operators (dot,
// call, index, dereference, generic) and tighter than unary minus, so @a.b is the address of
// a.b and @p^ the address of p^.
inline constexpr std::array<TOperatorInfo, 28> OperatorTable = {{
    {ntAddr, 4, okUnary, atRight},
    {ntDeref, 1, okUnary, atLeft},
    {ntGeneric, 1, okBinary, atLeft},
    {ntIndexed, 1, okUnary, atLeft},
    {ntDot, 2, okBinary, atLeft},
    {ntCall, 3, okBinary, atLeft},
    {ntUnaryMinus, 5, okUnary, atRight},
    {ntNot, 6, okUnary, atRight},
    {ntMul, 7, okBinary, atLeft},
    {ntFDiv, 7, okBinary, atLeft},
    {ntDiv, 7, okBinary, atLeft},
    {ntMod, 7, okBinary, atLeft},
    {ntAnd, 7, okBinary, atLeft},
    {ntShl, 7, okBinary, atLeft},
    {ntShr, 7, okBinary, atLeft},
    {ntAs, 7, okBinary, atLeft},
    {ntAdd, 8, okBinary, atLeft},
    {ntSub, 8, okBinary, atLeft},
    {ntOr, 8, okBinary, atLeft},
    {ntXor, 8, okBinary, atLeft},
    {ntEqual, 9, okBinary, atLeft},
    {ntNotEqual, 9, okBinary, atLeft},
    {ntLower, 9, okBinary, atLeft},
    {ntGreater, 9, okBinary, atLeft},
    {ntLowerEqual, 9, okBinary, atLeft},
    {ntGreaterEqual, 9, okBinary, atLeft},
    {ntIn, 9, okBinary, atLeft},
    {ntIs, 9, okBinary, atLeft},
}};

// Position of each node type in the operator table, -1 for a node type that is no operator.
constexpr std::array<std::int8_t, SyntaxNodeTypeCount> MakeOperatorIndex()
{
    std::array<std::int8_t, SyntaxNodeTypeCount> index{};
    index.fill(-1);
    for (std::size_t i = 0; i < OperatorTable.size(); ++i)
        index[static_cast<std::size_t>(OperatorTable[i].Typ)] = static_cast<std::int8_t>(i);
    return index;
}

inline constexpr auto OperatorIndex = MakeOperatorIndex();
} // namespace detail

// The operator table, keyed by node type. Constant data, so every thread may read it.
class TOperators {
public:
    static constexpr bool IsOpName(TSyntaxNodeType typ)
    {
        return detail::OperatorIndex[static_cast<std::size_t>(typ)] >= 0;
    }
    // A node type that is no operator raises EListError ("Item not found").
    static const TOperatorInfo &Items(TSyntaxNodeType typ);
    static constexpr const auto &Table() { return detail::OperatorTable; }
};

constexpr bool IsRoundOpen(TSyntaxNodeType typ)
{
    return typ == ntRoundOpen;
}

class TExpressionTools {
public:
    using NodeList = std::span<const TSyntaxNode *const>;
    using OwnedNodeList = std::vector<std::unique_ptr<TSyntaxNode>>;

    // Builds the operator tree of the raw list under newRoot. The raw nodes are only read;
    // the tree consists of copies. Every failure raises EParserException at newRoot's position
    // with the underlying message, and then newRoot is left as it was.
    static void RawNodeListToTree(const TSyntaxNode *rawParentNode, NodeList rawNodeList,
                                  TSyntaxNode &newRoot);

    // The same for raw nodes the caller hands over: they are moved into the tree instead of
    // copied, with the attribute order copies would have, so the result is the same. On a
    // failure the nodes are freed and newRoot is left as it was.
    static void RawNodeListToTree(const TSyntaxNode *rawParentNode, OwnedNodeList rawNodes,
                                  TSyntaxNode &newRoot);

    // Copies of the input with CALL and GENERIC operators inserted before argument brackets
    // and type arguments, without raw CALL and ALIGNMENTPARAM nodes. An inserted operator
    // takes the position of the parent of the node it precedes, or of rawParentNode when that
    // node has none.
    static OwnedNodeList PrepareExpr(NodeList exprNodes,
                                     const TSyntaxNode *rawParentNode = nullptr);

    // Postfix order of the prepared list (not owning; the nodes stay in expr).
    static std::vector<const TSyntaxNode *> ExprToReverseNotation(NodeList expr);

    // Adds the tree of the postfix list as a child of root.
    static void NodeListToTree(NodeList expr, TSyntaxNode &root);

    static std::unique_ptr<TSyntaxNode> CreateNodeWithParentsPosition(
        TSyntaxNodeType nodeType, const TSyntaxNode *parentNode);
};

} // namespace pas
