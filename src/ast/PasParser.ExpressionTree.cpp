#include "PasParser.ExpressionTree.h"

#include "PasParser.PlatformErrors.h"
#include "PasParser.Stack.h"
#include "PasParser.Text.h"

#include <new>
#include <string>
#include <utility>

namespace pas {
namespace {

using enum TOperatorKind;
using enum TOperatorAssocType;

const TSyntaxNode &Deref(const TSyntaxNode *node)
{
    if (!node)
        throw EAssertionFailed();
    return *node;
}

// Whether the bracket group or type-argument list that follows prev belongs to it as an
// argument list: after an operand (other than another group of the same kind) or after a
// postfix operator, as in f(x), f(x)(y) and p^(x).
bool TakesArguments(const TSyntaxNode &prev, TSyntaxNodeType opener)
{
    if (!TOperators::IsOpName(prev.Typ()))
        return prev.Typ() != opener;
    const TOperatorInfo &info = TOperators::Items(prev.Typ());
    return info.Kind == okUnary && info.AssocType == atLeft;
}

// A node of the intermediate operator tree; children are indexes into the item list, -1 for
// none.
struct TTreeData {
    const TSyntaxNode *Node;
    int Child1 = -1;
    int Child2 = -1;
};

} // namespace

const TOperatorInfo &TOperators::Items(TSyntaxNodeType typ)
{
    const int index = detail::OperatorIndex[static_cast<std::size_t>(typ)];
    if (index < 0)
        throw EListError(std::string(SGenericItemNotFound));
    return detail::OperatorTable[static_cast<std::size_t>(index)];
}

std::unique_ptr<TSyntaxNode> TExpressionTools::CreateNodeWithParentsPosition(
    TSyntaxNodeType nodeType, const TSyntaxNode *parentNode)
{
    auto node = std::make_unique<TSyntaxNode>(nodeType);
    if (parentNode) {
        node->SetLine(parentNode->Line());
        node->SetCol(parentNode->Col());
    }
    return node;
}

TExpressionTools::OwnedNodeList TExpressionTools::PrepareExpr(NodeList exprNodes,
                                                              const TSyntaxNode *rawParentNode)
{
    OwnedNodeList result;
    result.reserve(exprNodes.size() + exprNodes.size() / 2);
    const TSyntaxNode *prev = nullptr;
    for (const TSyntaxNode *item : exprNodes) {
        const TSyntaxNode &node = Deref(item);
        const TSyntaxNodeType typ = node.Typ();
        if (typ == ntCall)
            continue;
        if (prev) {
            const TSyntaxNode *positionSource = node.ParentNode() ? node.ParentNode() : rawParentNode;
            if (typ == ntRoundOpen && TakesArguments(*prev, ntRoundOpen))
                result.push_back(CreateNodeWithParentsPosition(ntCall, positionSource));
            else if (typ == ntTypeArgs && TakesArguments(*prev, ntTypeArgs))
                result.push_back(CreateNodeWithParentsPosition(ntGeneric, positionSource));
        }
        // The width and decimals of a write argument (x:10:2) have no place in the tree.
        if (typ != ntAlignmentParam)
            result.push_back(node.Clone());
        prev = &node;
    }
    return result;
}

namespace {

// The shunting-yard conversion over positions in the list, so that callers holding the
// nodes can follow the result either by pointer or by ownership.
std::vector<std::size_t> ReverseNotation(std::span<const TSyntaxNode *const> expr)
{
    std::vector<std::size_t> output;
    output.reserve(expr.size());
    TStack<std::size_t> stack;
    auto typeAt = [&](std::size_t i) { return expr[i]->Typ(); };
    for (std::size_t i = 0; i < expr.size(); ++i) {
        const TSyntaxNodeType typ = Deref(expr[i]).Typ();
        if (TOperators::IsOpName(typ)) {
            const TOperatorInfo &incoming = TOperators::Items(typ);
            // A prefix operator starts an operand that the operators on the stack still wait
            // for, so it completes none of them: in - not a and x.@y nothing is moved out.
            const bool prefix = incoming.Kind == okUnary && incoming.AssocType == atRight;
            while (!prefix && !stack.Empty() && TOperators::IsOpName(typeAt(stack.Peek()))) {
                const TOperatorInfo &top = TOperators::Items(typeAt(stack.Peek()));
                const bool topFirst = incoming.AssocType == atLeft
                                          ? incoming.Priority >= top.Priority
                                          : incoming.Priority > top.Priority;
                if (!topFirst)
                    break;
                output.push_back(stack.Pop());
            }
            stack.Push(i);
        } else if (IsRoundOpen(typ)) {
            stack.Push(i);
        } else if (typ == ntRoundClose) {
            // An empty stack here means a closing bracket without an opening one; Peek raises.
            while (!IsRoundOpen(typeAt(stack.Peek())))
                output.push_back(stack.Pop());
            stack.Pop();
            // The call inserted before this bracket group now has both operands. Only a call
            // waits for its group: any other operator stays and competes by priority, so that
            // x + (y) * z still multiplies first.
            if (!stack.Empty() && typeAt(stack.Peek()) == ntCall)
                output.push_back(stack.Pop());
        } else {
            output.push_back(i);
        }
    }
    // An unmatched opening bracket goes to the output like an operand.
    while (!stack.Empty())
        output.push_back(stack.Pop());
    return output;
}

// The operator tree over postfix positions: each entry's operands, -1 for none, and the
// position of the root entry.
struct PostfixTree {
    std::vector<TTreeData> items;
    std::size_t top = 0;
};

PostfixTree BuildPostfixTree(std::span<const TSyntaxNode *const> expr)
{
    PostfixTree tree;
    tree.items.reserve(expr.size());
    TStack<int> stack;
    for (const TSyntaxNode *item : expr) {
        TTreeData data{&Deref(item)};
        const TSyntaxNodeType typ = data.Node->Typ();
        if (TOperators::IsOpName(typ)) {
            if (TOperators::Items(typ).Kind == okUnary) {
                data.Child1 = stack.Pop();
            } else {
                data.Child2 = stack.Pop();
                data.Child1 = stack.Pop();
            }
        }
        tree.items.push_back(data);
        stack.Push(static_cast<int>(tree.items.size() - 1));
    }
    // Operands left below the top (a list without enough operators) are dropped.
    tree.top = static_cast<std::size_t>(stack.Pop());
    return tree;
}

// Assembles the tree from the postfix entries; make(i) yields the node of entry i, with the
// children it already had. Iterative, as a chain of operators may be very deep.
template <typename Make>
std::unique_ptr<TSyntaxNode> AssembleTree(const PostfixTree &tree, Make &&make)
{
    std::unique_ptr<TSyntaxNode> root = make(tree.top);
    std::vector<std::pair<int, TSyntaxNode *>> pending;
    auto schedule = [&](std::size_t index, TSyntaxNode *node) {
        const TTreeData &data = tree.items[index];
        if (data.Child2 >= 0)
            pending.emplace_back(data.Child2, node);
        if (data.Child1 >= 0)
            pending.emplace_back(data.Child1, node);
    };
    schedule(tree.top, root.get());
    while (!pending.empty()) {
        const auto [index, parent] = pending.back();
        pending.pop_back();
        schedule(static_cast<std::size_t>(index),
                 parent->AddChild(make(static_cast<std::size_t>(index))));
    }
    return root;
}

} // namespace

std::vector<const TSyntaxNode *> TExpressionTools::ExprToReverseNotation(NodeList expr)
{
    std::vector<const TSyntaxNode *> output;
    for (std::size_t i : ReverseNotation(expr))
        output.push_back(expr[i]);
    return output;
}

void TExpressionTools::NodeListToTree(NodeList expr, TSyntaxNode &root)
{
    const PostfixTree tree = BuildPostfixTree(expr);
    // Built detached, so that root gains the whole tree or nothing.
    root.AddChild(AssembleTree(tree, [&](std::size_t i) { return tree.items[i].Node->Clone(); }));
}

void TExpressionTools::RawNodeListToTree(const TSyntaxNode *rawParentNode, NodeList rawNodeList,
                                         TSyntaxNode &newRoot)
{
    try {
        const OwnedNodeList prepared = PrepareExpr(rawNodeList, rawParentNode);
        std::vector<const TSyntaxNode *> preparedView;
        preparedView.reserve(prepared.size());
        for (const auto &node : prepared)
            preparedView.push_back(node.get());
        NodeListToTree(ExprToReverseNotation(preparedView), newRoot);
    } catch (const EParserException &e) {
        throw EParserException(newRoot.Line(), newRoot.Col(), e.Message());
    } catch (const std::bad_alloc &) {
        // Running out of memory is no fault of the text.
        throw;
    } catch (const std::exception &e) {
        throw EParserException(newRoot.Line(), newRoot.Col(), Utf8ToUtf16(e.what()));
    }
}

} // namespace pas

