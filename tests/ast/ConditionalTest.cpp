/*
 * Checks how the Pascal lexer handles conditional compilation and other compiler directives. The
 * parameterized cases run a source and a list of predefined symbols through Lex and compare the
 * joined text of the tokens that survive. The other tests drive TpsPasLex directly: they create a
 * lexer, call SetOrigin, which leaves it on the first token, and then read Token, TokenID,
 * DirectiveParam or the define list. Together they cover directive kinds, parameters, event order,
 * symbols kept across texts, look-ahead, include splicing, and very large or random input.
 */
#include "LexerTestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

using namespace pas;
using namespace pastest;

namespace {

// The identifiers that survive conditional compilation, in order.
std::string Active(std::string_view source, const std::vector<std::string> &defines)
{
    // Token texts are joined with no separator, so an expected "ab" means a token a followed by b,
    // and "" means no token survived.
    std::string out;
    for (const Tok &t : Lex(source, true, defines))
        out += t.text;
    return out;
}

// One table row: the source, the symbols defined before lexing starts, and the joined text
// expected to survive.
struct CondCase {
    const char *source;
    std::vector<std::string> defines;
    const char *active;
};

class Conditionals : public ::testing::TestWithParam<CondCase> {};

TEST_P(Conditionals, ActiveText)
{
    // The source is streamed into the failure message so a failing row can be told apart from the
    // others.
    EXPECT_EQ(Active(GetParam().source, GetParam().defines), GetParam().active)
        << GetParam().source;
}

// Fifteen symbols, given as one list to the first Blocks row, where both MSWINDOWS and MACOS are
// defined and both blocks survive.
const std::vector<std::string> kSystem = {"MSWINDOWS", "POSIX", "POSIX32", "CPU386", "CPUX86",
                                          "MACOS", "MACOS32", "NATIVECODE",
                                          "CONDITIONALEXPRESSIONS", "UNICODE", "ALIGN_STACK",
                                          "ASSEMBLER", "PC_MAPPED_EXCEPTIONS", "PIC",
                                          "UNDERSCOREIMPORTNAME"};

// Symbol lookup ignores case, both for IFDEF and for a lowercase $define. IFOPT takes its ELSE
// branch here. An inactive outer block also hides the inner ELSE. ELSEIF chooses the first true
// branch. IFEND closes an $IF. A symbol defined twice stays defined after one UNDEF. A DEFINE
// inside an inactive block has no effect. A stray ELSE leaves its text active. Directives in the
// (*$ *) form neither hide nor define anything. An unterminated directive or block drops
// everything after it. An empty IFDEF parameter is false unless an empty DEFINE came before it.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Conditionals,
    ::testing::Values(
        CondCase{"{$IFDEF MSWINDOWS}a{$ENDIF}{$IFDEF MACOS}b{$ENDIF}", kSystem, "ab"},
        CondCase{"{$IFDEF X}a{$ELSE}b{$ENDIF}", {}, "b"},
        CondCase{"{$IFDEF X}a{$ELSE}b{$ENDIF}", {"X"}, "a"},
        CondCase{"{$IFDEF x}a{$ENDIF}", {"X"}, "a"},
        CondCase{"{$IFNDEF X}a{$ELSE}b{$ENDIF}", {}, "a"},
        CondCase{"{$IFOPT R+}a{$ELSE}b{$ENDIF}", {}, "b"},
        CondCase{"{$IFDEF U}{$IFDEF D}a{$ELSE}b{$ENDIF}{$ENDIF}c", {"D"}, "c"},
        CondCase{"{$IFDEF U}{$IFDEF D}a{$ELSE}b{$ENDIF}{$ELSE}e{$ENDIF}c", {"D"}, "ec"},
        CondCase{"{$IF DEFINED(A)}a{$ELSEIF DEFINED(B)}b{$ELSE}c{$ENDIF}", {"A", "B"}, "a"},
        CondCase{"{$IF DEFINED(A)}a{$ELSEIF DEFINED(B)}b{$ELSE}c{$ENDIF}", {"B"}, "b"},
        CondCase{"{$IF DEFINED(A)}a{$ELSEIF DEFINED(B)}b{$ELSE}c{$ENDIF}", {}, "c"},
        CondCase{"{$IF DEFINED(A)}a{$IFEND}z", {}, "z"},
        CondCase{"{$define trace}{$IFDEF TRACE}a{$ENDIF}", {}, "a"},
        CondCase{"{$DEFINE X}{$DEFINE X}{$UNDEF X}{$IFDEF X}a{$ENDIF}", {}, "a"},
        CondCase{"{$UNDEF X}{$IFDEF X}a{$ENDIF}b", {"X"}, "b"},
        CondCase{"{$IFDEF N}{$DEFINE Y}{$ENDIF}{$IFDEF Y}a{$ENDIF}b", {}, "b"},
        CondCase{"{$ELSE}a{$ENDIF}b", {}, "ab"},
        CondCase{"(*$IFDEF X*)a(*$ENDIF*)b", {}, "ab"},
        CondCase{"(*$DEFINE X*){$IFDEF X}a{$ENDIF}b", {}, "b"},
        CondCase{"{$IFDEF X", {"X"}, ""},
        CondCase{"{$IFDEF X}a", {}, ""},
        CondCase{"a{$IFDEF}b{$ENDIF}c", {}, "ac"},
        CondCase{"{$DEFINE}{$IFDEF}b{$ENDIF}", {}, "b"}));

