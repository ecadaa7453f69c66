// Class, interface and object bodies, routine headings and their directives, checked on
// whole small units.
#include "ParseOutcome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace pas;
using namespace pastest;
using ::testing::ElementsAre;

namespace {

// A type section of a unit: "unit U; interface type " puts the first declaration at
// column 24.
std::string Types(const char *decls)
{
    // "TX = class class begin" puts begin at column 41, that is, 24 + 17.
    return std::string("unit U; interface type ") + decls + " implementation end.";
}

class ClassMemberFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(ClassMemberFiles, FirstMessage)
{
    // A source that already starts with unit or program is used as it is; any other source is
    // wrapped into a unit type section.
    const FileCase &c = GetParam();
    const std::string source = std::string(c.source).starts_with("unit") ||
                                       std::string(c.source).starts_with("program")
                                   ? std::string(c.source)
                                   : Types(c.source);
    // The expected value is "OK" for a clean parse, and otherwise the first message in the form
    // "[line, col] text".
    EXPECT_EQ(FirstError(source), c.expected) << source;
}

// Each row's name becomes the test name through the lambda in the suite, so names must be unique
// and valid as identifiers.
const FileCase kClassMemberFiles[] = {
    {"Helpers", "TH = class helper for TObject end; TR = record helper for Integer end; "
                "TI = class helper(TH) for TObject procedure P; end;",
     "OK"},
    {"ClassForms", "TA = class abstract(TBase) end; TS = class sealed end; TF = class(TA); "
                   "TG = class(TA) end; TE = class F: Integer; end experimental;",
     "OK"},
    {"ArrayPropertyDefault",
     "TL = class property Items[Index: Integer]: T read GetItem write SetItem; default; end;", "OK"},
    {"PropertySpecifiers",
     "TC = class property P: Integer index 1 read GetP write SetP stored False default 0; "
     "property Q: IFoo read FQ implements IFoo, IBar; property R: Integer read FR nodefault; "
     "property S: string read FS stored IsS; property T: Integer read F.X; "
     "property E: TNotify add AddE remove RemoveE; end;",
     "OK"},
    {"PropertyParameters",
     "TC = class property A[const I: Integer; var J: Integer; out K: Integer; L, M: string = 'x']"
     ": Integer read GetA; property B: Integer readonly; property C: Integer writeonly; end;",
     "OK"},
    {"InterfaceWithGuid",
     "IFoo = interface(IInterface) ['{00000000-0000-0000-C000-000000000046}'] procedure P; "
     "function F(A: Integer): Boolean; property Q: Integer read GetQ write SetQ; end;",
     "OK"},
    {"InterfaceForms", "IA = interface end; IB = interface(IA) end; IC = interface(IA); "
                       "ID = interface [Attr] procedure P; end;",
     "OK"},
    {"DispInterface",
     "ID = dispinterface ['{00000000-0000-0000-C000-000000000046}'] property X: Integer "
     "readonly dispid 1; function F: Integer; dispid 2; procedure P; dispid 3; end;",
     "OK"},
    {"ClassOperator", "TV = record class operator Add(A, B: TV): TV; class operator Implicit(A: "
                      "Integer): TV; inline; end;",
     "OK"},
    {"ClassVarConstProperty",
     "TC = class class var F: Integer; G: string; class const C = 1; class property P: "
     "Integer read F; class threadvar T: Integer; end;",
     "OK"},
    {"DirectiveWordAsFieldName", "TC = class var Name: Integer; Index: string; end;", "OK"},
    {"DirectiveWordAsConstantName", "TC = class const A = 1; Name = 'x'; end;", "OK"},
    {"MethodDirectives",
     "TC = class procedure P; overload; stdcall; virtual; abstract; function IFoo.Bar = DoBar; "
     "procedure IFoo.Baz = DoBaz; procedure M(var Msg); message WM_PAINT; "
     "function G: Integer; dynamic; final; procedure R; reintroduce; overload; "
     "class function H: Integer; static; procedure S; override; deprecated 'no'; end;",
     "OK"},
    {"Visibility",
     "TC = class strict private F: Integer; strict protected G: Integer; private public "
     "published automated protected H: Integer; end;",
     "OK"},
    {"ConstructorsAndFields",
     "TC = class(TBase, IFoo) private FX: Integer deprecated 'no'; FY, FZ: string platform; "
     "public constructor Create(AOwner: TComponent); reintroduce; destructor Destroy; override; "
     "end;",
     "OK"},
    {"Parameters",
     "TM = class procedure P(const A: Integer; var B; out C: string; D: Integer = 5; "
     "[Ref] const E: TObject); "
     "function F: TArray<Integer>; function G<T>(X: T): T; procedure Q(A: array of const; "
     "B: array of Integer; in C: Integer); function R: [Attr] Integer; end;",
     "OK"},
    {"ObjectType",
     "TOb = object(TBase) private F: Integer; public constructor Init; procedure P; virtual; "
     "property X: Integer read F; destructor Done; virtual; function G: Integer; end; "
     "TP = object end; TQ = object(TOb) end; TR = object(TOb);",
     "OK"},
    {"ObjectArrayPropertyDefault",
     "TOb = object property Items[I: Integer]: Integer read Get; default; end;", "OK"},
    {"NestedTypesAndAttributes",
     "TC = class type TInner = class end; const K = 1; var [Weak] FOwner: TObject; "
     "[Attr] procedure P; end;",
     "OK"},
    {"RoutineHeadingsAndDirectives",
     "unit U; interface procedure Y; external 'lib' name 'y'; "
     "function X(A: array of const): Integer; cdecl; varargs; "
     "procedure Z; stdcall; deprecated 'use W'; procedure W; external 'lib' index 3; "
     "function V: Integer; far; export; platform; implementation end.",
     "OK"},
    {"ImplementedRoutines",
     "program P; procedure Q; forward; procedure Q; begin end; function F(A: Integer): "
     "Integer; inline; begin Result := A end; procedure R; assembler; asm end; begin end.",
     "OK"},
    {"ClassWithoutMethodKind", "TX = class class begin end;",
     "[1, 41] InvalidClassMethodHeading found begin"},
    {"ClassFunctionWithoutOperator", "TX = class class Add(A: Integer): Integer; end;",
     "[1, 41] 'Operator' expected found 'Add'"},
    {"VisibilityWordAsFieldName", "TX = class private: Integer; end;",
     "[1, 42] 'End' expected found ':'"},
    {"ParameterWithoutType", "TX = class procedure P(A); end;", "[1, 48] 'Colon' expected found ')'"},
    {"FunctionWithoutResult", "TX = class function F; end;", "[1, 45] 'Colon' expected found ';'"},
    {"PropertyWithoutName", "TX = class property : Integer; end;",
     "[1, 44] 'Identifier' expected found ':'"},
    {"ClassUnterminated", "unit U; interface type TX = class procedure P;",
     "[1, 47] 'End' expected found 'end of file'"},
};

// Takes the test name from the row's name field instead of its index.
INSTANTIATE_TEST_SUITE_P(Grammar, ClassMemberFiles, ::testing::ValuesIn(kClassMemberFiles),
                         [](const auto &param) { return std::string(param.param.name); });

// ClassVisibility is entered once before each of the three members, even the two that have no
// visibility word.
TEST(ClassMemberTrace, MemberStepsInOrder)
{
    // Visibility, attribute group, field or constant by the look-ahead, then methods.
    EXPECT_THAT(TraceOf(Types("TC = class private [A] F: Integer; C = 1; procedure P; end;"),
                        {"ClassVisibility", "CustomAttribute", "ClassField",
                         "ConstantDeclaration", "ClassMethodOrProperty"}),
                ElementsAre(">ClassVisibility", "<ClassVisibility", ">CustomAttribute",
                            "<CustomAttribute", ">ClassField", "<ClassField",
                            ">ClassVisibility", "<ClassVisibility", ">ConstantDeclaration",
                            "<ConstantDeclaration", ">ClassVisibility", "<ClassVisibility",
                            ">ClassMethodOrProperty", "<ClassMethodOrProperty"));
}

TEST(ClassMemberTrace, MethodResolutionClause)
{
    // Only a clause of the form "IFoo.Bar = DoBar" goes through ClassMethodResolution; an ordinary
    // function heading does not.
    EXPECT_TRUE(Traces(Types("TC = class(TI, IFoo) function IFoo.Bar = DoBar; end;"),
                       "ClassMethodResolution"));
    EXPECT_FALSE(Traces(Types("TC = class function Bar: Integer; end;"), "ClassMethodResolution"));
}

// The first ClassField, for A, is read inside ClassMethodOrProperty. Name is read by a second
// ClassField outside it.
TEST(ClassMemberTrace, DirectiveWordFieldEndsTheVarSection)
{
    // The var section stops at Name; the member list then reads it as a field.
    EXPECT_THAT(TraceOf(Types("TC = class var A: Integer; Name: string; end;"),
                        {"ClassMethodOrProperty", "ClassField"}),
                ElementsAre(">ClassMethodOrProperty", ">ClassField", "<ClassField",
                            "<ClassMethodOrProperty", ">ClassField", "<ClassField"));
}

TEST(ClassMemberTrace, DefaultAfterTheSpecifiers)
{
    // In a class the storage repetition takes the default of an array property; an object
    // property ends with its semicolon, so its default is the array-property marker.
    EXPECT_TRUE(Traces(Types("TL = class property Items[I: Integer]: T read Get; default; end;"),
                       "StorageDefault"));
    EXPECT_TRUE(Traces(Types("TOb = object property Items[I: Integer]: T read Get; default; end;"),
                       "PropertyDefault"));
}

// A class operator goes through ClassClass and then ClassFunctionHeading, and its result type is
// read inside the heading.
TEST(ClassMemberTrace, ClassOperatorIsAFunctionHeading)
{
    EXPECT_THAT(TraceOf(Types("TV = record class operator Add(A, B: TV): TV; end;"),
                        {"ClassClass", "ClassFunctionHeading", "ReturnType"}),
                ElementsAre(">ClassClass", "<ClassClass", ">ClassFunctionHeading", ">ReturnType",
                            "<ReturnType", "<ClassFunctionHeading"));
}

// The "name" form goes through both ExternalDirective and ExternalDirectiveTwo, while the "index"
// form goes through IndexSpecifier.
TEST(ClassMemberTrace, ExternalWithNameAndIndex)
{
    const std::string name = "unit U; interface procedure Y; external 'lib' name 'y'; "
                             "implementation end.";
    EXPECT_TRUE(Traces(name, "ExternalDirective"));
    EXPECT_TRUE(Traces(name, "ExternalDirectiveTwo"));
    const std::string index = "unit U; interface procedure Y; external 'lib' index 3; "
                              "implementation end.";
    EXPECT_TRUE(Traces(index, "IndexSpecifier"));
}

// Gives the test a parser whose lexer can be set to a fragment so that one grammar rule can be
// called directly.
class Probe : public RecordingParser {
public:
    void Load(std::string_view source)
    {
        // SetOrigin resets the lexer, so one Probe can be loaded again, as the sign-and-value test
        // does.
        Lexer().SetOrigin(U(source));
        // Leading junk is skipped so the rule starts on the first real token.
        if (Lexer().IsJunk())
            Lexer().NextNoJunk();
    }
};

// A parameterless rule of TpsSimplePasPar, the fragment it is called on, and the first error it is
// expected to record.
struct RuleError {
    void (TpsSimplePasPar::*rule)();
    const char *source;
    const char *message;
};

TEST(ClassMemberRules, ReportTheirErrorNames)
{
    // Rules whose callers only reach them with a fitting token; a descendant may not.
    const RuleError cases[] = {
        {&TpsSimplePasPar::AccessSpecifier, "x", "InvalidAccessSpecifier found x"},
        {&TpsSimplePasPar::StorageSpecifier, "x", "InvalidStorageSpecifier found x"},
        {&TpsSimplePasPar::ProceduralDirective, "x", "InvalidProceduralDirective found x"},
        {&TpsSimplePasPar::DirectiveCalling, "virtual", "InvalidDirectiveCalling found virtual"},
        {&TpsSimplePasPar::DirectiveBinding, "cdecl", "InvalidDirectiveBinding found cdecl"},
        {&TpsSimplePasPar::Directive16Bit, "cdecl", "InvalidDirective16Bit found cdecl"},
        {&TpsSimplePasPar::InterfaceType, "class", "InvalidInterfaceType found class"},
        {&TpsSimplePasPar::ObjectMethodHeading, "property", "InvalidMethodHeading found property"},
        {&TpsSimplePasPar::ParameterFormal, "var", "InvalidParameter found var"},
        {&TpsSimplePasPar::ClassMethodHeading, "begin end", "InvalidClassMethodHeading found begin"},
        {&TpsSimplePasPar::PropertyDefault, "x", "'EX:Default' expected found 'x'"},
        {&TpsSimplePasPar::ClassHelper, "x", "'EX:Helper' expected found 'x'"},
    };
    // Each rule runs on a fresh Probe and gets a token its callers would never pass it.
    for (const RuleError &c : cases) {
        Probe p;
        p.Load(c.source);
        try {
            (p.*c.rule)();
        } catch (const ESyntaxError &) {
            // The rule went on to the end of the text; its first message is what counts.
        }
        // ASSERT stops the loop at once if no error was recorded, so front() is never called on an
        // empty list.
        ASSERT_FALSE(p.Errors().empty()) << c.source;
        EXPECT_EQ(p.Errors().front(), c.message);
    }
}

// ExternalDirectiveThree reads an optional minus sign and then a value. With "- 3" and with "x"
// alike, it stops on the semicolon.
TEST(ClassMemberRules, ExternalDirectiveThreeStepsSignAndValue)
{
    Probe p;
    p.Load("- 3 ;");
    p.ExternalDirectiveThree();
    EXPECT_EQ(p.Lexer().TokenID(), ptSemiColon);
    p.Load("x ;");
    p.ExternalDirectiveThree();
    EXPECT_EQ(p.Lexer().TokenID(), ptSemiColon);
}

} // namespace
