// Typed constants: the record/array/expression decision after an opening bracket, checked
// against a literal walk of the lexer's look-ahead on random input.
#include "ParserTestHarness.h"
#include "PasParser.Thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace pas;
using namespace pastest;
using ::testing::ElementsAreArray;

namespace {

// Records, for every typed constant that starts with a bracket (in the order they start),
// its text offset and the rule it chose ("-" when it parsed nothing).
class DecisionParser : public RecordingParser {
public:
    DecisionParser() : RecordingParser(true) {}

    void TypedConstant() override
    {
        if (GetTokenID() != ptRoundOpen) {
            RecordingParser::TypedConstant();
            return;
        }
        const std::size_t decision = Decisions.size();
        Decisions.emplace_back(Lexer().TokenPos(), "");
        const std::size_t mark = Trace.size();
        // Trace[mark] is this rule's own entry; the next event is its choice. The text may
        // end inside the choice, so it is read also when the parse leaves by ESyntaxError.
        auto record = [&] {
            const std::string &next = Trace.at(mark + 1);
            Decisions[decision].second = next[0] == '>' ? next.substr(1) : "-";
        };
        try {
            RecordingParser::TypedConstant();
        } catch (const ESyntaxError &) {
            record();
            throw;
        }
        record();
    }

    std::vector<std::pair<int, std::string>> Decisions;
};

std::vector<std::pair<int, std::string>> Decide(std::string_view source)
{
    DecisionParser p;
    RunWithLargeStack([&] {
        try {
            p.Parse(source);
        } catch (const ESyntaxError &) {
        }
    });
    return p.Decisions;
}

std::vector<std::string> Choices(std::string_view source)
{
    std::vector<std::string> out;
    for (const auto &d : Decide(source))
        out.push_back(d.second);
    return out;
}

TEST(GrammarTypedConstants, DecisionTable)
{
    struct Case {
        const char *source;
        std::vector<std::string> choices; // outermost first, then in parse order
    };
    const Case cases[] = {
        {"const C: T = (1, 2, 3);", {"ArrayConstant"}},
        {"const C: T = ((1, 2), (3, 4));", {"ArrayConstant", "ArrayConstant", "ArrayConstant"}},
        {"const C: T = (X: 1; Y: 2);", {"RecordConstant"}},
        {"const C: T = (X: (1, 2); Y: (A: 1));", {"RecordConstant", "ArrayConstant", "RecordConstant"}},
        {"const C: T = ((A: 1), (A: 2));", {"ArrayConstant", "RecordConstant", "RecordConstant"}},
        {"const C: T = (1 + 2) * 3;", {"ConstantExpression"}},
        {"const C: T = (1) + 2;", {"ConstantExpression"}},
        {"const C: T = (1) - 2;", {"ConstantExpression"}},
        // div and mod do not stop the scan: the bracket reads as an array constant.
        {"const C: T = (8) div 2;", {"ArrayConstant"}},
        {"const C: T = (1);", {"ArrayConstant"}},
        {"const C: T = (0..3, 5);", {"ArrayConstant"}},
        {"const C: T = ((1), 2);", {"ArrayConstant", "ArrayConstant"}},
        {"const C: T = (Ord(A), Ord(B));", {"ArrayConstant"}},
        // A word that cannot stand in a constant ends the scan.
        {"procedure P(A: T = (1, 2)); begin end;", {"ArrayConstant"}},
        {"var V: T = (A: 1);", {"RecordConstant"}},
        {"const C: T = (", {"-"}},
    };
    for (const Case &c : cases)
        EXPECT_THAT(Choices(c.source), ElementsAreArray(c.choices)) << c.source;
}

TEST(GrammarTypedConstants, WholeDeclarations)
{
    struct Case {
        const char *source;
        const char *firstError; // "" when the text parses
    };
    const Case cases[] = {
        {"const C: array[0..1, 0..1] of Integer = ((1, 2), (3, 4));", ""},
        {"const C: TR = (A: 1; B: (X: 2; Y: 3); C: (1, 2););", ""},
        {"const C: array[0..2] of TR = ((A: 1), (A: 2), (A: 3));", ""},
        {"const C: TS = [a, b]; D: Integer = 1 + 2;", ""},
        {"const C: TR = (A: 1 B: 2);", "'RoundClose' expected found 'B'"},
        {"const C: T = (1, 2;", "'RoundClose' expected found ';'"},
        {"const C: TR = (A 1);", "'RoundClose' expected found '1'"},
        {"const C: TR = (A: 1; 2);", "'Identifier' expected found '2'"},
    };
    for (const Case &c : cases) {
        RecordingParser p;
        RunWithLargeStack([&] { p.Parse(c.source); });
        const std::vector<std::string> errors = p.Errors();
        EXPECT_EQ(errors.empty() ? "" : errors[0], c.firstError) << c.source;
    }
}

// The decision exactly as the grammar states it: walk the lexer's token look-ahead from the
// token after the bracket, passing over bracketed groups, until a stopping token.
std::string LiteralDecision(const std::u16string &text, int bracketPos)
{
    TpsPasLex lex;
    lex.SetOrigin(text);
    while (lex.TokenPos() != bracketPos || lex.IsJunk())
        lex.NextNoJunk();
    auto in = [](TptTokenKind k, std::initializer_list<TptTokenKind> set) {
        return std::find(set.begin(), set.end(), k) != set.end();
    };
    lex.InitAhead();
    for (;;) {
        const TptTokenKind k = lex.AheadTokenID();
        if (k == ptSemiColon ||
            in(k, {ptAnd, ptBegin, ptCase, ptColon, ptElse, ptEnd, ptIf, ptMinus, ptNull, ptOr, ptPlus,
                   ptShl, ptShr, ptSlash, ptStar, ptWhile, ptWith, ptXor}))
            break;
        if (k != ptRoundOpen) {
            lex.AheadNext();
            continue;
        }
        int depth = 0;
        for (;;) {
            const TptTokenKind g = lex.AheadTokenID();
            if (in(g, {ptBegin, ptCase, ptElse, ptEnd, ptIf, ptNull, ptWhile, ptWith}))
                break;
            if (g == ptRoundOpen)
                ++depth;
            else if (g == ptRoundClose)
                --depth;
            lex.AheadNext();
            if (depth == 0)
                break;
        }
    }
    const TptTokenKind stop = lex.AheadTokenID();
    if (stop == ptColon)
        return "RecordConstant";
    if (in(stop, {ptAnd, ptMinus, ptOr, ptPlus, ptShl, ptShr, ptSlash, ptStar, ptXor}))
        return "ConstantExpression";
    if (stop == ptNull)
        return "-";
    return "ArrayConstant";
}

// Random constants: nested arrays, records and bracketed expressions, now and then with a
// stray token that upsets the nesting.
class ConstantMaker {
public:
    explicit ConstantMaker(unsigned seed) : FRandom(seed) {}