// With X alone the first row expects nothing, which means AND and OR group left to right as (X OR
// Y) AND Z. Spaces inside DEFINED() are kept, so " X " does not match X. NOT applied to a
// bracketed group, a CompilerVersion comparison, DECLARED and an unclosed DEFINED( are all false.
// Of two terms with no operator between them, the later one decides the result.
INSTANTIATE_TEST_SUITE_P(
    Conditions, Conditionals,
    ::testing::Values(
        CondCase{"{$IF DEFINED(X) OR DEFINED(Y) AND DEFINED(Z)}a{$ENDIF}", {"X"}, ""},
        CondCase{"{$IF DEFINED(X) OR DEFINED(Y) AND DEFINED(Z)}a{$ENDIF}", {"X", "Z"}, "a"},
        CondCase{"{$IF NOT DEFINED(X)}a{$ENDIF}", {}, "a"},
        CondCase{"{$if defined(x)}a{$endif}", {"X"}, "a"},
        CondCase{"{$IF DEFINED( X )}a{$ENDIF}", {"X"}, ""},
        CondCase{"{$IF DEFINED(A) AND (X > 1)}a{$ENDIF}", {"A"}, "a"},
        CondCase{"{$IF NOT (DEFINED(A))}a{$ENDIF}", {}, ""},
        CondCase{"{$IF CompilerVersion >= 20}a{$ENDIF}", {}, ""},
        CondCase{"{$IF DECLARED(X)}a{$ENDIF}", {"X"}, ""},
        CondCase{"{$IF DEFINED(A) DEFINED(B)}a{$ENDIF}", {"B"}, "a"},
        CondCase{"{$IF DEFINED(A) AND DEFINED(B) DEFINED(C)}a{$ENDIF}", {"A", "B"}, ""},
        CondCase{"{$IF DEFINED(A}a{$ENDIF}", {}, ""}));

// Each source holds exactly one directive, so after SetOrigin the lexer is on it. Kinds are
// compared by name so a failure prints readable names. $R with a parameter is a resource
// directive, while $R- is an ordinary one.
TEST(Directives, Kinds)
{
    struct Case {
        const char *source;
        TptTokenKind kind;
    };
    for (const Case &c : {Case{"{$I+}", ptCompDirect}, Case{"{$R-}", ptCompDirect},
                          Case{"{$WARNINGS OFF}", ptCompDirect}, Case{"{$R app.res}", ptResourceDirect},
                          Case{"{$RESOURCE x}", ptResourceDirect}, Case{"(*$I file.inc*)", ptIncludeDirect},
                          Case{"{$}", ptCompDirect}, Case{"{$IFOPT R+}", ptIfOptDirect},
                          Case{"{$IFEND}", ptIfEndDirect}, Case{"{$ELSEIF x}", ptElseIfDirect}}) {
        // Each case gets a fresh lexer, so no symbol or state carries over between sources.
        TpsPasLex lexer;
        lexer.SetOrigin(U(c.source));
        EXPECT_EQ(ptTokenName(lexer.TokenID()), ptTokenName(c.kind)) << c.source;
        // The token text is the whole directive, brackets included.
        EXPECT_EQ(S(lexer.Token()), c.source);
    }
}

// Lex without the extra arguments keeps whitespace tokens. With no include handler, each include
// directive gives no token, but the space that follows it survives.
TEST(Directives, IncludeWithoutHandlerIsPassedOver)
{
    EXPECT_THAT(Lex("{$I file.inc}x"), ::testing::ElementsAre(Tok{"ptIdentifier", "x"}));
    EXPECT_THAT(Lex("{$INCLUDE a.inc}{$I b.inc} y"),
                ::testing::ElementsAre(Tok{"ptSpace", " "}, Tok{"ptIdentifier", "y"}));
}

