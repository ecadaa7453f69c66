/*
 * Tests TExpressionTools, which turns a flat list of raw expression nodes into an operator tree.
 * RawList builds that list as children of a holder node from a string of words. Convert runs
 * RawNodeListToTree into a fresh root, and Render prints the single resulting child as nested
 * upper-case element names. The parameterized suites cover priority, left grouping, prefix and
 * postfix operators, calls, bracket groups, indexes, generics and dropped nodes. Separate tests
 * check PrepareExpr and its inserted nodes and positions, reverse notation, copying, errors
 * reported at the root, the operator table, and chains 100,000 deep.
 */
#include "PasParser.ExpressionTree.h"
#include "PasParser.PlatformErrors.h"
#include "TreeTestUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>

using namespace pas;
using namespace treetest;

namespace {

// A raw expression list written as words: identifiers, operators by their Pascal spelling
// ("neg" is unary minus), "(" and ")" bracket markers, "{x}" an EXPRESSIONS group holding x,
// "[i]" an INDEXED node holding i, "<T>" a TYPEARGS list holding T, ":" an ALIGNMENTPARAM,
// "call" a raw CALL node and digits a numeric literal.
class RawList {
public:
    // The holder's position 40:2 is the one PrepareExpr gives to the CALL and GENERIC nodes it
    // inserts.
    explicit RawList(std::string_view words) : FParent(ntExpression)
    {
        FParent.SetLine(40);
        FParent.SetCol(2);
        static const std::map<std::string, TSyntaxNodeType> kOperators = {
            {"+", ntAdd},     {"-", ntSub},         {"*", ntMul},      {"/", ntFDiv},
            {"div", ntDiv},   {"mod", ntMod},       {"and", ntAnd},    {"or", ntOr},
            {"xor", ntXor},   {"shl", ntShl},       {"shr", ntShr},    {"as", ntAs},
            {"=", ntEqual},   {"<>", ntNotEqual},   {"<", ntLower},    {">", ntGreater},
            {"<=", ntLowerEqual}, {">=", ntGreaterEqual}, {"in", ntIn}, {"is", ntIs},
            {"neg", ntUnaryMinus}, {"not", ntNot},  {"@", ntAddr},     {"^", ntDeref},
            {".", ntDot},     {"(", ntRoundOpen},   {")", ntRoundClose}, {":", ntAlignmentParam},
            {"call", ntCall},
        };
        // Words split on whitespace, so every word is non-empty and front() is always valid.
        std::istringstream in{std::string(words)};
        std::string word;
        int col = 1;
        while (in >> word) {
            TSyntaxNode *node;
            // The map is checked first, so "<", "<>" and "<=" are operators. Only other words
            // starting with '<' become TYPEARGS.
            if (auto op = kOperators.find(word); op != kOperators.end()) {
                node = FParent.AddChild(op->second);
            } else if (word.front() == '{' || word.front() == '[' || word.front() == '<') {
                const TSyntaxNodeType typ = word.front() == '{'   ? ntExpressions
                                            : word.front() == '[' ? ntIndexed
                                                                  : ntTypeArgs;
                node = FParent.AddChild(typ);
                // The group's single identifier is named by the word minus its first and last
                // characters, so "[i]" holds i.
                node->AddChild(ntIdentifier)->SetAttribute(anName, U(word.substr(1, word.size() - 2)));
            } else if (std::isdigit(static_cast<unsigned char>(word.front()))) {
                auto *literal = FParent.AddChild(std::make_unique<TValuedSyntaxNode>(ntLiteral));
                literal->SetValue(U(word));
                literal->SetAttribute(anType, u"numeric");
                node = literal;
            } else {
                node = FParent.AddChild(ntIdentifier);
                node->SetAttribute(anName, U(word));
            }
            node->SetLine(1);
            node->SetCol(col++);
        }
        // These are borrowed pointers into FParent's children and stay valid only as long as the
        // RawList does.
        for (const auto &child : FParent.ChildNodes())
            FNodes.push_back(child.get());
    }

