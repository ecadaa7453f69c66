/*
 * Tests the TpsPasLex tokenizer in two ways. Parameterized suites run each source through the
 * shared Lex helper and compare the complete list of token kinds and texts. Single tests drive a
 * lexer directly to check its messages, positions, classification predicates, look-ahead, saved
 * status, asm-mode strings and the token vocabulary. In every test a text is given by SetOrigin,
 * SetLine or InitFrom before any token is read, because the lexer already holds its first token
 * once SetOrigin returns. Message handlers are installed before the text so that errors raised
 * while scanning are captured.
 */
#include "LexerTestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

using namespace pas;
using namespace pastest;

namespace {

// One table row: the UTF-8 source and every token Lex yields for it, junk included, with the
// closing ptNull left out.
struct LexCase {
    const char *source;
    std::vector<Tok> tokens;
};

// An empty fixture, so each instantiation below supplies only its list of LexCase values.
class LexTokens : public ::testing::TestWithParam<LexCase> {};

// Gives each instance a unique, readable name from its index and the letter/digit runs of its
// source. For example, index 1 with "1..10" gives "1_1_10". The index prefix keeps names distinct
// even when two sources have no letters at all.
std::string CaseNameOfSource(const ::testing::TestParamInfo<LexCase> &p)
{
    return CaseName(p.index, p.param.source);
}

// Lex uses Next here, not NextNoJunk, so blanks, comments and line breaks must match exactly as
// well.
TEST_P(LexTokens, YieldsExactlyTheseTokens)
{
    EXPECT_EQ(Lex(GetParam().source), GetParam().tokens);
}

// These rows pin the current literal behaviour. "1.5e-3" splits after the 'e', while "1e5" stays
// one integer. A string with no closing quote ends before its line break. A doubled quote keeps
// the string open across "\n". "^M" is a control character only when a letter does not follow it.
INSTANTIATE_TEST_SUITE_P(
    Literals, LexTokens,
    ::testing::Values(
        LexCase{"", {}},
        LexCase{"1..10", {{"ptIntegerConst", "1"}, {"ptDotDot", ".."}, {"ptIntegerConst", "10"}}},
        LexCase{"1.5e-3", {{"ptFloat", "1.5e"}, {"ptMinus", "-"}, {"ptIntegerConst", "3"}}},
        LexCase{"1e5", {{"ptIntegerConst", "1e5"}}},
        LexCase{"1.2.3", {{"ptFloat", "1.2.3"}}},
        LexCase{"12AB", {{"ptIntegerConst", "12"}, {"ptIdentifier", "AB"}}},
        LexCase{"$FF", {{"ptIntegerConst", "$FF"}}},
        LexCase{"$", {{"ptIntegerConst", "$"}}},
        LexCase{"'a'", {{"ptAsciiChar", "'a'"}}},
        LexCase{"''", {{"ptStringConst", "''"}}},
        LexCase{"''''", {{"ptStringConst", "''''"}}},
        LexCase{"'it''s'", {{"ptStringConst", "'it''s'"}}},
        LexCase{"'abc\r\nx", {{"ptStringConst", "'abc"}, {"ptCRLF", "\r\n"}, {"ptIdentifier", "x"}}},
        LexCase{"'abc", {{"ptStringConst", "'abc"}}},
        LexCase{"'a''", {{"ptStringConst", "'a''"}}},
        LexCase{"'a''\nb'", {{"ptStringConst", "'a''\nb'"}}},
        LexCase{"#13#10", {{"ptAsciiChar", "#13"}, {"ptAsciiChar", "#10"}}},
        LexCase{"#$0D", {{"ptAsciiChar", "#$0D"}}},
        LexCase{"^M;", {{"ptAsciiChar", "^M"}, {"ptSemiColon", ";"}}},
        LexCase{"^Ma", {{"ptPointerSymbol", "^"}, {"ptIdentifier", "Ma"}}},
        LexCase{"&begin", {{"ptIdentifier", "&begin"}}},
        LexCase{"&", {{"ptIdentifier", "&"}}},
        LexCase{"größe", {{"ptIdentifier", "größe"}}},
        LexCase{"a\u00A0b", {{"ptIdentifier", "a"}, {"ptUnknown", "\u00A0"}, {"ptIdentifier", "b"}}},
        LexCase{"\"x\"", {{"ptSymbol", "\""}, {"ptIdentifier", "x"}, {"ptSymbol", "\""}}}),
    CaseNameOfSource);

// A lone "}" is ptError, and "|" and DEL are ptUnknown. The other printable punctuation not in the
// grammar becomes one ptSymbol per character.
INSTANTIATE_TEST_SUITE_P(
    Symbols, LexTokens,
    ::testing::Values(
        LexCase{"@@p", {{"ptDoubleAddressOp", "@@"}, {"ptIdentifier", "p"}}},
        LexCase{"(. .)", {{"ptSquareOpen", "(."}, {"ptSpace", " "}, {"ptSquareClose", ".)"}}},
        LexCase{"a|b", {{"ptIdentifier", "a"}, {"ptUnknown", "|"}, {"ptIdentifier", "b"}}},
        LexCase{"}", {{"ptError", "}"}}},
        LexCase{":= : >= > <= <> < . / * + - , ; = [ ] ( )",
                {{"ptAssign", ":="}, {"ptSpace", " "}, {"ptColon", ":"}, {"ptSpace", " "},
                 {"ptGreaterEqual", ">="}, {"ptSpace", " "}, {"ptGreater", ">"}, {"ptSpace", " "},
                 {"ptLowerEqual", "<="}, {"ptSpace", " "}, {"ptNotEqual", "<>"}, {"ptSpace", " "},
                 {"ptLower", "<"}, {"ptSpace", " "}, {"ptPoint", "."}, {"ptSpace", " "},
                 {"ptSlash", "/"}, {"ptSpace", " "}, {"ptStar", "*"}, {"ptSpace", " "},
                 {"ptPlus", "+"}, {"ptSpace", " "}, {"ptMinus", "-"}, {"ptSpace", " "},
                 {"ptComma", ","}, {"ptSpace", " "}, {"ptSemiColon", ";"}, {"ptSpace", " "},
                 {"ptEqual", "="}, {"ptSpace", " "}, {"ptSquareOpen", "["}, {"ptSpace", " "},
                 {"ptSquareClose", "]"}, {"ptSpace", " "}, {"ptRoundOpen", "("}, {"ptSpace", " "},
                 {"ptRoundClose", ")"}}},
        LexCase{"!%?~\\`", {{"ptSymbol", "!"}, {"ptSymbol", "%"}, {"ptSymbol", "?"},
                             {"ptSymbol", "~"}, {"ptSymbol", "\\"}, {"ptSymbol", "`"}}},
        LexCase{"\x7F", {{"ptUnknown", "\x7F"}}}),
    CaseNameOfSource);

// Comments do not nest: the first "}" closes a brace comment even after an inner "{". "(*)" does
// not close the ANSI comment it opens. "\n\r" gives two line-break tokens, whereas "\r\n" gives
// one.
INSTANTIATE_TEST_SUITE_P(
    CommentsAndBlanks, LexTokens,
    ::testing::Values(
        LexCase{"{ c }x", {{"ptBorComment", "{ c }"}, {"ptIdentifier", "x"}}},
        LexCase{"{ c", {{"ptBorComment", "{ c"}}},
        LexCase{"(*)x*)y", {{"ptAnsiComment", "(*)x*)"}, {"ptIdentifier", "y"}}},
        LexCase{"(* a { b } *)c", {{"ptAnsiComment", "(* a { b } *)"}, {"ptIdentifier", "c"}}},
        LexCase{"{ { }x", {{"ptBorComment", "{ { }"}, {"ptIdentifier", "x"}}},
        LexCase{"// c\r\nx", {{"ptSlashesComment", "// c"}, {"ptCRLF", "\r\n"}, {"ptIdentifier", "x"}}},
        LexCase{" \t\x0B\x0C x", {{"ptSpace", " \t\x0B\x0C "}, {"ptIdentifier", "x"}}},
        LexCase{"\n\r", {{"ptCRLF", "\n"}, {"ptCRLF", "\r"}}},
        LexCase{"\r\n", {{"ptCRLF", "\r\n"}}}),
    CaseNameOfSource);

// Once the end is reached, extra Next calls leave the lexer on ptNull, so a loop that steps once
// too often stays put.
TEST(Lexer, EndOfTextRepeats)
{
    TpsPasLex lexer;
    lexer.SetOrigin(u"");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lexer.TokenID(), ptNull);
        lexer.Next();
    }
}