// The expected values show what DirectiveParam returns. It is the text after the directive word,
// in upper case. Only the one separating space is removed, so two spaces leave " X" and a trailing
// space stays. It is empty when the directive has no parameter or no closing bracket. For "{$R+,I-
// Foo}" it is only the part after the first space.
TEST(Directives, Parameters)
{
    struct Case {
        const char *source;
        const char *param;
    };
    for (const Case &c : {Case{"{$IFDEF Trace}", "TRACE"}, Case{"{$IFDEF  X}", " X"},
                          Case{"{$IFDEF X }", "X "},
                          Case{"{$IF Defined(A) and not Defined(B)}", "DEFINED(A) AND NOT DEFINED(B)"},
                          Case{"(*$DEFINE abc*)", "ABC"}, Case{"{$IFDEF X", ""},
                          Case{"{$DEFINE}", ""}, Case{"{$R+,I- Foo}", "FOO"},
                          Case{"{$IFDEF", ""}}) {
        TpsPasLex lexer;
        lexer.SetUseDefines(false);
        lexer.SetOrigin(U(c.source));
        EXPECT_EQ(S(lexer.DirectiveParam()), c.param) << c.source;
    }
}

// Both bracket forms give the text between the brackets, starting at $ and in upper case.
TEST(Directives, CompilerDirectiveText)
{
    TpsPasLex lexer;
    lexer.SetOrigin(u"{$warnings off}");
    EXPECT_EQ(S(lexer.CompilerDirective()), "$WARNINGS OFF");
    lexer.SetOrigin(u"(*$hints on*)");
    EXPECT_EQ(S(lexer.CompilerDirective()), "$HINTS ON");
}

// Both events fire while SetOrigin is lexing. The define handler already sees X as defined (1).
// The IFDEF handler already sees a depth of 1 on the define stack. Each handler moves the lexer on
// itself. ENDIF has no handler, so only two entries are recorded.
TEST(Directives, EventsFireAfterBookkeeping)
{
    TpsPasLex lexer;
    std::vector<std::string> seen;
    lexer.SetOnDefineDirect([&](TpsBasePasLex &l) {
        seen.push_back("define:" + std::to_string(l.IsDefined(u"X")));
        l.Next();
    });
    lexer.SetOnIfDefDirect([&](TpsBasePasLex &l) {
        seen.push_back("ifdef:" + std::to_string(l.DefineStack()));
        l.NextNoJunk();
    });
    lexer.SetOrigin(u"{$DEFINE X}{$IFDEF Y}a{$ENDIF}b");
    EXPECT_THAT(seen, ::testing::ElementsAre("define:1", "ifdef:1"));
}

// Symbols defined in one text stay for the next SetOrigin, and lookups ignore case. KEEP is
// defined, so the block is active and "a" follows the directive.
TEST(Directives, SymbolsSurviveANewText)
{
    TpsPasLex lexer;
    lexer.SetOrigin(u"{$DEFINE KEEP}");
    lexer.SetOrigin(u"{$IFDEF KEEP}a{$ENDIF}");
    EXPECT_TRUE(lexer.IsDefined(u"keep"));
    EXPECT_EQ(S(lexer.Token()), "{$IFDEF KEEP}");
    lexer.NextNoJunk();
    EXPECT_EQ(S(lexer.Token()), "a");
}

// IOS is added before the compiler symbols are set up. It stays first, and the list reaches 15
// entries, from POSIX at index 1 to UNDERSCOREIMPORTNAME at index 14.
TEST(Directives, FixedSymbolsInOrder)
{
    TpsPasLex lexer;
    lexer.AddDefine(u"IOS");
    lexer.InitDefinesDefinedByCompiler();
    ASSERT_EQ(lexer.Defines().size(), 15u);
    EXPECT_EQ(S(lexer.Defines()[0]), "IOS");
    EXPECT_EQ(S(lexer.Defines()[1]), "POSIX");
    EXPECT_EQ(S(lexer.Defines()[14]), "UNDERSCOREIMPORTNAME");
    lexer.ClearDefines();
    EXPECT_TRUE(lexer.Defines().empty());
}

// Look-ahead skips the inactive block to reach "d". The current token stays "a", and the define
// stack is back at depth 0 afterwards.
TEST(Directives, LookAheadSeesTheActiveText)
{
    TpsPasLex lexer;
    lexer.SetOrigin(u"a{$IFDEF NOPE}c{$ENDIF}d");
    lexer.InitAhead();
    EXPECT_EQ(S(lexer.AheadToken()), "d");
    EXPECT_EQ(S(lexer.Token()), "a");
    EXPECT_EQ(lexer.DefineStack(), 0);
}

