// Whole files, sections and declarations: what parses, and the first error with its
// position where something does not.
#include "ParseOutcome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace pas;
using namespace pastest;
using ::testing::ElementsAre;

namespace {

// Entries of the named rules in call order.
std::vector<std::string> Entered(std::string_view source, const std::vector<std::string> &rules)
{
    // The trace records a rule's entry as '>' followed by the rule name. Exits are marked with
    // '<', as the statement traces elsewhere show.
    RecordingParser p(true);
    FirstError(p, source);
    // Only entries of the listed rules are kept, with the '>' removed, and exits are dropped.
    // Repeats stay, so a rule entered twice appears twice in the result.
    std::vector<std::string> out;
    for (const std::string &event : p.Trace)
        if (event[0] == '>' && std::find(rules.begin(), rules.end(), event.substr(1)) != rules.end())
            out.push_back(event.substr(1));
    return out;
}

// An outcome is "OK", or the first message with its position as "[line, column]".
struct SourceCase {
    const char *source;
    const char *outcome;
};

// EXPECT rather than ASSERT lets every case run even after one fails, and the source is printed
// with any failure.
void ExpectOutcomes(const std::vector<SourceCase> &cases)
{
    for (const SourceCase &c : cases)
        EXPECT_EQ(FirstError(c.source), c.outcome) << c.source;
}

// Columns count from 1. In "program P begin end." the word 'begin' starts at column 11, where a
// semicolon was due. A missing final point is reported at column 21, one past the 20-character
// text, as 'end of file'.
TEST(GrammarFiles, KindsOfFile)
{
    ExpectOutcomes({
        {"", "OK"},
        {"program P; begin end.", "OK"},
        {"program P(Input, Output); begin end.", "OK"},
        {"program P; uses A in 'a.pas', B; var X: Integer; begin end.", "OK"},
        {"program P begin end.", "[1, 11] 'SemiColon' expected found 'begin'"},
        {"program P; begin end", "[1, 21] 'Point' expected found 'end of file'"},
        {"library L; uses A in 'a.pas'; exports F index 1 name 'f' resident, G; begin end.", "OK"},
        {"library L; procedure F; begin end; exports F; end.", "OK"},
        {"library L; var X: Integer; .", "[1, 28] 'End' expected found '.'"},
        {"package P; requires rtl, vcl.x; contains A in 'a.pas', B; end.", "OK"},
        {"package P; contains A; [Attr] end.", "OK"},
        {"package P; end.", "OK"},
        {"package P; requires rtl contains A; end.", "[1, 25] 'SemiColon' expected found 'contains'"},
        {"unit A; interface implementation end.", "OK"},
        {"unit A; interface implementation end", "[1, 37] 'Point' expected found 'end of file'"},
        {"unit A interface implementation end.", "[1, 8] 'SemiColon' expected found 'interface'"},
        {"unit A; implementation end.", "[1, 9] 'Interface' expected found 'implementation'"},
    });
}

// A unit may end with "implementation." or with an initialization part. A finalization part
// without initialization is rejected at column 34.
TEST(GrammarFiles, UnitHeadingsAndEndings)
{
    ExpectOutcomes({
        {"unit System.Generics.Tools; interface implementation end.", "OK"},
        {"unit A deprecated; interface implementation end.", "OK"},
        {"unit A deprecated 'use B' platform experimental; interface implementation end.", "OK"},
        // library is a reserved word, never a hint.
        {"unit A library; interface implementation end.", "[1, 8] 'SemiColon' expected found 'library'"},
        {"unit A; interface implementation begin end.", "OK"},
        {"unit A; interface implementation initialization X; finalization Y; end.", "OK"},
        {"unit A; interface implementation initialization end.", "OK"},
        {"unit A; interface implementation.", "OK"},
        {"unit A; interface implementation finalization end.",
         "[1, 34] 'Point' expected found 'finalization'"},
        {"unit A; interface implementation begin end", "[1, 43] 'Point' expected found 'end of file'"},
    });
}

// With interface-only set, a unit stops after its interface and a program after its heading. The
// garbage after that point is never read, so both outcomes are "OK".
TEST(GrammarFiles, InterfaceOnlyStopsAfterTheInterface)
{
    RecordingParser unit;
    unit.SetInterfaceOnly(true);
    EXPECT_EQ(FirstError(unit, "unit A; interface const X = 1; implementation !!! garbage"), "OK");
    RecordingParser program;
    program.SetInterfaceOnly(true);
    EXPECT_EQ(FirstError(program, "program P(Input); !!! garbage"), "OK");
}

// "in 'file'" is accepted in a program's uses clause. A unit rejects it in both its interface and
// its implementation, reporting at the 'in' token.
TEST(GrammarFiles, UsesClauses)
{
    ExpectOutcomes({
        {"unit A; interface uses System.SysUtils, B; implementation uses Winapi.Windows; end.", "OK"},
        {"unit A; interface uses B in 'b.pas'; implementation end.",
         "[1, 26] 'SemiColon' expected found 'in'"},
        {"unit A; interface implementation uses B in 'b.pas'; end.",
         "[1, 41] 'SemiColon' expected found 'in'"},
        {"program P; uses System.SysUtils in 'x\\sysutils.pas', B; begin end.", "OK"},
        {"unit A; interface uses B C; implementation end.", "[1, 26] 'SemiColon' expected found 'C'"},
        {"unit A; interface uses ; implementation end.", "[1, 24] 'Identifier' expected found ';'"},
    });
}

// A text with no heading is parsed as a fragment: declarations are parsed and other tokens are
// passed over.
TEST(GrammarFiles, HeaderlessFragments)
{
    ExpectOutcomes({
        {"const A = 1; B: Integer = 2; type T = Integer; var V: T;", "OK"},
        {"procedure P; begin end; function F: Integer; begin end;", "OK"},
        // Statements and stray tokens of a fragment are passed over one at a time.
        {"begin X := 1; end. ) ] ;;", "OK"},
        {"A = 1; B: Integer = 2; C; D := 3;", "OK"},
        {"label 1; exports F; threadvar T: Integer; resourcestring S = 'x';", "OK"},
        {"const A: = 1;", "[1, 10] InvalidTypeKind found ="},
    });
    // "X;" has neither "=" nor ":", so it starts no constant declaration. Only A and B are
    // entered: A through ConstantEqual and B through ConstantColon.
    EXPECT_THAT(Entered("A = 1; B: Integer = 2; X;", {"ConstantDeclaration", "ConstantEqual", "ConstantColon"}),
                ElementsAre("ConstantDeclaration", "ConstantEqual", "ConstantDeclaration", "ConstantColon"));
}

// A label section is not accepted in the interface part, so the error names the 'Implementation'
// that was due. In the implementation part it is accepted.
TEST(GrammarDeclarations, Sections)
{
    ExpectOutcomes({
        {"unit A; interface const A = 1; B: Integer = 2; C = 'x' deprecated; implementation end.", "OK"},
        {"unit A; interface const [Weak] A = 1; implementation end.", "OK"},
        {"unit A; interface const A; implementation end.",
         "[1, 26] InvalidConstantDeclaration found ;"},
        {"unit A; interface resourcestring S = 'a' + 'b' deprecated; T = 'c'; implementation end.", "OK"},
        {"unit A; interface var A, B: Integer; C: Integer absolute A; D: Integer = 5 platform; implementation end.", "OK"},
        {"unit A; interface threadvar T: Integer; implementation end.", "OK"},
        {"unit A; interface var A B: Integer; implementation end.",
         "[1, 25] 'Colon' expected found 'B'"},
        {"unit A; interface label 1; implementation end.",
         "[1, 19] 'Implementation' expected found 'label'"},
        {"unit A; interface implementation label 10, L1; end.", "OK"},
        {"unit A; interface implementation label ; end.", "[1, 40] InvalidLabelId found ;"},
        {"unit A; interface exports F; implementation exports G index 2 name 'g', H; end.", "OK"},
        {"unit A; interface implementation class var X: Integer; end.",
         "[1, 40] InvalidProcedureDeclarationSection found var"},
    });
}

// An identifier followed by "=" continues the type section. A bare identifier ends it, and in a
// unit's interface the next thing due is 'Implementation', reported at the X at column 37.
TEST(GrammarDeclarations, TypeSectionEndsAtAnIdentifierWithoutEquals)
{
    ExpectOutcomes({
        {"program P; type T = Integer; X = 1; begin end.", "OK"},
        {"unit A; interface type T = Integer; X; implementation end.",
         "[1, 37] 'Implementation' expected found 'X'"},
        {"unit A; interface type TL<T> = class end; TM<K, V: class> = record end; implementation end.", "OK"},
    });
    // The identifier after the section is left for the fragment, which passes over it.
    EXPECT_THAT(Entered("type T = Integer; X := 1; type U = Byte;", {"TypeSection", "TypeDeclaration"}),
                ElementsAre("TypeSection", "TypeDeclaration", "TypeSection", "TypeDeclaration"));
}

// A routine in the implementation without forward, external or another body-less directive needs a
// block. "procedure Y; end." fails where 'Begin' is due.
TEST(GrammarDeclarations, RoutinesAndTheirBodies)
{
    ExpectOutcomes({
        {"unit A; interface function X: Integer; forward; procedure Y; stdcall; overload; implementation end.", "OK"},
        {"unit A; interface implementation function X: Integer; forward; procedure Y; external 'lib' name 'y'; end.", "OK"},
        {"unit A; interface implementation procedure Y; end.", "[1, 47] 'Begin' expected found 'end'"},
        {"unit A; interface implementation procedure Y; var X: Integer; begin end; end.", "OK"},
        {"unit A; interface implementation procedure P; inline; begin end; end.", "OK"},
        {"unit A; interface implementation procedure P; asm mov eax, 1 end; end.", "OK"},
        {"unit A; interface implementation procedure TList<T>.Add(const A: T); begin end; end.", "OK"},
        {"unit A; interface implementation class operator TR.Add(A, B: TR): TR; begin end; end.", "OK"},
        {"unit A; interface implementation class procedure TC.P; begin end; end.", "OK"},
        {"unit A; interface implementation constructor TC.Create; begin inherited; end; end.", "OK"},
        {"unit A; interface implementation function F; begin end; end.", "OK"},
        {"unit A; interface implementation function F Integer; begin end; end.",
         "[1, 45] 'Colon' expected found 'Integer'"},
        {"unit A; interface implementation procedure P; procedure Q; begin end; begin Q; end; end.", "OK"},
        {"unit A; interface [Attr] procedure P; implementation [Attr(1)] procedure P; begin end; end.", "OK"},
    });
    // Three routines take three paths: forward enters ForwardDeclaration, external enters
    // ProceduralDirective, and only F, which has a body, enters Block.
    EXPECT_THAT(Entered("procedure P; forward; procedure Q; external 'x'; function F: Integer; begin end;",
                        {"ForwardDeclaration", "ProceduralDirective", "Block"}),
                ElementsAre("ForwardDeclaration", "ProceduralDirective", "Block"));
    // Each name part (TA, B, C) gets its own ObjectNameOfMethod entry, and the "<T>" after B
    // enters TypeParams before C is reached.
    EXPECT_THAT(Entered("procedure TA.B<T>.C; begin end;", {"ObjectNameOfMethod", "TypeParams"}),
                ElementsAre("ObjectNameOfMethod", "ObjectNameOfMethod", "TypeParams", "ObjectNameOfMethod"));
}

// Attribute lists may stand before a section word and before a declaration, may repeat, and may
// carry a target such as "type:" or "result:".
TEST(GrammarDeclarations, Attributes)
{
    ExpectOutcomes({
        {"unit A; interface [A] type [B] T = class end; implementation end.", "OK"},
        {"unit A; interface type [Attr(1, 'a'), Other] [Third()] T = class end; implementation end.", "OK"},
        {"unit A; interface type [Attr(Name = 2, Other = 'x')] T = class end; implementation end.", "OK"},
        {"unit A; interface type [Attr(1, Name = 2)] T = class end; implementation end.", "OK"},
        {"unit A; interface type [type: A, B] [result: C] T = class end; implementation end.", "OK"},
        {"unit A; interface type [A(] T = class end; implementation end.", "[1, 27] 'RoundClose' expected found ']'"},
        {"unit A; interface type [A T = class end; implementation end.",
         "[1, 27] 'SquareClose' expected found 'T'"},
    });
    // A(1, 2) enters PositionalArgument once for each value, and B(N = 1) enters NamedArgument
    // once.
    EXPECT_THAT(Entered("const [A(1, 2), B(N = 1)] X = 1;",
                        {"Attribute", "PositionalArgument", "NamedArgument"}),
                ElementsAre("Attribute", "PositionalArgument", "PositionalArgument", "Attribute",
                            "NamedArgument"));
}

// Each recursive declaration or type form, nested far past the limit, ends the parse with
// the nesting error instead of exhausting the stack.
TEST(GrammarDeclarations, DeepNestingEndsWithAnError)
{
    auto repeat = [](const std::string &s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // 3000 levels are used for every form below.
    const int n = 3000;
    // Each form drives one recursive path: dynamic arrays, parenthesised constants, nested
    // records, records inside variant parts, nested case parts in a variant, generic arguments,
    // generic constraints, nested routines and dotted method names.
    const std::string forms[] = {
        "var X: " + repeat("array of ", n) + "B;",
        "const X: T = " + repeat("(", n) + "1" + repeat(")", n) + ";",
        "type T = " + repeat("record X: ", n) + "Integer" + repeat(" end", n) + ";",
        "type T = record case Integer of " + repeat("1: (X: record case Integer of ", n) + "1: ()" +
            repeat(" end)", n) + " end;",
        "type T = record case Integer of 1: (" + repeat("case B: Byte of 1: (", n) + repeat(")", n) + ") end;",
        "var X: " + repeat("TList<", n) + "B" + repeat(">", n) + ";",
        "type T<X: " + repeat("TA<", n) + "B" + repeat(">", n) + "> = class end;",
        repeat("procedure P; ", n) + repeat("begin end; ", n),
        "procedure " + repeat("A.", n) + "B; begin end;",
    };
    for (const std::string &form : forms) {
        const std::string outcome = FirstError(form);
        // The message carries its position prefix, so only the ending is checked. Only the first
        // 60 characters of the form are printed, to keep failure output short.
        EXPECT_TRUE(outcome.ends_with("] Nesting too deep")) << form.substr(0, 60) << ": " << outcome;
    }
}

// Errors that the declaration rules report only when called where they do not apply (a
// descendant may call them so); the grammar itself reaches them only through its own
// choices.
TEST(GrammarDeclarations, ErrorsOfTheRulesThemselves)
{
    // Each rule is a member with no arguments, called directly so that it meets a token it does
    // not accept.
    struct Case {
        void (TpsSimplePasPar::*rule)();
        const char *source;
        const char *error;
    };
    const Case cases[] = {
        {&TpsSimplePasPar::InterfaceDeclaration, "begin", "InvalidInterfaceDeclaration found begin"},
        {&TpsSimplePasPar::DeclarationSection, "begin", "InvalidDeclarationSection found begin"},
        {&TpsSimplePasPar::ConstSection, "var", "InvalidConstSection found var"},
        {&TpsSimplePasPar::VarSection, "const", "InvalidVarSection found const"},
        {&TpsSimplePasPar::ProcedureDeclarationSection, "X", "InvalidProcedureDeclarationSection found X"},
        {&TpsSimplePasPar::MethodKind, "X", "InvalidProcedureMethodDeclaration found X"},
        {&TpsSimplePasPar::ExportedHeading, "X", "InvalidExportedHeading found X"},
        {&TpsSimplePasPar::LabelId, "'x'", "InvalidLabelId found 'x'"},
    };
    for (const Case &c : cases) {
        RecordingParser p;
        // Setting the origin loads the text without a Run, so the rule starts on the first token.
        p.Lexer().SetOrigin(U(c.source));
        (p.*c.rule)();
        // Exactly one error is expected, and the current token must still be the whole source: the
        // rule reports without consuming anything.
        EXPECT_THAT(p.Errors(), ElementsAre(c.error)) << c.source;
        EXPECT_EQ(S(p.Lexer().Token()), c.source) << "nothing is consumed";
    }
}

} // namespace