// A lexer with no text reports ptAbort rather than ptNull, so loops that wait for ptNull must give
// it a text first.
TEST(Lexer, InitialTokenIsAbortUntilTextIsSet)
{
    TpsPasLex lexer;
    EXPECT_EQ(lexer.TokenID(), ptAbort);
}

// The unclosed comment is still returned as one ptBorComment token, with CommentState left at
// csBor. The end-of-file message comes only on the following Next.
TEST(Lexer, UnclosedCommentThenUnexpectedFileEnd)
{
    TpsPasLex lexer;
    std::vector<std::string> messages;
    lexer.SetOnMessage([&](TMessageEventType, const std::u16string &m, int, int) {
        messages.push_back(S(m));
    });
    lexer.SetOrigin(u"{ comment");
    EXPECT_EQ(lexer.TokenID(), ptBorComment);
    EXPECT_EQ(lexer.CommentState(), TCommentState::csBor);
    lexer.Next();
    EXPECT_EQ(lexer.TokenID(), ptNull);
    EXPECT_THAT(messages, ::testing::ElementsAre("Unexpected file end"));
}

// Each case uses a fresh lexer so no message carries over. X is the 1-based column and Y the line:
// '|' in "a |" is at (3, 1), '}' in "\n }" at (2, 2), and the unterminated string is reported at
// its opening quote, column 6.
TEST(Lexer, LexicalMessages)
{
    struct Case {
        const char *source;
        const char *message;
        int x, y;
    };
    for (const Case &c : {Case{"a |", "Unknown Character", 3, 1},
                          Case{"\n }", "Illegal character", 2, 2},
                          Case{"x := 'abc\n", "Unterminated string", 6, 1}}) {
        TpsPasLex lexer;
        std::vector<std::tuple<std::string, int, int>> messages;
        lexer.SetOnMessage([&](TMessageEventType t, const std::u16string &m, int x, int y) {
            EXPECT_EQ(t, TMessageEventType::meError);
            messages.emplace_back(S(m), x, y);
        });
        lexer.SetOrigin(U(c.source));
        // Drain to ptNull so every message the text can raise is collected.
        while (lexer.TokenID() != ptNull)
            lexer.Next();
        EXPECT_THAT(messages, ::testing::ElementsAre(std::make_tuple(c.message, c.x, c.y)))
            << c.source;
    }
}

