/*
 * Tests the parser's framework through Probe, a RecordingParser that loads text straight into its
 * lexer and exposes the error calls. Each report reaches the Messages list of RecordingParser
 * through the message callback, so tests check text, type, column and line there, and check
 * whether the current token moved. The cases cover reporting and raising errors, optional
 * semicolons, error names, compiler directives, byte order marks in Run, and the look-ahead copy.
 */
#include "ParserTestHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

using namespace pas;
using namespace pastest;
using ::testing::ElementsAre;

namespace {

// Gives tests access to the stepping and error operations on a text of their own.
class Probe : public RecordingParser {
public:
    // Puts the text into the lexer and leaves the current token on the first significant one,
    // without running any grammar rule.
    void Load(std::string_view source)
    {
        Lexer().SetOrigin(U(source));
        // Without this skip, "  x := 1" would start on the leading spaces, and the reports below
        // would name the space instead of 'x'.
        if (Lexer().IsJunk())
            Lexer().NextNoJunk();
    }
    using TpsSimplePasPar::Expected;
    using TpsSimplePasPar::ExpectedEx;
    using TpsSimplePasPar::SynError;
    // Hands out the parser from Ahead, so a test can step it while p stays where it is.
    TpsSimplePasPar &AheadParser() { return Ahead(); }
};

// A mismatch reports an meError at the token and leaves it current; a match consumes it, so 'x' as
// ptIdentifier moves the lexer on to ":=".
TEST(ParserErrors, ExpectedReportsAndDoesNotConsume)
{
    Probe p;
    p.Load("  x := 1");
    p.Expected(ptSemiColon);
    ASSERT_EQ(p.Messages.size(), 1u);
    EXPECT_EQ(p.Messages[0].type, TMessageEventType::meError);
    // The column is 1-based: two spaces come before 'x', so x is 3.
    EXPECT_EQ(p.Messages[0].text, "'SemiColon' expected found 'x'");
    EXPECT_EQ(p.Messages[0].x, 3);
    EXPECT_EQ(p.Messages[0].y, 1);
    EXPECT_EQ(S(p.Lexer().Token()), "x");
    p.Expected(ptIdentifier);
    EXPECT_EQ(p.Lexer().TokenID(), ptAssign);
}

// ExpectedEx matches on the word's directive kind: "index" is that directive, so the second call
// consumes it and reaches ptNull without a new error.
TEST(ParserErrors, ExpectedExComparesTheDirectiveWord)
{
    Probe p;
    p.Load("x index");
    p.ExpectedEx(ptIndex);
    EXPECT_THAT(p.Errors(), ElementsAre("'EX:Index' expected found 'x'"));
    p.NextToken();
    p.ExpectedEx(ptIndex);
    EXPECT_EQ(p.Lexer().TokenID(), ptNull);
    EXPECT_EQ(p.Errors().size(), 1u);
}

// SynError names the error and the token without quotes, and does not consume the token.
TEST(ParserErrors, SynErrorNamesTheError)
{
    Probe p;
    p.Load(";");
    p.SynError(TpsParseError::InvalidTypeKind);
    EXPECT_THAT(p.Errors(), ElementsAre("InvalidTypeKind found ;"));
    EXPECT_EQ(p.Lexer().TokenID(), ptSemiColon);
}

TEST(ParserErrors, ExpectedAtTheEndRaises)
{
    Probe p;
    p.Load("\n  ");
    try {
        p.Expected(ptPoint);
        FAIL() << "no exception";
    } catch (const ESyntaxError &e) {
        EXPECT_EQ(S(e.Message()), "'Point' expected found 'end of file'");
        EXPECT_STREQ(e.what(), "'Point' expected found 'end of file'");
        EXPECT_EQ(e.PosXY(), (TTokenPoint{3, 2}));
    }
    // The error is raised whether or not anybody listens.
    TpsSimplePasPar silent;
    silent.Lexer().SetOrigin(u"");
    EXPECT_THROW(silent.ExpectedEx(ptIndex), ESyntaxError);
    EXPECT_THROW(silent.ExpectedFatal(ptIndex), ESyntaxError);
}

// ExpectedFatal raises even when a token is present, with the same message form as a report.
TEST(ParserErrors, ExpectedFatalNamesTheFoundToken)
{
    Probe p;
    p.Load("x");
    try {
        p.ExpectedFatal(ptSemiColon);
        FAIL() << "no exception";
    } catch (const ESyntaxError &e) {
        EXPECT_EQ(S(e.Message()), "'SemiColon' expected found 'x'");
    }
}

// Each of these tokens can close a statement list, so Semicolon accepts its absence there; any
// other token, such as "begin", gets the SemiColon error.
TEST(ParserErrors, SemicolonIsOptionalBeforeClosers)
{
    for (const char *closer : {"else", "end", "except", "finalization", "finally", ")", "until"}) {
        Probe p;
        p.Load(closer);
        p.Semicolon();
        EXPECT_TRUE(p.Messages.empty()) << closer;
    }
    Probe p;
    p.Load("begin");
    p.Semicolon();
    EXPECT_THAT(p.Errors(), ElementsAre("'SemiColon' expected found 'begin'"));
}

TEST(ParserErrors, ErrorNames)
{
    EXPECT_EQ(ParserErrorName(TpsParseError::InvalidAdditiveOperator), "InvalidAdditiveOperator");
    EXPECT_EQ(ParserErrorName(TpsParseError::InvalidForStatement), "InvalidForStatement");
    EXPECT_EQ(ParserErrorName(TpsParseError::InvalidVarSection), "InvalidVarSection");
    EXPECT_EQ(ParserErrorName(TpsParseError::vchInvalidIncludeFile), "vchInvalidIncludeFile");
}

// The text of an {$IFOPT} block is passed over with the directive, so "b" never appears. The three
// reports are meNotSupported and carry the whole directive, with {$R} at column 3 after "a ".
TEST(ParserDirectives, UnsupportedDirectivesAreReportedAndPassedOver)
{
    Probe p;
    p.Load("a {$R *.res} {$IFOPT X+}b{$ENDIF} {$HINTS OFF}c");
    p.NextToken();
    EXPECT_EQ(S(p.Lexer().Token()), "c");
    ASSERT_EQ(p.Messages.size(), 3u);
    for (const auto &m : p.Messages)
        EXPECT_EQ(m.type, TMessageEventType::meNotSupported);
    EXPECT_EQ(p.Messages[0].text, "Currently not supported {$R *.res}");
    EXPECT_EQ(p.Messages[0].x, 3);
    EXPECT_EQ(p.Messages[1].text, "Currently not supported {$IFOPT X+}");
    EXPECT_EQ(p.Messages[2].text, "Currently not supported {$HINTS OFF}");
}

// X is undefined, so "b" is the first token; {$DEFINE Y} then makes the second block active, and
// no message is written.
TEST(ParserDirectives, ConditionalDirectivesNeverReachTheGrammar)
{
    Probe p;
    p.Load("{$IFDEF X}a{$ELSE}b{$ENDIF}{$DEFINE Y}{$IFDEF Y}c{$ENDIF}");
    EXPECT_EQ(S(p.Lexer().Token()), "b");
    p.NextToken();
    EXPECT_EQ(S(p.Lexer().Token()), "c");
    p.NextToken();
    EXPECT_EQ(p.Lexer().TokenID(), ptNull);
    EXPECT_TRUE(p.Messages.empty());
}

// LastNoJunkPos is 0 in each byte case, so a UTF-8 mark is skipped and the UTF-16 mark is taken as
// the encoding rather than as a character.
TEST(ParserRun, ByteOrderMarks)
{
    const std::string kUnit = "unit A; interface implementation end.";
    struct Case {
        std::string bytes;
        bool stringStream;
        int firstTokenPos;
        const char *firstToken;
    };
    // The explicit length 4 keeps the trailing zero byte, which completes the UTF-16 unit for 'x'.
    const std::string utf16le("\xFF\xFEx\0", 4);
    for (const Case &c : {Case{"\xEF\xBB\xBF" + kUnit, false, 0, "unit"}, Case{kUnit, false, 0, "unit"},
                          Case{utf16le, false, 0, "x"}}) {
        RecordingParser p;
        p.Run(u"", std::string_view(c.bytes));
        EXPECT_EQ(p.LastNoJunkPos(), c.firstTokenPos);
    }
    // A UTF-16 string stream keeps its mark as a character.
    RecordingParser p;
    p.Run(u"", std::u16string_view(u"\uFEFFx"));
    EXPECT_EQ(p.Lexer().Origin()[0], u'\uFEFF');
}

TEST(ParserRun, LastNoJunkIsTheFirstSignificantToken)
{
    RecordingParser p;
    // Counting UTF-16 units: "{ c }" covers 0 to 4, CRLF 5 and 6, two spaces 7 and 8, "// x" 9 to
    // 12, CRLF 13 and 14, a space 15, "(* y *)" 16 to 22, and a space 23, so "unit" starts at 24.
    p.Run(u"", std::u16string_view(u"{ c }\r\n  // x\r\n (* y *) unit A; interface implementation end."));
    EXPECT_EQ(p.LastNoJunkPos(), 24);
    EXPECT_EQ(p.LastNoJunkLen(), 4);
}

TEST(ParserRun, EmptyTextReportsNothing)
{
    RecordingParser p;
    EXPECT_NO_THROW(p.Parse(""));
    EXPECT_TRUE(p.Messages.empty());
}

// The look-ahead starts after "a", passes over the inactive "c" by itself, and leaves p's define
// stack at 0.
TEST(ParserLookAhead, CopyStartsAfterTheCurrentToken)
{
    Probe p;
    p.Load("a {$IFDEF NOPE} c {$ENDIF} d e");
    p.InitAhead();
    TpsSimplePasPar &ahead = p.AheadParser();
    ahead.NextToken();
    EXPECT_EQ(S(ahead.Lexer().Token()), "d");
    ahead.NextToken();
    EXPECT_EQ(S(ahead.Lexer().Token()), "e");
    EXPECT_EQ(S(p.Lexer().Token()), "a");
    EXPECT_EQ(p.Lexer().DefineStack(), 0);
    // Re-positioned by every call, and reused.
    p.NextToken();
    // After p moves on to "d", InitAhead returns the same object, which now starts after "d".
    p.InitAhead();
    EXPECT_EQ(&p.AheadParser(), &ahead);
    ahead.NextToken();
    EXPECT_EQ(S(ahead.Lexer().Token()), "e");
}

} // namespace