    std::string Value(int depth)
    {
        std::string out;
        switch (depth > 4 ? 0 : Pick(6)) {
        case 0:
            out = Pick(2) ? "1" : "A";
            break;
        case 1:
        case 2:
            out = "(" + Value(depth + 1);
            for (int n = Pick(4); n > 0; --n)
                out += ", " + Value(depth + 1);
            out += ")";
            break;
        case 3:
        case 4:
            out = "(F: " + Value(depth + 1);
            for (int n = Pick(3); n > 0; --n)
                out += "; G: " + Value(depth + 1);
            out += ")";
            break;
        default:
            out = "(" + Value(depth + 1) + ")" + (Pick(2) ? " * 2" : " div 2");
            break;
        }
        if (Pick(25) == 0) {
            static const char *const kStray[] = {" ;", " :", " )", " (", " begin", " ..", " ,"};
            out += kStray[Pick(std::size(kStray))];
        }
        return out;
    }

private:
    int Pick(std::size_t n) { return static_cast<int>(FRandom() % n); }
    std::mt19937 FRandom;
};

// The parser keeps the scan results of the outermost constant for the constants nested in
// it; every decision must still be the one the literal walk gives.
TEST(GrammarTypedConstants, SharedScanDecidesLikeTheLiteralWalk)
{
    ConstantMaker maker(20240601);
    int decisions = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string source = "const C: T = " + maker.Value(0) + "; D: T = " + maker.Value(0) + ";";
        const std::u16string text = U(source);
        for (const auto &[pos, choice] : Decide(source)) {
            EXPECT_EQ(choice, LiteralDecision(text, pos)) << source << " at " << pos;
            ++decisions;
        }
    }
    EXPECT_GT(decisions, 2000);
}

// Many nested brackets, each rescanning to the end of the declaration if nothing were kept.
TEST(GrammarTypedConstants, LargeNestedConstantParses)
{
    std::string source = "const C: T = (";
    for (int i = 0; i < 5000; ++i)
        source += "((1, 2), (A: (3, 4); B: 5)), ";
    source += "0);";
    RecordingParser p;
    RunWithLargeStack([&] { p.Parse(source); });
    EXPECT_TRUE(p.Errors().empty());
    EXPECT_EQ(p.Lexer().TokenID(), ptNull);
}

} // namespace
