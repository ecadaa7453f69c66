// Statements and expressions, checked on whole small programs.
#include "ParseOutcome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace pas;
using namespace pastest;
using ::testing::ElementsAre;

namespace {

// The statement part of a program: "program P; begin " puts the body at column 18.
std::string Program(const char *body)
{
    // The body starts at column 18, so in "A B" the B is reported at column 20.
    return std::string("program P; begin ") + body + " end.";
}

class StatementFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(StatementFiles, FirstMessage)
{
    const FileCase &c = GetParam();
    // Sources that already start with "program" are used whole, as in the Labels case. All others
    // are wrapped as a statement part.
    const std::string source = std::string(c.source).starts_with("program")
                                   ? std::string(c.source)
                                   : Program(c.source);
    EXPECT_EQ(FirstError(source), c.expected) << source;
}

const FileCase kStatementFiles[] = {
    {"EmptyBlock", "", "OK"},
    {"EmptyStatement", ";", "OK"},
    {"TwoStatements", "A; B", "OK"},
    {"MissingSemicolon", "A B", "[1, 20] 'SemiColon' expected found 'B'"},
    {"NestedIfElse", "if A then if B then X else Y", "OK"},
    {"CaseWithElse", "case X of 1, 2: A; 3..5: ; else B; C end", "OK"},
    {"CaseOfStrings", "case C of 'a'..'z', '_': A; #0: ; end", "OK"},
    {"ForLoops", "for I := 1 to 10 do; for I := 10 downto 1 do; for S in L do;", "OK"},
    {"ForWithoutTo", "for I := 1 do", "[1, 29] InvalidForStatement found do"},
    {"ForOverQualifiedName", "for Self.I := A.Low to A.High do X", "OK"},
    {"TryExceptHandlers", "try A except on E: Exception do B; on EAbort do C; else D end", "OK"},
    {"TryExceptPlain", "try A except B; C end", "OK"},
    {"TryFinally", "try A finally B end", "OK"},
    {"TryWithoutHandler", "try A end", "[1, 24] InvalidTryStatement found end"},
    {"RaiseForms", "raise; raise E; raise E at Addr; raise Exception.Create('x')", "OK"},
    {"GenericDesignator", "X := TList<Integer>.Create; if A < B then C", "OK"},
    {"NestedGenericArguments", "X := TDictionary<string, TList<Integer>>.Create", "OK"},
    {"GenericCall", "X := Default<Integer>; Y := TArray.Sort<T>(A)", "OK"},
    {"ComparisonChain", "B := A = C = D; B := (A < C) and (D > E)", "OK"},
    {"AlignmentParameters", "Write(X:10:2); Writeln(S:W, Y)", "OK"},
    {"ColonOutsideBrackets", "X := A : B", "[1, 25] 'SemiColon' expected found ':'"},
    {"Designators", "P^.Next^.Value := nil; Obj.Items[1, 2].Name := 'x'; (A as TB).Run", "OK"},
    {"CallsAndDereference", "F(A)(B)^.C[1](D); TProc(P)(); Exit(1); Break", "OK"},
    {"AddressOperators", "X := @Foo; Y := @@Bar; @P := nil; Z := -A + not B * +C", "OK"},
    {"Operators", "X := A div B mod C shl 2 shr 1 and D or E xor F; Y := A / B - C * D", "OK"},
    {"InIsAs", "B := (X in [1..3]) or (O is TFoo); T := O as TFoo", "OK"},
    {"SetConstructors", "S := [1, 3..5]; S := []; Include(S, [A, B])", "OK"},
    {"StringParts", "S := 'a'#13#10'b' + #$41'c'", "OK"},
    {"DoubleQuotedString", "S := \"abc\"", "[1, 23] 'Identifier' expected found '\"'"},
    {"StringCast", "S := string(P) + 'x'; string(P) := S", "OK"},
    {"NumberNotALabel", "10;", "[1, 18] InvalidLabeledStatement found 10"},
    {"VarInsideBlock", "var X: Integer;", "[1, 18] 'End' expected found 'var'"},
    {"WithWhileRepeat", "with A, B.C do D; while A do B; repeat A; B until C", "OK"},
    {"Inherited", "inherited; inherited Create(A); inherited Items[1] := X", "OK"},
    {"Inline", "inline($90/$90/1)", "OK"},
    {"AnonymousMethods",
     "F := function(A: Integer): Integer begin Result := A end; P := procedure begin end; "
     "Run(procedure var I: Integer; begin I := 1 end)",
     "OK"},
    {"Asm", "asm mov eax, @@end; @@end: mov eax, @label; db \"x\" end", "OK"},
    {"AsmAtKeywordLabel", "asm jmp @begin; @begin: end; X := 1", "OK"},
    {"AsmWithoutEnd", "asm mov eax, 1 begin end", "[1, 33] 'End' expected found 'begin'"},
    {"Caret", "^", "[1, 18] 'SemiColon' expected found '^'"},
    {"UnclosedBracket", "X := (A", "[1, 26] 'RoundClose' expected found 'end'"},
    {"Labels", "program P; label 10, L; begin 10: A; L: goto 10; goto L end.", "OK"},
    {"NestedBlocks", "begin begin if A then begin B end else begin C end end end", "OK"},
    {"BlockUnterminated", "program P; begin A;", "[1, 20] 'End' expected found 'end of file'"},
};

// Each instance is named after its case, such as Grammar/StatementFiles.FirstMessage/ForWithoutTo.
INSTANTIATE_TEST_SUITE_P(Grammar, StatementFiles, ::testing::ValuesIn(kStatementFiles),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(StatementTrace, ElseBindsToTheInnerIf)
{
    // The else is entered while the inner IfStatement is still open, and both ifs close only after
    // it.
    EXPECT_THAT(TraceOf(Program("if A then if B then X else Y"), {"IfStatement", "ElseStatement"}),
                ElementsAre(">IfStatement", ">IfStatement", ">ElseStatement", "<ElseStatement",
                            "<IfStatement", "<IfStatement"));
}

TEST(StatementTrace, GenericTestDecidesBetweenArgumentsAndComparison)
{
    // The same "<" is read as generic arguments before ".Create" and as a comparison in "A < B
    // then". Each text enters only the matching rule.
    EXPECT_TRUE(Traces(Program("X := TList<Integer>.Create"), "TypeArgs"));
    EXPECT_FALSE(Traces(Program("X := TList<Integer>.Create"), "RelativeOperator"));
    EXPECT_TRUE(Traces(Program("if A < B then C"), "RelativeOperator"));
    EXPECT_FALSE(Traces(Program("if A < B then C"), "TypeArgs"));
}

TEST(StatementTrace, LookAheadAnswersAreRenewedForEveryText)
{
    // The second text puts a comparison where the first had generic arguments, at the same
    // offset and in the same lexer buffer: a cached answer from the first must not leak.
    RecordingParser p(true);
    // Both parses use one parser, so any answer kept from this text would still be there for the
    // next.
    EXPECT_EQ(FirstError(p, Program("X := A<B>.Create")), "OK");
    EXPECT_NE(std::find(p.Trace.begin(), p.Trace.end(), ">TypeArgs"), p.Trace.end());
    // The trace is cleared so that the next check sees only the second parse.
    p.Trace.clear();
    EXPECT_EQ(FirstError(p, Program("X := A<B; C := 1")), "OK");
    EXPECT_EQ(std::find(p.Trace.begin(), p.Trace.end(), ">TypeArgs"), p.Trace.end());
}

TEST(StatementTrace, AlignmentParametersOnlyInsideBrackets)
{
    // "X:10:2" enters AlignmentParameter once for ":10" and once for ":2". A colon outside
    // brackets never enters it.
    EXPECT_THAT(TraceOf(Program("Write(X:10:2)"), {"AlignmentParameter"}),
                ElementsAre(">AlignmentParameter", "<AlignmentParameter", ">AlignmentParameter",
                            "<AlignmentParameter"));
    EXPECT_TRUE(TraceOf(Program("X := A : B"), {"AlignmentParameter"}).empty());
}

TEST(StatementTrace, CaseSelectorsAndElse)
{
    // "1: ;" has an empty statement inside its selector, "2: A" has none, and the else branch
    // holds both B and C.
    EXPECT_THAT(TraceOf(Program("case X of 1: ; 2: A; else B; C end"),
                        {"CaseSelector", "EmptyStatement", "CaseElseStatement"}),
                ElementsAre(">CaseSelector", ">EmptyStatement", "<EmptyStatement",
                            "<CaseSelector", ">CaseSelector", "<CaseSelector",
                            ">CaseElseStatement", "<CaseElseStatement"));
}

TEST(StatementTrace, ExceptionHandlerWithAndWithoutVariable)
{
    // With "E:", the class type is entered inside ExceptionVariable. Without a variable, only the
    // class type is entered.
    EXPECT_THAT(TraceOf(Program("try A except on E: EFoo do B; on EBar do C end"),
                        {"ExceptionVariable", "ExceptionClassTypeIdentifier"}),
                ElementsAre(">ExceptionVariable", ">ExceptionClassTypeIdentifier",
                            "<ExceptionClassTypeIdentifier", "<ExceptionVariable",
                            ">ExceptionClassTypeIdentifier", "<ExceptionClassTypeIdentifier"));
}

TEST(StatementTrace, AdjacentStringPartsAreOneFactor)
{
    // The four parts 'a', #13, #10 and 'b' are each one StringConstSimple, inside a single
    // StringConst and Factor.
    EXPECT_THAT(TraceOf(Program("S := 'a'#13#10'b'"), {"Factor", "StringConst", "StringConstSimple"}),
                ElementsAre(">Factor", ">StringConst", ">StringConstSimple", "<StringConstSimple",
                            ">StringConstSimple", "<StringConstSimple", ">StringConstSimple",
                            "<StringConstSimple", ">StringConstSimple", "<StringConstSimple",
                            "<StringConst", "<Factor"));
}

TEST(StatementTrace, LabelAndAssignment)
{
    EXPECT_THAT(TraceOf("program P; label L; begin L: X := 1 end.",
                        {"LabeledStatement", "SimpleStatement", "AssignOp"}),
                ElementsAre(">LabeledStatement", ">SimpleStatement", ">AssignOp", "<AssignOp",
                            "<SimpleStatement", "<LabeledStatement"));
}

TEST(StatementAsm, AssemblerModeIsOnlyInsideTheBlock)
{
    // Inside asm a double-quoted string is one token; after the block the lexer is back in
    // its ordinary mode.
    RecordingParser p;
    // In assembler mode, "\"a b\"" is one token, so the statement parses. Afterwards the lexer
    // must be out of that mode.
    EXPECT_EQ(FirstError(p, Program("asm db \"a b\" end; X := 1")), "OK");
    EXPECT_FALSE(p.Lexer().AsmCode());
}

// Errors of rules that their callers never reach with a wrong token; a descendant may.
class Probe : public RecordingParser {
public:
    // Loads a text without running a parse. If the first token is junk, it moves on to the first
    // one that is not, so a rule starts on a real token as it would inside a parse.
    void Load(std::string_view source)
    {
        Lexer().SetOrigin(U(source));
        if (Lexer().IsJunk())
            Lexer().NextNoJunk();
    }
};

struct RuleError {
    void (TpsSimplePasPar::*rule)();
    const char *source;
    const char *message;
};

TEST(StatementRules, ReportTheirErrorNames)
{
    // Each rule is given a first token it does not accept, and its first message is checked.
    const RuleError cases[] = {
        {&TpsSimplePasPar::RelativeOperator, "+", "InvalidRelativeOperator found +"},
        {&TpsSimplePasPar::AdditiveOperator, "*", "InvalidAdditiveOperator found *"},
        {&TpsSimplePasPar::MultiplicativeOperator, "+", "InvalidMultiplicativeOperator found +"},
        {&TpsSimplePasPar::Number, "'x'", "InvalidNumber found 'x'"},
        {&TpsSimplePasPar::CharString, "+", "InvalidCharString found +"},
        {&TpsSimplePasPar::LabeledStatement, "begin", "InvalidLabeledStatement found begin"},
        {&TpsSimplePasPar::AtExpression, "x", "'EX:At' expected found 'x'"},
        {&TpsSimplePasPar::ExceptionHandler, "x", "'EX:On' expected found 'x'"},
    };
    for (const RuleError &c : cases) {
        Probe p;
        p.Load(c.source);
        // Some rules go on after reporting and reach the end of the text, which raises
        // ESyntaxError.
        try {
            (p.*c.rule)();
        } catch (const ESyntaxError &) {
            // The rule went on to the end of the text; its first message is what counts.
        }
        // ASSERT stops the test here, so front() is never taken on an empty list.
        ASSERT_FALSE(p.Errors().empty()) << c.source;
        EXPECT_EQ(p.Errors().front(), c.message);
    }
}

TEST(StatementRules, CharStringStopsAtIndex)
{
    // A resource string or GUID followed by index belongs to the caller.
    Probe p;
    // With index after "+", CharString stops before the "+" and leaves both for the caller.
    p.Load("'a' + index 3");
    p.CharString();
    EXPECT_EQ(p.Lexer().TokenID(), ptPlus);
    // "Index" in another case also stops the string. No message is reported for either text.
    p.Load("'a' Index 3");
    p.CharString();
    EXPECT_EQ(S(p.Lexer().Token()), "Index");
    EXPECT_TRUE(p.Messages.empty());
}

} // namespace