    TExpressionTools::NodeList Nodes() const { return FNodes; }
    const TSyntaxNode &Parent() const { return FParent; }

private:
    TSyntaxNode FParent;
    std::vector<const TSyntaxNode *> FNodes;
};

// IDENTIFIER as its name, LITERAL as its value, every other node as its element name with its
// children in brackets.
std::string Render(const TSyntaxNode &node)
{
    // A literal is a valued node, so it prints its value: the word "1" prints as 1.
    if (node.Typ() == ntIdentifier)
        return S(node.GetAttribute(anName));
    if (node.AsValued())
        return S(node.AsValued()->Value());
    std::string text;
    for (char c : SyntaxNodeName(node.Typ()))
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A node with children prints them in order inside brackets, as in ADD(a,MUL(b,c)). A
    // childless node such as ROUNDOPEN prints only its name.
    if (node.HasChildren()) {
        text += '(';
        for (std::size_t i = 0; i < node.ChildNodes().size(); ++i) {
            if (i > 0)
                text += ',';
            text += Render(*node.ChildNodes()[i]);
        }
        text += ')';
    }
    return text;
}

std::string Convert(std::string_view words)
{
    const RawList raw(words);
    TSyntaxNode root(ntExpression);
    TExpressionTools::RawNodeListToTree(&raw.Parent(), raw.Nodes(), root);
    // Anything other than exactly one top-level node is returned as text, so the difference shows
    // up in the normal comparison instead of as an out-of-range access.
    if (root.ChildNodes().size() != 1)
        return "root has " + std::to_string(root.ChildNodes().size()) + " children";
    return Render(*root.ChildNodes()[0]);
}

struct ExprCase {
    const char *words;
    const char *tree;
};

// Lets gtest print a failing parameter as its word list.
std::ostream &operator<<(std::ostream &os, const ExprCase &c)
{
    return os << "«" << c.words << "»";
}

class Expressions : public ::testing::TestWithParam<ExprCase> {};

TEST_P(Expressions, BuildTree)
{
    EXPECT_EQ(Convert(GetParam().words), GetParam().tree);
}

// "a in b or c" gives IN(a,OR(b,c)), so IN binds more loosely than OR. Likewise "a < b + 1"
// compares a with the sum.
INSTANTIATE_TEST_SUITE_P(
    Priorities, Expressions,
    ::testing::Values(
        ExprCase{"a", "a"},
        ExprCase{"a + b * c", "ADD(a,MUL(b,c))"},
        ExprCase{"a * b + c", "ADD(MUL(a,b),c)"},
        ExprCase{"a or b and c", "OR(a,AND(b,c))"},
        ExprCase{"a < b + 1", "LOWER(a,ADD(b,1))"},
        ExprCase{"a in b or c", "IN(a,OR(b,c))"},
        ExprCase{"a as T", "AS(a,T)"},
        // Equal priorities group to the left.
        ExprCase{"a - b - c", "SUB(SUB(a,b),c)"},
        ExprCase{"a - b + c - d", "SUB(ADD(SUB(a,b),c),d)"},
        ExprCase{"a * b div c mod d", "MOD(DIV(MUL(a,b),c),d)"},
        ExprCase{"a = b = c", "EQUAL(EQUAL(a,b),c)"},
        ExprCase{"a . b . c", "DOT(DOT(a,b),c)"}));

INSTANTIATE_TEST_SUITE_P(
    Unary, Expressions,
    ::testing::Values(
        ExprCase{"neg a * b", "MUL(UNARYMINUS(a),b)"},
        ExprCase{"not a = b", "EQUAL(NOT(a),b)"},
        ExprCase{"not not a", "NOT(NOT(a))"},
        ExprCase{"neg a ^", "UNARYMINUS(DEREF(a))"},
        ExprCase{"p ^ ^ . b", "DOT(DEREF(DEREF(p)),b)"},
        // The address operator takes the whole designator.
        ExprCase{"@ a . b", "ADDR(DOT(a,b))"},
        ExprCase{"@ p ^", "ADDR(DEREF(p))"},
        ExprCase{"@ a [i]", "ADDR(INDEXED(i,a))"},
        ExprCase{"@ f = b", "EQUAL(ADDR(f),b)"},
        // A prefix operator after another operator begins that operator's operand.
        ExprCase{"neg not a", "UNARYMINUS(NOT(a))"},
        ExprCase{"neg @ a * b", "MUL(UNARYMINUS(ADDR(a)),b)"},
        ExprCase{"a . @ b", "DOT(a,ADDR(b))"},
        ExprCase{"a * neg not b + c", "ADD(MUL(a,UNARYMINUS(NOT(b))),c)"}));

INSTANTIATE_TEST_SUITE_P(
    CallsAndBrackets, Expressions,
    ::testing::Values(
        ExprCase{"f ( {x} )", "CALL(f,EXPRESSIONS(x))"},
        ExprCase{"f ( {x} ) ( {y} )", "CALL(CALL(f,EXPRESSIONS(x)),EXPRESSIONS(y))"},
        ExprCase{"a . b ( {x} )", "CALL(DOT(a,b),EXPRESSIONS(x))"},
        ExprCase{"a ( {x} ) . b", "DOT(CALL(a,EXPRESSIONS(x)),b)"},
        ExprCase{"p ^ ( {x} )", "CALL(DEREF(p),EXPRESSIONS(x))"},
        ExprCase{"neg f ( {x} )", "UNARYMINUS(CALL(f,EXPRESSIONS(x)))"},
        ExprCase{"f ( {x} ) + g ( {y} ) * h",
                 "ADD(CALL(f,EXPRESSIONS(x)),MUL(CALL(g,EXPRESSIONS(y)),h))"},
        // A raw CALL node is replaced by the one inserted before the bracket.
        ExprCase{"call f ( {x} )", "CALL(f,EXPRESSIONS(x))"},
        // A group at the start or after an operator or bracket is no call.
        ExprCase{"( {x} )", "EXPRESSIONS(x)"},
        ExprCase{"( ( {x} ) )", "EXPRESSIONS(x)"},
        ExprCase{"( {x} ) . b", "DOT(EXPRESSIONS(x),b)"},
        ExprCase{"a + ( {x} )", "ADD(a,EXPRESSIONS(x))"},
        ExprCase{"( {x} ) ( {y} )", "CALL(EXPRESSIONS(x),EXPRESSIONS(y))"},
        // Only a call waits for its bracket group; other operators keep their priority.
        ExprCase{"a + ( {x} ) * c", "ADD(a,MUL(EXPRESSIONS(x),c))"},
        ExprCase{"neg ( {x} ) * c", "MUL(UNARYMINUS(EXPRESSIONS(x)),c)"},
        ExprCase{"not ( {x} ) . b", "NOT(DOT(EXPRESSIONS(x),b))"},
        // An unmatched opening bracket stays in the tree.
        ExprCase{"f (", "CALL(f,ROUNDOPEN)"}));

// "L <T>" gets a GENERIC node inserted that holds L and its TYPEARGS. The result then takes part
// in DOT and CALL like any other operand.
INSTANTIATE_TEST_SUITE_P(
    IndexesAndGenerics, Expressions,
    ::testing::Values(
        // The index expressions stay first, the indexed operand comes last.
        ExprCase{"a [i]", "INDEXED(i,a)"},
        ExprCase{"a [i] [j]", "INDEXED(j,INDEXED(i,a))"},
        ExprCase{"a [i] . b", "DOT(INDEXED(i,a),b)"},
        ExprCase{"a [i] ( {x} )", "CALL(INDEXED(i,a),EXPRESSIONS(x))"},
        ExprCase{"L <T> . Create", "DOT(GENERIC(L,TYPEARGS(T)),Create)"},
        ExprCase{"L <T> ( {x} )", "CALL(GENERIC(L,TYPEARGS(T)),EXPRESSIONS(x))"},
        ExprCase{"x + L <T> . c", "ADD(x,DOT(GENERIC(L,TYPEARGS(T)),c))"}));

INSTANTIATE_TEST_SUITE_P(
    Dropped, Expressions,
    ::testing::Values(
        // Write(x:10:2) loses its width and decimals.
        ExprCase{"x : :", "x"},
        // Two operands without an operator keep only the later one.
        ExprCase{"a b", "b"}));

class ExpressionErrors : public ::testing::TestWithParam<const char *> {};

TEST_P(ExpressionErrors, RaiseParserExceptionAtRoot)
{
    const RawList raw(GetParam());
    TSyntaxNode root(ntRHS);
    root.SetLine(12);
    root.SetCol(9);
    try {
        TExpressionTools::RawNodeListToTree(&raw.Parent(), raw.Nodes(), root);
        FAIL() << "no exception";
    } catch (const EParserException &e) {
        EXPECT_EQ(e.Line(), 12);
        EXPECT_EQ(e.Col(), 9);
        EXPECT_EQ(S(e.Message()), "Unbalanced stack or queue operation");
    }
    // A failed conversion leaves no partial tree under the root.
    EXPECT_FALSE(root.HasChildren());
}

// The inputs are empty input, a dangling infix operator, a lone prefix operator, unmatched or
// empty brackets, a lone alignment parameter and a lone raw CALL.
INSTANTIATE_TEST_SUITE_P(Table, ExpressionErrors,
                         ::testing::Values("", "a +", "+", "neg", "not a and", "a )", "( )",
                                           "a + )", ":", "call", "( {x} ) )"));

TEST(ExpressionTools, PrepareInsertsCallAndGeneric)
{
    // There are ten words. The raw "call" is dropped and ":" is left out. A CALL is inserted
    // before "(" and a GENERIC between L and <T>, so the list again has ten entries.
    const RawList raw("a . b ( {x} ) call L <T> :");
    const auto prepared = TExpressionTools::PrepareExpr(raw.Nodes());
    std::vector<std::string> names;
    for (const auto &node : prepared)
        names.emplace_back(SyntaxNodeName(node->Typ()));
    EXPECT_EQ(names, (std::vector<std::string>{"identifier", "dot", "identifier", "call",
                                               "roundopen", "expressions", "roundclose",
                                               "identifier", "generic", "typeargs"}));
    // Inserted operators take the position of the node that holds the raw list; copies keep
    // their own and own copies of their children.
    EXPECT_EQ(prepared[3]->Line(), 40);
    // Index 3 is the inserted CALL, so it takes the holder's column 2. Index 2 is the copy of b,
    // the third word, so it keeps column 3.
    EXPECT_EQ(prepared[3]->Col(), 2);
    EXPECT_EQ(prepared[8]->Line(), 40);
    EXPECT_EQ(prepared[2]->Col(), 3);
    ASSERT_EQ(prepared[5]->ChildNodes().size(), 1u);
    // Index 5 is a copy of the raw group at word index 4. It has its own child and no parent.
    EXPECT_NE(prepared[5].get(), raw.Nodes()[4]);
    EXPECT_EQ(prepared[5]->ParentNode(), nullptr);
}

// None of these nodes has a parent. A holder passed to PrepareExpr gives the inserted CALL its
// position, 7:5; without a holder the line is 0. Four nodes plus the inserted CALL make five.
TEST(ExpressionTools, PrepareTakesFallbackPositionForDetachedNodes)
{
    TSyntaxNode f(ntIdentifier);
    TSyntaxNode open(ntRoundOpen);
    TSyntaxNode group(ntExpressions);
    TSyntaxNode close(ntRoundClose);
    TSyntaxNode holder(ntStatement);
    holder.SetLine(7);
    holder.SetCol(5);
    const TSyntaxNode *list[] = {&f, &open, &group, &close};
    const auto prepared = TExpressionTools::PrepareExpr(list, &holder);
    ASSERT_EQ(prepared.size(), 5u);
    EXPECT_EQ(prepared[1]->Typ(), ntCall);
    EXPECT_EQ(prepared[1]->Line(), 7);
    EXPECT_EQ(prepared[1]->Col(), 5);
    EXPECT_EQ(TExpressionTools::PrepareExpr(list)[1]->Line(), 0);
}

// Postfix order puts operands before their operator: a b dot, then the group and CALL, then c and
// ADD.
TEST(ExpressionTools, ReverseNotation)
{
    const RawList raw("a . b ( {x} ) + c");
    const auto prepared = TExpressionTools::PrepareExpr(raw.Nodes());
    std::vector<const TSyntaxNode *> view;
    for (const auto &node : prepared)
        view.push_back(node.get());
    std::string order;
    for (const TSyntaxNode *node : TExpressionTools::ExprToReverseNotation(view))
        order += std::string(SyntaxNodeName(node->Typ())) + " ";
    EXPECT_EQ(order, "identifier identifier dot expressions call identifier add ");
}

// The three raw nodes keep their holder as parent. The tree is built from copies whose parents are
// set inside the new tree, and the ADD copy keeps column 2.
TEST(ExpressionTools, RawNodesStayAndTreeHoldsCopies)
{
    const RawList raw("a + {x}");
    TSyntaxNode root(ntExpression);
    TExpressionTools::RawNodeListToTree(&raw.Parent(), raw.Nodes(), root);
    EXPECT_EQ(raw.Parent().ChildNodes().size(), 3u);
    for (const TSyntaxNode *node : raw.Nodes())
        EXPECT_EQ(node->ParentNode(), &raw.Parent());
    const TSyntaxNode &add = *root.ChildNodes()[0];
    EXPECT_EQ(add.ParentNode(), &root);
    EXPECT_NE(&add, raw.Nodes()[1]);
    EXPECT_EQ(add.Col(), 2);
    const TSyntaxNode &group = *add.ChildNodes()[1];
    EXPECT_EQ(group.ParentNode(), &add);
    EXPECT_EQ(group.ChildNodes()[0]->ParentNode(), &group);
}

TEST(Operators, Table)
{
    // The table has 28 entries. Every node type the table reports as an operator maps back to an
    // entry of the same type, and the count confirms that none is missing.
    EXPECT_EQ(TOperators::Table().size(), 28u);
    int operators = 0;
    for (int i = 0; i < SyntaxNodeTypeCount; ++i) {
        const auto typ = static_cast<TSyntaxNodeType>(i);
        if (!TOperators::IsOpName(typ))
            continue;
        ++operators;
        EXPECT_EQ(TOperators::Items(typ).Typ, typ);
    }
    EXPECT_EQ(operators, 28);
    EXPECT_FALSE(TOperators::IsOpName(ntRoundOpen));
    EXPECT_FALSE(TOperators::IsOpName(ntAssign));
    EXPECT_TRUE(IsRoundOpen(ntRoundOpen));
    EXPECT_FALSE(IsRoundOpen(ntRoundClose));
    // Asking the table for a type that is not an operator throws EListError with "Item not found".
    try {
        TOperators::Items(ntIdentifier);
        FAIL() << "no exception";
    } catch (const EListError &e) {
        EXPECT_STREQ(e.what(), "Item not found");
    }
}

// Raw lists of 100,000 operators become trees 100,000 levels deep without deep recursion.
class DeepExpressions : public ::testing::TestWithParam<std::pair<const char *, const char *>> {};

TEST_P(DeepExpressions, ConvertWithoutRecursion)
{
    // The step is repeated 100,000 times. A step with a trailing space gets a final operand "a",
    // so a chain of "not " ends in an operand.
    const auto [prefix, step] = GetParam();
    std::string words = prefix;
    for (int i = 0; i < 100000; ++i)
        words += step;
    if (words.back() == ' ')
        words += "a";
    const RawList raw(words);
    // Converting on a small stack fails if any stage recurses once per level. A wrong depth is
    // thrown from inside the lambda.
    RunOnSmallStack([&raw] {
        TSyntaxNode root(ntExpression);
        TExpressionTools::RawNodeListToTree(&raw.Parent(), raw.Nodes(), root);
        // The expected 100,002 is the root, 100,000 operator nodes and the single leaf, all in one
        // chain.
        if (Depth(root) != 100002)
            throw std::runtime_error("depth " + std::to_string(Depth(root)));
    });
}

INSTANTIATE_TEST_SUITE_P(Chains, DeepExpressions,
                         ::testing::Values(std::pair{"a", " - a"}, std::pair{"", "not "},
                                           std::pair{"p", " ^"}));

} // namespace