TEST(Lexer, PositionsCountLineEnds)
{
    struct Case {
        const char *source;
        int tokenIndex; // among all tokens
        int x, y;
    };
    for (const Case &c : {Case{"abc", 0, 1, 1}, Case{"a\r\nb", 2, 1, 2}, Case{"a\rb", 2, 1, 2},
                          Case{"a\nb", 2, 1, 2}, Case{"a\n\rb", 3, 1, 3},
                          Case{"  x", 1, 3, 1},
                          // a comment spanning a line end reports the line it ends on
                          Case{"ab{\n}", 1, -1, 2}, Case{"(*\r\n\r\n*)x", 1, 3, 3},
                          Case{"{\n\r}x", 1, 2, 3}}) {
        TpsPasLex lexer;
        lexer.SetOrigin(U(c.source));
        for (int i = 0; i < c.tokenIndex; ++i)
            lexer.Next();
        EXPECT_EQ(lexer.PosXY(), (TTokenPoint{c.x, c.y})) << c.source;
    }
}

// StringContent drops the enclosing quotes but keeps doubled quotes as written. For an
// unterminated string it drops only the opening one. The second SetOrigin restarts the same lexer
// on a new text.
TEST(Lexer, TokenPropertiesAndClasses)
{
    TpsPasLex lexer;
    lexer.SetOrigin(u"'it''s' 'open");
    EXPECT_EQ(S(lexer.StringContent()), "it''s");
    lexer.NextNoJunk();
    EXPECT_EQ(S(lexer.StringContent()), "open");

    lexer.SetOrigin(u"integer double AnsiString OleVariant xor shl in");
    EXPECT_TRUE(lexer.IsOrdIdent());
    EXPECT_TRUE(lexer.IsOrdinalType());
    lexer.NextNoJunk();
    EXPECT_TRUE(lexer.IsRealType());
    lexer.NextNoJunk();
    EXPECT_TRUE(lexer.IsStringType());
    lexer.NextNoJunk();
    EXPECT_TRUE(lexer.IsVariantType());
    lexer.NextNoJunk();
    EXPECT_TRUE(lexer.IsAddOperator());
    lexer.NextNoJunk();
    EXPECT_TRUE(lexer.IsMulOperator());
    lexer.NextNoJunk();
    EXPECT_TRUE(lexer.IsRelativeOperator());
}

