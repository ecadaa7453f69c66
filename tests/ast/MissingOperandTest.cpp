// An operator whose operand is missing, or a token that cannot start one (a binary literal, a
// doubled operator), is a syntax error at the token that stands where the operand should be,
// worded as the parser's other errors. The tree builder's expression conversion never gets to
// see such a list, so none of its internal messages reaches the user.
#include "ParseOutcome.h"

#include "PasParser.Builder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace pas;
using namespace pastest;

namespace {

// The verdict of a whole parse through the tree builder, as the editor and the tools get it.
// Call on a thread with a large stack.
std::string BuildOnThisThread(const std::string &source)
{
    try {
        TPasSyntaxTreeBuilder builder;
        builder.AddDefine(u"MSWINDOWS");
        builder.InitDefinesDefinedByCompiler();
        builder.Run(std::u16string_view(U(source)));
    } catch (const EParserException &e) {
        return FormatError(e.Line(), e.Col(), S(e.Message()));
    } catch (const ESyntaxError &e) {
        return FormatError(e.PosXY().Y, e.PosXY().X, S(e.Message()));
    }
    return "OK";
}

std::string BuilderVerdict(const std::string &source)
{
    std::string verdict;
    RunWithLargeStack([&] { verdict = BuildOnThisThread(source); });
    return verdict;
}

// The statement stands on line 3 from column 3.
std::string InBody(const std::string &statement)
{
    return "program P;\nbegin\n  " + statement + "\nend.\n";
}

struct OperandCase {
    const char *statement;
    const char *expected;
};

std::ostream &operator<<(std::ostream &os, const OperandCase &c) { return os << c.statement; }

const OperandCase kCases[] = {
    // Free Pascal's binary literals and operators are not part of the grammar.
    {"if x and %1010 = 0 then x := 1;", "[3, 12] 'Identifier' expected found '%'"},
    {"if ord(p^)<%11000000 then x := 1;", "[3, 14] 'Identifier' expected found '%'"},
    {"x := 1 << 8;", "[3, 11] 'Identifier' expected found '<'"},
    {"x := a >> 1;", "[3, 11] 'Identifier' expected found '>'"},
    {"x := a >< b;", "[3, 11] 'Identifier' expected found '<'"},
    {"x := a ** 2;", "[3, 11] 'Identifier' expected found '*'"},
    // An include directive used as a value is passed over, so its operand is missing.
    {"x := 'v' + {$I %date%};", "[3, 25] 'Identifier' expected found ';'"},
    {"x := {$I %file%};", "[3, 19] 'Identifier' expected found ';'"},
    // The right operand of each kind of operator.
    {"x := 1 + ;", "[3, 12] 'Identifier' expected found ';'"},
    {"x := a or ;", "[3, 13] 'Identifier' expected found ';'"},
    {"x := a shl;", "[3, 13] 'Identifier' expected found ';'"},
    {"x := a = ;", "[3, 12] 'Identifier' expected found ';'"},
    {"x := a in ;", "[3, 13] 'Identifier' expected found ';'"},
    {"x := a is;", "[3, 12] 'Identifier' expected found ';'"},
    {"x := (a as );", "[3, 14] 'Identifier' expected found ')'"},
    {"x := -;", "[3, 9] 'Identifier' expected found ';'"},
    {"x := not;", "[3, 11] 'Identifier' expected found ';'"},
    {"x := + ;", "[3, 10] 'Identifier' expected found ';'"},
    {"x := -(a) - ;", "[3, 15] 'Identifier' expected found ';'"},
    // The left operand.
    {"x := * 2;", "[3, 8] 'Identifier' expected found '*'"},
    {"x := and b;", "[3, 8] 'Identifier' expected found 'and'"},
    {"x := = 2;", "[3, 8] 'Identifier' expected found '='"},
    {"x := or b;", "[3, 8] 'Identifier' expected found 'or'"},
    // Inside brackets and argument lists the operand is missing before the bracket.
    {"x := (a and );", "[3, 15] 'Identifier' expected found ')'"},
    {"f(a and );", "[3, 11] 'Identifier' expected found ')'"},
    {"x := b(a + );", "[3, 14] 'Identifier' expected found ')'"},
    // An assignment without a value, and empty brackets where a value must stand.
    {"x := ;", "[3, 8] 'Identifier' expected found ';'"},
    {"();", "[3, 4] 'Identifier' expected found ')'"},
    {"x := string();", "[3, 15] 'Identifier' expected found ')'"},
    {"f('s'());", "[3, 9] 'Identifier' expected found ')'"},
    // A prefix operator after another one is an operand, not a missing one.
    {"x := - not b;", "OK"},
    {"x := -@b + not -c;", "OK"},
    // What stays valid: unary plus after an operator, stacked unary operators, empty brackets.
    {"x := 'a' + + 'b';", "OK"},
    {"x := - - a * not not b;", "OK"},
    {"x := f() + g(a, b) * (c);", "OK"},
};

class MissingOperands : public ::testing::TestWithParam<OperandCase> {};

TEST_P(MissingOperands, ReportedAtTheTokenInTheOperandsPlace)
{
    const std::string source = InBody(GetParam().statement);
    EXPECT_EQ(BuilderVerdict(source), GetParam().expected);
    // The plain parser, which builds nothing, says the same.
    EXPECT_EQ(FirstError(source), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Grammar, MissingOperands, ::testing::ValuesIn(kCases));

TEST(MissingOperands, InConstantExpressionsToo)
{
    const std::string source = "unit U;\ninterface\nconst\n  K = 1 shl;\n  M = %101;\nimplementation\nend.\n";
    EXPECT_EQ(BuilderVerdict(source), "[4, 12] 'Identifier' expected found ';'");
}

TEST(MissingOperands, AtTheEndOfTheTextTheEndIsReported)
{
    EXPECT_EQ(BuilderVerdict("program P;\nbegin\n  x := 1 +"), "[3, 11] 'Identifier' expected found 'end of file'");
    EXPECT_EQ(BuilderVerdict("program P;\nbegin\n  x :="), "[3, 7] 'Identifier' expected found 'end of file'");
}

// Random sequences of operators and operands in the places expressions stand: whatever the
// verdict, it is never one of the messages of the builder's own collections.
TEST(MissingOperands, NoInternalMessageReachesTheUser)
{
    static const char *const kVocabulary[] = {
        "a", "b", "1", "'s'", "nil", "%", "&", "$", "\"q\"", "(", ")", "[", "]", ",", ".", "..",
        "^", "@", "@@", "+", "-", "*", "/", "=", "<", ">", "<=", ">=", "<>", "and", "or", "xor",
        "not", "div", "mod", "shl", "shr", "as", "is", "in", "inherited", "string", ":", ":=",
        "{$I %date%}", "{$IFDEF X}", "{$ENDIF}", "function", "begin", "end"};
    static const std::string kContexts[][2] = {
        {"program P; begin x := ", "; end."},
        {"program P; begin if ", " then ; end."},
        {"program P; begin f(", "); end."},
        {"program P; begin ", " end."},
        {"unit U; interface const K = ", "; implementation end."},
        {"program P; begin x := a[", "]; end."},
    };
    std::mt19937 random(20250117);
    std::uniform_int_distribution<std::size_t> word(0, std::size(kVocabulary) - 1);
    std::uniform_int_distribution<int> length(1, 12);
    std::vector<std::string> internal;
    RunWithLargeStack([&] {
        for (int i = 0; i < 20000; ++i) {
            std::string soup;
            for (int n = length(random); n > 0; --n) {
                soup += kVocabulary[word(random)];
                soup += ' ';
            }
            const auto &context = kContexts[i % std::size(kContexts)];
            const std::string source = context[0] + soup + context[1];
            const std::string verdict = BuildOnThisThread(source);
            for (const char *message : {"Unbalanced stack", "Item not found", "Assertion failure", "Illegal expression"})
                if (verdict.find(message) != std::string::npos)
                    internal.push_back(source + "  ->  " + verdict);
        }
    });
    EXPECT_EQ(internal.size(), 0u);
    for (std::size_t i = 0; i < internal.size() && i < 10; ++i)
        ADD_FAILURE() << internal[i];
}

} // namespace
