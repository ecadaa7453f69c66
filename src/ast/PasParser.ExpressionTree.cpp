#include "PasParser.ExpressionTree.h"

#include "PasParser.PlatformErrors.h"
#include "PasParser.Stack.h"
#include "PasParser.Text.h"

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

std::vector<const TSyntaxNode *> TExpressionTools::ExprToReverseNotation(NodeList expr)
{
    std::vector<const TSyntaxNode *> output;
    output.reserve(expr.size());
    TStack<const TSyntaxNode *> stack;
    for (const TSyntaxNode *item : expr) {
        const TSyntaxNode &node = Deref(item);
        const TSyntaxNodeType typ = node.Typ();
        if (TOperators::IsOpName(typ)) {
            const TOperatorInfo &incoming = TOperators::Items(typ);
            while (!stack.Empty() && TOperators::IsOpName(stack.Peek()->Typ())) {
                const TOperatorInfo &top = TOperators::Items(stack.Peek()->Typ());
                const bool topFirst = incoming.AssocType == atLeft
                                          ? incoming.Priority >= top.Priority
                                          : incoming.Priority > top.Priority;
                if (!topFirst)
                    break;
                output.push_back(stack.Pop());
            }
            stack.Push(&node);
        } else if (IsRoundOpen(typ)) {
            stack.Push(&node);
        } else if (typ == ntRoundClose) {
            // An empty stack here means a closing bracket without an opening one; Peek raises.
            while (!IsRoundOpen(stack.Peek()->Typ()))
                output.push_back(stack.Pop());
            stack.Pop();
            // The call inserted before this bracket group now has both operands. Only a call
            // waits for its group: any other operator stays and competes by priority, so that
            // x + (y) * z still multiplies first.
            if (!stack.Empty() && stack.Peek()->Typ() == ntCall)
                output.push_back(stack.Pop());
        } else {
            output.push_back(&node);
        }
    }
    // An unmatched opening bracket goes to the output like an operand.
    while (!stack.Empty())
        output.push_back(stack.Pop());
    return output;
}

void TExpressionTools::NodeListToTree(NodeList expr, TSyntaxNode &root)
{
    std::vector<TTreeData> items;
    items.reserve(expr.size());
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
        items.push_back(data);
        stack.Push(static_cast<int>(items.size() - 1));
    }
    // Operands left below the top (a list without enough operators) are dropped.
    const TTreeData &top = items[static_cast<std::size_t>(stack.Pop())];

    // Copied with a work list, as a chain of operators may be very deep, and built detached
    // so that root gains the whole tree or nothing.
    std::unique_ptr<TSyntaxNode> tree = top.Node->Clone();
    std::vector<std::pair<int, TSyntaxNode *>> pending;
    auto schedule = [&](const TTreeData &data, TSyntaxNode *copy) {
        if (data.Child2 >= 0)
            pending.emplace_back(data.Child2, copy);
        if (data.Child1 >= 0)
            pending.emplace_back(data.Child1, copy);
    };
    schedule(top, tree.get());
    while (!pending.empty()) {
        const auto [index, parent] = pending.back();
        pending.pop_back();
        const TTreeData &data = items[static_cast<std::size_t>(index)];
        schedule(data, parent->AddChild(data.Node->Clone()));
    }
    root.AddChild(std::move(tree));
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
    } catch (const std::exception &e) {
        throw EParserException(newRoot.Line(), newRoot.Col(), Utf8ToUtf16(e.what()));
    }
}

} // namespace pas