namespace pas {

namespace {

// An operand standing alone is its own tree, whatever the conversion would make of a list.
bool IsLoneOperand(const TExpressionTools::OwnedNodeList &nodes)
{
    if (nodes.size() != 1)
        return false;
    const TSyntaxNodeType typ = nodes.front()->Typ();
    return !TOperators::IsOpName(typ) && !IsRoundOpen(typ) && typ != ntRoundClose &&
           typ != ntCall && typ != ntAlignmentParam;
}

} // namespace

void TExpressionTools::RawNodeListToTree(const TSyntaxNode *rawParentNode, OwnedNodeList rawNodes,
                                         TSyntaxNode &newRoot)
{
    // Most expressions are a single operand. It goes into the tree directly, with the
    // attribute order of the two copies the conversion stands for.
    if (IsLoneOperand(rawNodes)) {
        rawNodes.front()->ReorderAttributesAsCopy(2);
        newRoot.AddChild(std::move(rawNodes.front()));
        return;
    }
    try {
        // As PrepareExpr, but moving the nodes.
        OwnedNodeList prepared;
        prepared.reserve(rawNodes.size() + rawNodes.size() / 2);
        const TSyntaxNode *prev = nullptr;
        for (auto &owned : rawNodes) {
            TSyntaxNode &node = *owned;
            const TSyntaxNodeType typ = node.Typ();
            if (typ == ntCall)
                continue;
            if (prev) {
                if (typ == ntRoundOpen && TakesArguments(*prev, ntRoundOpen))
                    prepared.push_back(CreateNodeWithParentsPosition(ntCall, rawParentNode));
                else if (typ == ntTypeArgs && TakesArguments(*prev, ntTypeArgs))
                    prepared.push_back(CreateNodeWithParentsPosition(ntGeneric, rawParentNode));
            }
            prev = &node;
            if (typ != ntAlignmentParam)
                prepared.push_back(std::move(owned));
        }

        std::vector<const TSyntaxNode *> view;
        view.reserve(prepared.size());
        for (const auto &node : prepared)
            view.push_back(node.get());
        const std::vector<std::size_t> order = ReverseNotation(view);
        std::vector<const TSyntaxNode *> postfix;
        postfix.reserve(order.size());
        for (std::size_t i : order)
            postfix.push_back(view[i]);
        const PostfixTree tree = BuildPostfixTree(postfix);
        newRoot.AddChild(AssembleTree(tree, [&](std::size_t i) {
            // Two copies: one when the list is prepared, one when the tree is built.
            std::unique_ptr<TSyntaxNode> node = std::move(prepared[order[i]]);
            node->ReorderAttributesAsCopy(2);
            return node;
        }));
    } catch (const EParserException &e) {
        throw EParserException(newRoot.Line(), newRoot.Col(), e.Message());
    } catch (const std::bad_alloc &) {
        // Running out of memory is no fault of the text.
        throw;
    } catch (const std::exception &e) {
        throw EParserException(newRoot.Line(), newRoot.Col(), Utf8ToUtf16(e.what()));
    }
}

} // namespace pas