// About five million characters of nested conditionals inside an inactive block are followed by
// 100,000 include and define pairs. The handlers advance the lexer from inside each event, so if
// each event nested a further call the stack would overflow long before "last" was reached.
TEST(Directives, ThousandsOfDirectivesDoNotExhaustTheStack)
{
    std::string text = "{$IFDEF NOPE}";
    for (int i = 0; i < 200000; ++i)
        text += "{$IFDEF A}{$ELSE}{$ENDIF}";
    text += "{$ENDIF}";
    for (int i = 0; i < 100000; ++i)
        text += "{$I x}{$DEFINE B}";
    text += "last";
    TpsPasLex lexer;
    lexer.SetOnIfDefDirect([](TpsBasePasLex &l) { l.NextNoJunk(); });
    lexer.SetOnElseDirect([](TpsBasePasLex &l) { l.NextNoJunk(); });
    lexer.SetOnEndIfDirect([](TpsBasePasLex &l) { l.NextNoJunk(); });
    lexer.SetOnDefineDirect([](TpsBasePasLex &l) { l.Next(); });
    lexer.SetOrigin(U(text));
    EXPECT_EQ(S(lexer.Token()), "last");
}

// Records each requested include name and always returns two identifiers separated by CRLF.
class CountingIncludes : public IIncludeHandler {
public:
    std::u16string LoadIncludeText(const std::u16string &name) override
    {
        Names.push_back(S(name));
        return u"inc1\r\ninc2";
    }
    std::vector<std::string> Names;
};

TEST(Directives, IncludeHandlerSplicesText)
{
    CountingIncludes handler;
    TpsPasLex lexer;
    lexer.SetIncludeHandler(&handler);
    lexer.SetOrigin(u"a\r\n{$I 'x.inc'} b\r\nc");
    std::vector<std::tuple<std::string, int, int>> toks;
    // Next is called on every token, junk included; IsJunk only filters what gets recorded.
    while (lexer.TokenID() != ptNull) {
        if (!lexer.IsJunk())
            toks.emplace_back(S(lexer.Token()), lexer.PosXY().X, lexer.PosXY().Y);
        lexer.Next();
    }
    EXPECT_THAT(handler.Names, ::testing::ElementsAre("'x.inc'"));
    EXPECT_THAT(toks, ::testing::ElementsAre(std::make_tuple("a", 1, 1), std::make_tuple("inc1", -1, -1),
                                             std::make_tuple("inc2", -1, -1), std::make_tuple("b", 2, 2),
                                             std::make_tuple("c", 1, 3)));
}

// Ignores the name and always returns two million characters.
class HugeInclude : public IIncludeHandler {
public:
    std::u16string LoadIncludeText(const std::u16string &) override
    {
        return std::u16string(2000000, u'x');
    }
};

TEST(Directives, IncludeThatDoesNotFitRaisesAndKeepsTheText)
{
    HugeInclude handler;
    TpsPasLex lexer;
    lexer.SetIncludeHandler(&handler);
    EXPECT_THROW(lexer.SetOrigin(u"{$I big.inc}rest"), EIncludeError);
    EXPECT_EQ(lexer.RunPos(), 12);
    lexer.NextNoJunk();
    EXPECT_EQ(S(lexer.Token()), "rest");
}

TEST(Directives, RandomDirectiveSoupAlwaysEnds)
{
    const char *pieces[] = {"{$IFDEF A}", "{$IFNDEF A}", "{$ELSE}", "{$ENDIF}", "{$IFEND}",
                            "{$IF DEFINED(A)}", "{$ELSEIF DEFINED(B)}", "{$DEFINE A}", "{$UNDEF A}",
                            "{$IFOPT X+}", "{$I f}", "(*$IFDEF A*)", "{$R x}", "{$X+}", "x", " ",
                            "\n", "{ c }", "(* c *)", "'s'", "{$", "(*$"};
    // A fixed seed makes every round repeatable. Each text has 0 to 29 pieces, including the
    // unterminated "{$" and "(*$".
    std::mt19937 rng(7);
    for (int round = 0; round < 1000; ++round) {
        std::string text;
        for (int i = 0, n = static_cast<int>(rng() % 30); i < n; ++i)
            text += pieces[rng() % std::size(pieces)];
        TpsPasLex lexer;
        lexer.SetOnIfDefDirect([](TpsBasePasLex &l) { l.NextNoJunk(); });
        lexer.SetOnCompDirect([](TpsBasePasLex &l) { l.Next(); });
        lexer.SetOnEndIfDirect([](TpsBasePasLex &l) { l.NextNoJunk(); });
        lexer.SetOrigin(U(text));
        int steps = 0;
        // The 1000-step limit makes a lexer that stops advancing fail the assertion instead of
        // hanging; ASSERT stops the loop at the first failing text and prints it.
        while (lexer.TokenID() != ptNull && steps < 1000) {
            lexer.NextNoJunk();
            ++steps;
        }
        ASSERT_EQ(lexer.TokenID(), ptNull) << text;
    }
}

} // namespace