// b counts as first in its line because only a line break and blanks precede it, while c follows b
// on the same line. CharAhead looks past the blanks after c to ';' without moving the lexer, so
// the current token stays an identifier.
TEST(Lexer, FirstInLineAndCharAhead)
{
    TpsPasLex lexer;
    lexer.SetOrigin(u"a\r\n  \tb c  ;");
    EXPECT_TRUE(lexer.FirstInLine());
    lexer.NextNoJunk();
    EXPECT_TRUE(lexer.FirstInLine());
    lexer.NextNoJunk();
    EXPECT_FALSE(lexer.FirstInLine());
    EXPECT_EQ(lexer.CharAhead(), u';');
    EXPECT_EQ(lexer.TokenID(), ptIdentifier);
}

// In asm mode a backslash-escaped quote stays inside a double-quoted string. A double-quoted
// string with no closing quote ends at the line break, leaving x as the next token.
TEST(Lexer, AsmCodeDoubleQuotedStrings)
{
    TpsPasLex lexer;
    lexer.SetAsmCode(true);
    lexer.SetOrigin(u"\"a\\\"b\" \"open\nx");
    EXPECT_EQ(lexer.TokenID(), ptStringDQConst);
    EXPECT_EQ(S(lexer.TokenView()), "\"a\\\"b\"");
    lexer.NextNoJunk();
    EXPECT_EQ(lexer.TokenID(), ptStringDQConst);
    EXPECT_EQ(S(lexer.TokenView()), "\"open");
    lexer.NextNoJunk();
    EXPECT_EQ(S(lexer.TokenView()), "x");
}

// Every truncated construct is tried in both modes. The cap of 10 steps makes a lexer that stalls
// fail instead of hang. RunPos is compared against the UTF-16 length, the unit the lexer scans.
TEST(Lexer, NeverReadsPastTheEnd)
{
    // Texts that end in the middle of a construct: each must reach ptNull.
    for (const char *src : {"'", "'a''", "#", "#$", "^", "^a", "&", "{$", "(*$", "(*", "{",
                            "//", "1.", "1..", "@", ":", "<", ">", "(", "\"", "$", "{$IFDEF X",
                            "'a'''"}) {
        for (bool asmCode : {false, true}) {
            TpsPasLex lexer;
            lexer.SetAsmCode(asmCode);
            lexer.SetOrigin(U(src));
            int steps = 0;
            while (lexer.TokenID() != ptNull && steps < 10) {
                lexer.Next();
                ++steps;
            }
            EXPECT_EQ(lexer.TokenID(), ptNull) << src;
            EXPECT_LE(lexer.RunPos(), static_cast<int>(U(src).size())) << src;
        }
    }
}

// The fixed seed makes every run produce the same 2000 texts of 0 to 39 characters. The alphabet
// mixes literal starters, comment brackets, non-ASCII letters and a lone surrogate code unit, and
// the rounds alternate asm mode.
TEST(Lexer, RandomTextAlwaysEnds)
{
    std::mt19937 rng(12345);
    const std::u16string alphabet = u"ab1$#'\"{}()*.$/\\@^&|\r\n \t;:<>=[]+-,Eeä\u00A0\u2019\xD800";
    for (int round = 0; round < 2000; ++round) {
        std::u16string text;
        const int len = static_cast<int>(rng() % 40);
        for (int i = 0; i < len; ++i)
            text.push_back(alphabet[rng() % alphabet.size()]);
        TpsPasLex lexer;
        lexer.SetAsmCode(round % 2 == 0);
        lexer.SetOrigin(text);
        int steps = 0;
        int last = -1;
        while (lexer.TokenID() != ptNull && steps < 200) {
            // RunPos must grow strictly with each token, which proves every Next consumes input.
            // The step cap then only guards against a failure.
            EXPECT_GT(lexer.RunPos(), last);
            last = lexer.RunPos();
            lexer.Next();
            ++steps;
        }
        // ASSERT stops at the first round that did not reach ptNull, so one bad text is reported
        // instead of thousands.
        ASSERT_EQ(lexer.TokenID(), ptNull);
    }
}

