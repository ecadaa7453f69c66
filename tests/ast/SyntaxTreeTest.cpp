/*
 * Tests the syntax tree: the node type and attribute name tables, the per-node attribute hash
 * table, the node text type, cloning, child handling, parser exceptions and very deep trees.
 * Attributes sit in a small open-addressing table whose slot order is their iteration order, so
 * the cases trace where each key lands and how growing or cloning reorders them. Values are read
 * as views into the node, so some cases write a node from its own views while its storage may
 * move.
 */
#include "PasParser.PlatformErrors.h"
#include "PasParser.SyntaxTree.h"
#include "TreeTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <type_traits>
#include <vector>

using namespace pas;
using namespace treetest;

namespace {

// Returns the key names in the order the attribute table iterates them.
std::vector<std::string> KeyOrder(const TSyntaxNode &node)
{
    std::vector<std::string> keys;
    for (const auto &entry : node.Attributes())
        keys.emplace_back(AttributeNameText(entry.Key));
    return keys;
}

// Sets each key, in the given order, to its own name followed by "-value".
std::unique_ptr<TSyntaxNode> NodeWithKeys(const std::vector<TAttributeName> &keys)
{
    auto node = std::make_unique<TSyntaxNode>(ntMethod);
    for (TAttributeName key : keys)
        node->SetAttribute(key, U(std::string(AttributeNameText(key)) + "-value"));
    return node;
}

TEST(SyntaxNodeNames, TableFollowsTheDeclaredOrder)
{
    const std::vector<std::pair<TSyntaxNodeType, std::string_view>> cases = {
        {ntUnknown, "unknown"},     {ntAdd, "add"},
        {ntAlignmentParam, "alignmentparam"}, {ntCaseElse, "caseelse"},
        {ntConstructorConstraint, "constructorconstraint"}, {ntFDiv, "fdiv"},
        {ntLHS, "lhs"},             {ntNotEqual, "notequal"},
        {ntNot, "not"},             {ntProtected, "protected"},
        {ntPrivate, "private"},     {ntRHS, "rhs"},
        {ntTypeDecl, "typedecl"},   {ntXor, "xor"},
        {ntUnaryMinus, "unaryminus"}, {ntWrite, "write"},
    };
    for (const auto &[typ, name] : cases)
        EXPECT_EQ(SyntaxNodeName(typ), name);

    // Ordinals that the operator and name tables depend on.
    EXPECT_EQ(static_cast<int>(ntNotEqual) + 1, static_cast<int>(ntNot));
    EXPECT_EQ(static_cast<int>(ntProtected) + 1, static_cast<int>(ntPrivate));
    EXPECT_EQ(static_cast<int>(ntXor), 116);
    EXPECT_EQ(static_cast<int>(ntWrite), 122);
    EXPECT_EQ(sizeof(TSyntaxNodeType), 1u);

    std::set<std::string_view> distinct;
    // Every ordinal up to SyntaxNodeTypeCount has a non-empty, lowercase-only name, and all the
    // names differ.
    for (int i = 0; i < SyntaxNodeTypeCount; ++i) {
        const std::string_view name = SyntaxNodeName(static_cast<TSyntaxNodeType>(i));
        EXPECT_FALSE(name.empty());
        for (char c : name)
            EXPECT_TRUE(c >= 'a' && c <= 'z') << name;
        distinct.insert(name);
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(SyntaxNodeTypeCount));
}

TEST(AttributeNames, Texts)
{
    const char *expected[] = {"type",     "class",         "forwarded",   "kind",
                              "name",     "visibility",    "callingconvention", "path",
                              "methodbinding", "reintroduce", "overload",   "abstract"};
    // Both name functions give the same text for each key, in enum order.
    for (int i = 0; i < AttributeNameCount; ++i) {
        const auto key = static_cast<TAttributeName>(i);
        EXPECT_EQ(AttributeNameText(key), expected[i]);
        EXPECT_EQ(S(AttributeNameToStr(key)), expected[i]);
    }
}

// The attribute order of the XML is the slot order of the attribute table.
struct OrderCase {
    std::vector<TAttributeName> keys;
    std::vector<std::string> order;
    std::size_t capacity;
};

std::ostream &operator<<(std::ostream &os, const OrderCase &c)
{
    os << "set";
    for (TAttributeName key : c.keys)
        os << ' ' << AttributeNameText(key);
    return os;
}

class AttributeOrder : public ::testing::TestWithParam<OrderCase> {};

// Checks that iteration follows slot order and that the table was sized as expected. An empty node
// has capacity 0, so no table exists before the first insert.
TEST_P(AttributeOrder, IsSlotOrder)
{
    const auto node = NodeWithKeys(GetParam().keys);
    EXPECT_EQ(KeyOrder(*node), GetParam().order);
    EXPECT_EQ(node->Attributes().Capacity(), GetParam().capacity);
    EXPECT_EQ(node->Attributes().Count(), GetParam().keys.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttributeOrder,
    ::testing::Values(
        OrderCase{{}, {}, 0},
        OrderCase{{anName}, {"name"}, 4},
        // "name" sits in slot 3, "type" in slot 0.
        OrderCase{{anName, anType}, {"type", "name"}, 4},
        // Both have home slot 3; "name" wraps around to slot 0.
        OrderCase{{anKind, anName}, {"name", "kind"}, 4},
        OrderCase{{anName, anForwarded}, {"forwarded", "name"}, 4},
        // All three hash to slot 0 and take slots 0, 1, 2.
        OrderCase{{anType, anClass, anForwarded}, {"type", "class", "forwarded"}, 4},
        // The fourth key grows the table to 8 after the three are inserted again in order.
        OrderCase{{anType, anClass, anForwarded, anKind},
                  {"type", "class", "forwarded", "kind"}, 8},
        OrderCase{{anKind, anName, anCallingConvention, anMethodBinding},
                  {"methodbinding", "name", "callingconvention", "kind"}, 8},
        OrderCase{{anType, anClass, anForwarded, anKind, anName, anVisibility,
                   anCallingConvention, anPath, anMethodBinding, anReintroduce, anOverload,
                   anAbstract},
                  {"kind", "reintroduce", "methodbinding", "name", "abstract", "overload", "path",
                   "callingconvention", "visibility", "type", "class", "forwarded"},
                  16}));

// A second set for the same key keeps its slot, so the order and the count stay as they were.
TEST(AttributeMap, SettingAgainReplacesInPlace)
{
    auto node = NodeWithKeys({anKind, anName});
    node->SetAttribute(anKind, U("function"));
    EXPECT_EQ(KeyOrder(*node), (std::vector<std::string>{"name", "kind"}));
    EXPECT_EQ(node->Attributes().Count(), 2u);
    EXPECT_EQ(S(node->GetAttribute(anKind)), "function");
}

// A missing key reads as an empty view, while an empty value set on purpose counts as present.
// Only HasAttribute tells the two apart.
TEST(AttributeMap, MissingAndEmptyValues)
{
    TSyntaxNode node(ntType);
    EXPECT_FALSE(node.HasAttributes());
    EXPECT_EQ(node.GetAttribute(anName), u"");
    EXPECT_FALSE(node.HasAttribute(anName));
    node.SetAttribute(anName, u"");
    EXPECT_TRUE(node.HasAttribute(anName));
    EXPECT_TRUE(node.HasAttributes());
    EXPECT_EQ(node.GetAttribute(anName), u"");
    EXPECT_FALSE(node.HasAttribute(anType));
}

// A value is read as a view, and the natural way to copy one is to hand that view to
// SetAttribute, on the same node too: adding the key may move the node's entries, so the
// view must be read before they move.
TEST(AttributeMap, ValueSetFromAnotherAttributeOfTheSameNode)
{
    const std::vector<TAttributeName> keys = {anType, anClass, anForwarded, anKind, anName, anVisibility,
                                              anCallingConvention, anPath, anMethodBinding, anReintroduce,
                                              anOverload, anAbstract};
    // The short value is stored in place and the long one on the heap. Adding keys[present] can
    // grow the table, so both kinds of value are read while their entries move.
    for (const std::u16string value : {u"short", u"a value longer than seven units"}) {
        // Each count from 1 to 11 keys, with the value copied from each of them in turn.
        for (std::size_t present = 1; present < keys.size(); ++present) {
            for (std::size_t source = 0; source < present; ++source) {
                TSyntaxNode node(ntMethod);
                for (std::size_t i = 0; i < present; ++i)
                    node.SetAttribute(keys[i], i == source ? value : u"other");
                node.SetAttribute(keys[present], node.GetAttribute(keys[source]));
                EXPECT_EQ(node.GetAttribute(keys[present]), value) << present << " " << source;
                EXPECT_EQ(node.GetAttribute(keys[source]), value);
            }
        }
    }
}

// The absent value is a view without data; it copies as an empty text.
TEST(AttributeMap, AbsentValueCopiesAsEmpty)
{
    TSyntaxNode node(ntType);
    // Copying the absent value still creates the key, with an empty value.
    node.SetAttribute(anName, node.GetAttribute(anKind));
    EXPECT_TRUE(node.HasAttribute(anName));
    EXPECT_EQ(node.GetAttribute(anName), u"");
    TValuedSyntaxNode valued(ntLiteral);
    valued.SetValue(valued.GetAttribute(anType));
    EXPECT_EQ(valued.Value(), u"");
}

// Texts stand in place up to seven units and on the heap beyond; a text may be set from a
// part of itself, and a moved-from text is empty.
TEST(NodeText, KeepsEveryLengthAndSurvivesItsOwnParts)
{
    // Lengths 0, 1, 7, 8 and long cover both sides of the seven-unit in-place limit.
    for (const std::u16string text : {u"", u"x", u"seven77", u"eight888", u"a name much longer than the rest"}) {
        TNodeText value(text);
        EXPECT_EQ(value.View(), text);
        EXPECT_EQ(value.Empty(), text.empty());

        TNodeText moved(std::move(value));
        EXPECT_EQ(moved.View(), text);
        EXPECT_TRUE(value.Empty());
        value = std::move(moved);
        EXPECT_EQ(value.View(), text);

        for (const std::size_t length : {std::size_t{0}, std::size_t{3}, text.size()}) {
            TNodeText part(text);
            // Assigns a suffix of the text's own view; std::min keeps substr in range for short
            // texts, so "eight888" with length 3 becomes "888".
            part.Assign(part.View().substr(text.size() - std::min(length, text.size())));
            EXPECT_EQ(part.View(), text.substr(text.size() - std::min(length, text.size())));
        }
    }
}

TEST(Clone, ReinsertsAttributesInIterationOrder)
{
    // Colliding keys come out in another order in the copy, and back again in its copy.
    const auto method = NodeWithKeys({anKind, anName});
    // The clone inserts in the source's iteration order: name then kind. Kind collides at slot 3
    // and wraps to 0, giving kind, name; cloning again reverses it back.
    const auto copy = method->Clone();
    EXPECT_EQ(KeyOrder(*copy), (std::vector<std::string>{"kind", "name"}));
    EXPECT_EQ(KeyOrder(*copy->Clone()), (std::vector<std::string>{"name", "kind"}));

    const auto heading = NodeWithKeys({anKind, anName, anCallingConvention, anMethodBinding});
    EXPECT_EQ(KeyOrder(*heading->Clone()),
              (std::vector<std::string>{"methodbinding", "callingconvention", "name", "kind"}));
    EXPECT_EQ(S(heading->Clone()->GetAttribute(anCallingConvention)), "callingconvention-value");
}

// A clone keeps each node's class, value, start and end positions, attributes and children, deep.
// The copy has no parent; its children are new objects whose parent is the copy.
TEST(Clone, KeepsClassPositionValueAndChildren)
{
    TSyntaxNode root(ntUnit);
    auto *valued = root.AddChild(std::make_unique<TValuedSyntaxNode>(ntLiteral));
    valued->SetValue(u"it's");
    valued->SetLine(3);
    valued->SetCol(7);
    valued->SetAttribute(anType, u"string");
    auto *compound = valued->AddChild(std::make_unique<TCompoundSyntaxNode>(ntStatements));
    compound->SetLine(4);
    compound->SetCol(2);
    compound->SetEndLine(9);
    compound->SetEndCol(5);
    compound->AddChild(ntIdentifier)->SetAttribute(anName, u"x");
    valued->AddChild(ntEmptyStatement);

    const auto copy = valued->Clone();
    EXPECT_EQ(copy->ParentNode(), nullptr);
    ASSERT_NE(copy->AsValued(), nullptr);
    EXPECT_EQ(copy->Typ(), ntLiteral);
    EXPECT_EQ(copy->AsValued()->Value(), u"it's");
    EXPECT_EQ(copy->Line(), 3);
    EXPECT_EQ(copy->Col(), 7);
    EXPECT_EQ(copy->GetAttribute(anType), u"string");
    ASSERT_EQ(copy->ChildNodes().size(), 2u);

    const TSyntaxNode &block = *copy->ChildNodes()[0];
    ASSERT_NE(block.AsCompound(), nullptr);
    EXPECT_NE(&block, compound);
    EXPECT_EQ(block.ParentNode(), copy.get());
    EXPECT_EQ(block.Line(), 4);
    EXPECT_EQ(block.Col(), 2);
    EXPECT_EQ(block.AsCompound()->EndLine(), 9);
    EXPECT_EQ(block.AsCompound()->EndCol(), 5);
    ASSERT_EQ(block.ChildNodes().size(), 1u);
    EXPECT_EQ(block.ChildNodes()[0]->GetAttribute(anName), u"x");
    EXPECT_EQ(block.ChildNodes()[0]->NodeClass(), TSyntaxNodeClass::Plain);
    EXPECT_EQ(copy->ChildNodes()[1]->Typ(), ntEmptyStatement);

    // The original is untouched.
    EXPECT_EQ(valued->ParentNode(), &root);
    EXPECT_EQ(valued->ChildNodes().size(), 2u);
}

TEST(SyntaxNode, NewNodeIsEmptyAndUnpositioned)
{
    TCompoundSyntaxNode node(ntMethod);
    EXPECT_EQ(node.Line(), 0);
    EXPECT_EQ(node.Col(), 0);
    EXPECT_EQ(node.EndLine(), 0);
    EXPECT_EQ(node.EndCol(), 0);
    EXPECT_EQ(node.ParentNode(), nullptr);
    EXPECT_FALSE(node.HasChildren());
    EXPECT_FALSE(node.HasAttributes());
    EXPECT_EQ(node.AsValued(), nullptr);
    EXPECT_EQ(TValuedSyntaxNode(ntName).Value(), u"");
}

TEST(SyntaxNode, AddChild)
{
    TSyntaxNode root(ntUnit);
    // Built from a type, a child is a plain node. Built from a pointer, the parent takes ownership
    // and returns the raw pointer.
    TSyntaxNode *added = root.AddChild(ntInterface);
    EXPECT_EQ(added->Typ(), ntInterface);
    EXPECT_EQ(added->NodeClass(), TSyntaxNodeClass::Plain);
    EXPECT_EQ(added->ParentNode(), &root);
    auto *name = root.AddChild(std::make_unique<TValuedSyntaxNode>(ntName));
    EXPECT_EQ(name->ParentNode(), &root);
    ASSERT_EQ(root.ChildNodes().size(), 2u);
    EXPECT_EQ(root.ChildNodes()[1].get(), name);

    // A null child raises EAssertionFailed, and the child list stays as it was.
    try {
        root.AddChild(std::unique_ptr<TSyntaxNode>());
        FAIL() << "a null child was accepted";
    } catch (const EAssertionFailed &e) {
        EXPECT_STREQ(e.what(), "Assertion failure");
    }
    EXPECT_EQ(root.ChildNodes().size(), 2u);
}

// FindNode returns the first direct child of the type and ignores grandchildren.
TEST(SyntaxNode, FindNodeSearchesDirectChildrenOnly)
{
    TSyntaxNode root(ntUnit);
    EXPECT_EQ(root.FindNode(ntType), nullptr);
    TSyntaxNode *outer = root.AddChild(ntTypeSection);
    outer->AddChild(ntType);
    EXPECT_EQ(root.FindNode(ntType), nullptr);
    TSyntaxNode *first = root.AddChild(ntType);
    root.AddChild(ntType);
    EXPECT_EQ(root.FindNode(ntType), first);
}

TEST(SyntaxNode, DeleteAndExtractChild)
{
    TSyntaxNode root(ntUnit);
    TSyntaxNode *a = root.AddChild(ntName);
    TSyntaxNode *b = root.AddChild(ntType);
    TSyntaxNode stranger(ntType);

    // A stranger or null pointer leaves the children alone, and ExtractChild then returns null.
    root.DeleteChild(&stranger);
    root.DeleteChild(nullptr);
    EXPECT_EQ(root.ChildNodes().size(), 2u);
    EXPECT_EQ(root.ExtractChild(&stranger), nullptr);

    // Extracting hands ownership back and clears the parent; DeleteChild frees the child.
    std::unique_ptr<TSyntaxNode> taken = root.ExtractChild(a);
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(taken->ParentNode(), nullptr);
    ASSERT_EQ(root.ChildNodes().size(), 1u);

    root.DeleteChild(b);
    EXPECT_FALSE(root.HasChildren());
}

TEST(ParserException, CarriesPositionAndMessage)
{
    // Exceptions must copy without throwing. The copy shares the message object, as the equal
    // addresses show, and what() gives the message as UTF-8.
    static_assert(std::is_nothrow_copy_constructible_v<EParserException>);
    static_assert(std::is_nothrow_copy_constructible_v<ESyntaxTreeException>);
    const EParserException e(5, 3, u"'End' expected found 'Ä'");
    EXPECT_EQ(e.Line(), 5);
    EXPECT_EQ(e.Col(), 3);
    EXPECT_EQ(S(e.Message()), "'End' expected found 'Ä'");
    EXPECT_STREQ(e.what(), "'End' expected found 'Ä'");
    const EParserException copy = e;
    EXPECT_EQ(&copy.Message(), &e.Message());
}

TEST(ParserException, CopiesShareThePartialTree)
{
    std::weak_ptr<TSyntaxNode> watch;
    {
        auto tree = std::make_unique<TSyntaxNode>(ntUnit);
        tree->AddChild(ntInterface);
        std::unique_ptr<ESyntaxTreeException> copy;
        try {
            // The partial tree is held in a shared_ptr, so every copy of the exception shares it.
            throw ESyntaxTreeException(2, 4, u"Illegal expression", std::move(tree));
        } catch (const EParserException &e) {
            const auto &withTree = dynamic_cast<const ESyntaxTreeException &>(e);
            copy = std::make_unique<ESyntaxTreeException>(withTree);
            watch = withTree.SyntaxTree();
        }
        ASSERT_FALSE(watch.expired());
        EXPECT_EQ(copy->Line(), 2);
        EXPECT_EQ(copy->Col(), 4);
        EXPECT_EQ(copy->SyntaxTree()->ChildNodes().size(), 1u);
        // Once the caught exception is gone, only the copy holds the tree; when the copy goes, the
        // tree is freed.
        EXPECT_EQ(watch.use_count(), 1);
    }
    EXPECT_TRUE(watch.expired());
}

// 100,000 nested nodes are cloned and freed on a thread with a small stack.
TEST(DeepTree, CloneAndFreeWithoutRecursion)
{
    // Clone, depth count and freeing all run on a small stack, so none of them can recurse once
    // per level.
    RunOnSmallStack([] {
        auto root = NestedChain(100000);
        root->SetAttribute(anName, u"deep");
        auto copy = root->Clone();
        if (Depth(*copy) != 100000)
            throw std::runtime_error("clone lost nodes");
        TSyntaxNode *middle = copy.get();
        for (int i = 0; i < 50000; ++i)
            middle = middle->ChildNodes()[0].get();
        if (middle->Line() != 50000)
            throw std::runtime_error("clone lost positions");
        middle->ParentNode()->DeleteChild(middle);
        if (Depth(*copy) != 50000)
            throw std::runtime_error("delete freed the wrong part");
        root.reset();
        copy.reset();
    });
}

// A thousand siblings keep their order in the copy, checked through the line set on each.
TEST(DeepTree, WideTreeIsClonedInOrder)
{
    TSyntaxNode root(ntStatements);
    for (int i = 0; i < 1000; ++i)
        root.AddChild(ntIdentifier)->SetLine(i);
    const auto copy = root.Clone();
    ASSERT_EQ(copy->ChildNodes().size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(copy->ChildNodes()[static_cast<std::size_t>(i)]->Line(), i);
}

} // namespace