// The look-ahead skips junk, so after "a" it yields b, and AheadNext then yields the point. The
// main lexer's own token stays "a" throughout.
TEST(Lexer, LookAheadDoesNotMoveTheLexer)
{
    TpsPasLex lexer;
    lexer.SetOrigin(u"a { c } b . c");
    lexer.InitAhead();
    EXPECT_EQ(S(lexer.AheadToken()), "b");
    lexer.AheadNext();
    EXPECT_EQ(lexer.AheadTokenID(), ptPoint);
    EXPECT_EQ(S(lexer.Token()), "a");
}

// A lexer that continues another one's scan (as the look-ahead parser's does) looks ahead in
// that shared text too, not in a text of its own.
TEST(Lexer, LookAheadAfterInitFromScansTheSharedText)
{
    TpsPasLex lexer;
    lexer.SetOrigin(u"a b\nc d");
    lexer.NextNoJunk();
    TpsPasLex follower;
    follower.InitFrom(lexer);
    follower.NextNoJunk();
    ASSERT_EQ(S(follower.Token()), "c");
    follower.InitAhead();
    EXPECT_EQ(S(follower.AheadToken()), "d");
    EXPECT_EQ(follower.AheadLex().PosXY(), (TTokenPoint{3, 2}));
    follower.AheadNext();
    EXPECT_EQ(follower.AheadTokenID(), ptNull);
    EXPECT_EQ(S(follower.Token()), "c");
}

// The snapshot is taken while on b. Restoring it brings back both the token and its position (1,
// 2), and scanning then resumes from there, reaching c again.
TEST(Lexer, StatusRoundTrip)
{
    TpsPasLex lexer;
    lexer.SetOrigin(u"a\nb c");
    lexer.NextNoJunk();
    const TpsPasLexStatus st = lexer.Status();
    lexer.NextNoJunk();
    EXPECT_EQ(S(lexer.Token()), "c");
    lexer.SetStatus(st);
    EXPECT_EQ(S(lexer.Token()), "b");
    EXPECT_EQ(lexer.PosXY(), (TTokenPoint{1, 2}));
    lexer.NextNoJunk();
    EXPECT_EQ(S(lexer.Token()), "c");
}

// SetLine is given a local string that stays alive for the whole test, and the first token is
// available at once, as with SetOrigin.
TEST(Lexer, LineScansSharedText)
{
    TpsPasLex lexer;
    const std::u16string line = u"x := 1;";
    lexer.SetLine(line);
    EXPECT_EQ(S(lexer.Token()), "x");
    lexer.NextNoJunk();
    EXPECT_EQ(lexer.TokenID(), ptAssign);
}

// ptTokenName returns the enumerator's name with its "pt" prefix, and TokenName returns it
// without. The enum-order checks and the count of 16 junk kinds over all TokenKindCount kinds fail
// if kinds are added, removed or reordered.
TEST(TokenVocabulary, Names)
{
    EXPECT_EQ(ptTokenName(ptSemiColon), "ptSemiColon");
    EXPECT_EQ(TokenName(ptSemiColon), "SemiColon");
    EXPECT_EQ(ptTokenName(ptAbort), "ptAbort");
    EXPECT_EQ(ptTokenName(ptXor), "ptXor");
    EXPECT_EQ(static_cast<int>(ptExperimental), static_cast<int>(ptFinal) + 1);
    EXPECT_EQ(static_cast<int>(ptIfOptDirect), static_cast<int>(ptIf) + 6);
    EXPECT_FALSE(IsTokenIDJunk(ptCompDirect));
    EXPECT_TRUE(IsTokenIDJunk(ptCRLFCo));
    int junk = 0;
    for (int i = 0; i < TokenKindCount; ++i)
        junk += IsTokenIDJunk(static_cast<TptTokenKind>(i)) ? 1 : 0;
    EXPECT_EQ(junk, 16);
}

} // namespace
