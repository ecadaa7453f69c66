// Type declarations and type expressions: which rule each form reaches, what parses, and
// the first error with its position where something does not.
#include "ParserTestHarness.h"
#include "PasParser.Thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace pas;
using namespace pastest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Result of one wrapped parse. Outcome starts as "OK" or as the thrown error, and the first
// reported error replaces either. Entered lists, in trace order, only the rule entries whose names
// were asked for.
struct Parsed {
    std::string outcome; // "OK", or the first error as "[line, col] message"
    std::vector<std::string> entered;
};

// Parses "unit A; interface <decls> implementation end." and keeps the entries of the
// named rules.
Parsed ParseInterface(std::string_view decls, const std::vector<std::string> &rules = {})
{
    RecordingParser p(true);
    const std::string source = "unit A; interface " + std::string(decls) + " implementation end.";
    std::string fatal;
    RunWithLargeStack([&] {
        try {
            p.Parse(source);
        } catch (const ESyntaxError &e) {
            // A thrown error keeps its column in the full source, unlike the reported messages
            // below. When the parser also reported an error, that message replaces this text.
            fatal = "[" + std::to_string(e.PosXY().Y) + ", " + std::to_string(e.PosXY().X) +
                    "] " + S(e.Message());
        }
    });
    Parsed out{fatal.empty() ? "OK" : fatal, {}};
    // Only the first message of type meError is kept. Other message types are passed over and
    // leave the outcome as it was.
    for (const ParserMessage &m : p.Messages)
        if (m.type == TMessageEventType::meError) {
            // Columns count from the start of the declarations.
            out.outcome = "[" + std::to_string(m.y) + ", " + std::to_string(m.x - 18) + "] " + m.text;
            break;
        }
    // Trace entries beginning with '>' mark a rule being entered. With the default empty rule list
    // nothing matches, and entered stays empty.
    for (const std::string &event : p.Trace)
        if (event[0] == '>' && std::find(rules.begin(), rules.end(), event.substr(1)) != rules.end())
            out.entered.push_back(event.substr(1));
    return out;
}

// Direct callees of the first call of the rule, in order.
std::vector<std::string> ChildrenOf(std::string_view decls, const std::string &rule)
{
    RecordingParser p(true);
    const std::string source = "unit A; interface " + std::string(decls) + " implementation end.";
    // Errors are not looked at here, because the test that calls this also checks through
    // ParseInterface that the text parses.
    RunWithLargeStack([&] { p.Parse(source); });
    std::vector<std::string> out;
    // When the rule is never entered, first is the end of the trace and the result is empty.
    const auto first = std::find(p.Trace.begin(), p.Trace.end(), ">" + rule);
    // Depth counts the rules open since the found entry: it becomes 1 for the rule itself, and
    // entries that reach 2 are its direct callees. Every event not starting with '>' is taken as a
    // rule leaving. For the sequence enter TypeKind, enter TypeId, enter X, then three leaves, the
    // depths run 1, 2, 3, 2, 1, 0, giving just {"TypeId"}. The walk stops at 0, so later calls of
    // the rule are not counted.
    int depth = 0;
    for (auto it = first; it != p.Trace.end(); ++it) {
        if ((*it)[0] == '>') {
            if (++depth == 2)
                out.push_back(it->substr(1));
        } else if (--depth == 0) {
            break;
        }
    }
    return out;
}

struct TypeCase {
    const char *decls;
    const char *outcome;
    std::vector<std::string> entered; // in order, among the rules of the table
};

// Each case is parsed once with the table's rule list as the filter. Both the outcome and the
// order of the entered rules must match, and the declaration text is streamed into each failure.
void ExpectTypeCases(const std::vector<std::string> &rules, const std::vector<TypeCase> &cases)
{
    for (const TypeCase &c : cases) {
        const Parsed got = ParseInterface(c.decls, rules);
        EXPECT_EQ(got.outcome, c.outcome) << c.decls;
        EXPECT_THAT(got.entered, ElementsAreArray(c.entered)) << c.decls;
    }
}

// TypeKind is in the filter so the cases show where a type expression is entered. The "type class"
// case gives ExplicitType then ClassType without TypeKind. "reference to Integer" fails at column
// 23, where Integer starts.
TEST(GrammarTypes, TypeDeclarationChoosesByTheTokenAfterEquals)
{
    ExpectTypeCases(
        {"ClassForward", "ClassReferenceType", "ClassType", "InterfaceForward", "InterfaceType",
         "DispInterfaceForward", "ObjectForward", "ObjectType", "PointerType", "ExplicitType",
         "TypeReferenceType", "AnonymousMethodType", "TypeKind"},
        {
            {"type TA = class;", "OK", {"ClassForward"}},
            {"type TB = class of TA;", "OK", {"ClassReferenceType"}},
            {"type TC = class(TA);", "OK", {"ClassType"}},
            {"type TD = class(TA) end;", "OK", {"ClassType"}},
            {"type TE = class sealed end;", "OK", {"ClassType"}},
            {"type TF = class abstract(TA) end;", "OK", {"ClassType"}},
            {"type I = interface;", "OK", {"InterfaceForward"}},
            {"type I = interface(IInterface) ['{00000000-0000-0000-0000-000000000000}'] procedure P; end;",
             "OK", {"InterfaceType"}},
            {"type D = dispinterface;", "OK", {"DispInterfaceForward"}},
            {"type D = dispinterface procedure P; end;", "OK", {"InterfaceType"}},
            {"type O = object;", "OK", {"ObjectForward"}},
            {"type O = object X: Integer; end;", "OK", {"ObjectType", "TypeKind"}},
            {"type P = ^Integer;", "OK", {"PointerType"}},
            {"type T = type Integer;", "OK", {"ExplicitType", "TypeKind"}},
            {"type T = type of Integer;", "OK", {"TypeReferenceType"}},
            // The look-ahead taken after the equals sign is not renewed after type.
            {"type T = type class(TObject) end;", "OK", {"ExplicitType", "ClassType"}},
            {"type F = reference to function: Boolean;", "OK", {"AnonymousMethodType"}},
            {"type F = reference to procedure(A: Integer);", "OK", {"AnonymousMethodType"}},
            {"type F = reference to Integer;", "[1, 23] 'SemiColon' expected found 'Integer'",
             {"AnonymousMethodType"}},
            // A class type is not a type expression.
            {"var X: class end;", "[1, 8] InvalidTypeKind found class", {"TypeKind"}},
            {"type T = ;", "[1, 10] InvalidTypeKind found ;", {"TypeKind"}},
            {"type T = array of Integer platform deprecated 'old';", "OK", {"TypeKind", "TypeKind"}},
        });
}

// Each row must parse, and then ChildrenOf lists the direct callees of the first call of the named
// rule. "type T = 0..9;" appears twice to check two levels: TypeKind reaching SimpleType, and
// SimpleType reaching OrdinalType.
TEST(GrammarTypes, SubrangeOrTypeDecision)
{
    struct Case {
        const char *decls;
        const char *rule;
        std::vector<std::string> children;
    };
    const Case cases[] = {
        {"type T = Integer;", "TypeKind", {"TypeId"}},
        {"type T = System.Integer;", "TypeKind", {"TypeId"}},
        // Only parsing past the identifier shows the two dots of a subrange.
        {"type T = Low(Byte)..High(Byte);", "TypeKind", {"SimpleExpression", "SimpleExpression"}},
        {"type T = A.B..C;", "TypeKind", {"SimpleExpression", "SimpleExpression"}},
        {"type T = TList<Integer>;", "TypeKind", {"TypeId"}},
        {"type T = 0..9;", "TypeKind", {"SimpleType"}},
        {"type T = 0..9;", "SimpleType", {"OrdinalType"}},
        {"type T = -1..1;", "SimpleType", {"OrdinalType"}},
        {"type T = 'a'..'z';", "SimpleType", {"OrdinalType"}},
        {"type T = 1.5;", "SimpleType", {"RealType"}},
        {"type T = nil;", "SimpleType", {"VariableReference"}},
        {"type T = (a, b = 5, c);", "TypeKind", {"EnumeratedType"}},
        {"type T = [0..3];", "TypeKind", {"SubrangeType"}},
        {"type T = string;", "TypeKind", {"TypeId"}},
        {"type T = ^Integer;", "TypeDeclaration", {"TypeName", "PointerType", "TypeDirective"}},
        {"var T: ^Integer;", "TypeKind", {"PointerType"}},
        {"var T: procedure;", "TypeKind", {"ProceduralType"}},
        {"var T: packed record end;", "TypeKind", {"StructuredType"}},
        {"type T = set of (a, b);", "OrdinalType", {"EnumeratedType"}},
        {"type T = set of 'a'..'z';", "OrdinalType", {"ConstantExpression", "ConstantExpression"}},
        {"type T = set of TE;", "OrdinalType", {"TypeId"}},
        {"type T = set of A..B;", "OrdinalType", {"ConstantExpression", "ConstantExpression"}},
        {"type T = set of Ord(A)..B;", "OrdinalType", {"ConstantExpression", "ConstantExpression"}},
        {"type T = set of A.B;", "OrdinalType", {"Expression"}},
        {"type T = array[[1..2]] of Byte;", "OrdinalType", {"SubrangeType"}},
        {"type T = array[0..3, Byte] of Char;", "ArrayBounds", {"ArrayDimension", "ArrayDimension"}},
        {"type T = array of Char;", "ArrayType", {"ArrayBounds", "TypeKind"}},
    };
    // Two separate parses run per row, so the outcome check and the callee walk do not share a
    // parser or its trace.
    for (const Case &c : cases) {
        EXPECT_EQ(ParseInterface(c.decls).outcome, "OK") << c.decls;
        EXPECT_THAT(ChildrenOf(c.decls, c.rule), ElementsAreArray(c.children)) << c.decls;
    }
}

TEST(GrammarTypes, SimpleTypes)
{
    // An empty expected list means none of the filtered rules was entered for that declaration.
    ExpectTypeCases(
        {"OrdinalIdentifier", "RealIdentifier", "StringIdentifier", "VariantIdentifier", "StringType",
         "FileType", "TypeArgs"},
        {
            {"var A: Integer; B: Double; C: AnsiString; D: OleVariant; E: string;", "OK",
             {"OrdinalIdentifier", "RealIdentifier", "StringIdentifier", "VariantIdentifier", "StringType"}},
            // ByteBool, Cardinal, LongBool and WordBool are plain identifiers to TypeSimple.
            {"var A: Cardinal; B: WordBool;", "OK", {}},
            {"var S: string[20];", "OK", {"StringType"}},
            {"var F: file; G: file of TR;", "OK", {"FileType", "FileType"}},
            {"var L: TList<Integer>;", "OK", {"TypeArgs", "OrdinalIdentifier"}},
            {"var D: TDictionary<string, TList<Integer>>;", "OK",
             {"TypeArgs", "StringType", "TypeArgs", "OrdinalIdentifier"}},
            {"var S: string[20;", "[1, 17] 'SquareClose' expected found ';'", {"StringType"}},
        });
}

TEST(GrammarTypes, ArrayOfConst)
{
    // array of const is a parameter type (read by TypeSimple), not a type expression.
    EXPECT_EQ(ParseInterface("procedure P(const A: array of const);").outcome, "OK");
    // Columns count from the declarations: const in "type TA = array of const;" starts at column
    // 20.
    EXPECT_EQ(ParseInterface("type TA = array of const;").outcome, "[1, 20] InvalidTypeKind found const");
    EXPECT_EQ(ParseInterface("type TA = packed array of string[20];").outcome, "OK");
    // packed followed by class fails in the structured-type rule, at column 15 where class starts.
    EXPECT_EQ(ParseInterface("var X: packed class end;").outcome, "[1, 15] InvalidStructuredType found class");
}

TEST(GrammarTypes, ProceduralTypes)
{
    // ProceduralDirectiveOf covers "of object" and ProceduralDirective covers the calling
    // convention. The cases accept both orders, and in TW the function type needs its colon and
    // result type before of.
    ExpectTypeCases(
        {"ProceduralType", "ProceduralDirectiveOf", "ProceduralDirective"},
        {
            {"type TP = procedure(A: Integer) of object; stdcall;", "OK",
             {"ProceduralType", "ProceduralDirectiveOf", "ProceduralDirective"}},
            // The semicolon before a directive belongs to the type.
            {"type TQ = function: Integer; cdecl; TR = procedure;", "OK",
             {"ProceduralType", "ProceduralDirective", "ProceduralType"}},
            {"type TS = procedure stdcall; TU = Integer;", "OK", {"ProceduralType", "ProceduralDirective"}},
            {"type TV = procedure; stdcall of object;", "OK",
             {"ProceduralType", "ProceduralDirective", "ProceduralDirectiveOf"}},
            {"type TW = function(X: Integer) of object;", "[1, 32] 'Colon' expected found 'of'",
             {"ProceduralType", "ProceduralDirectiveOf"}},
            {"var P: procedure of Integer;", "[1, 21] 'Object' expected found 'Integer'",
             {"ProceduralType", "ProceduralDirectiveOf"}},
        });
}

TEST(GrammarTypes, RecordsAndVariantParts)
{
    // RecordType is entered again for a record nested inside a variant. A VariantSection inside a
    // variant's brackets is entered before its own TagFieldTypeName. The last case fails at column
    // 36, where A follows the case label without a colon.
    ExpectTypeCases(
        {"RecordType", "VariantSection", "TagFieldTypeName", "RecordVariant", "FieldDeclaration"},
        {
            {"type TR = record A: Integer; case Tag: Byte of 0: (B: Word); 1: (C, D: Byte); end;", "OK",
             {"RecordType", "VariantSection", "TagFieldTypeName", "RecordVariant", "FieldDeclaration",
              "RecordVariant", "FieldDeclaration"}},
            {"type TR = record case Integer of 0, 1: (); 2: (X: record case Boolean of True: (Y: Byte) end); end;",
             "OK", {"RecordType", "VariantSection", "RecordVariant", "RecordVariant", "FieldDeclaration",
                    "RecordType", "VariantSection", "RecordVariant", "FieldDeclaration"}},
            {"type TR = record case Integer of 0: (A: Byte; case B: Byte of 1: (C: Word)); end;", "OK",
             {"RecordType", "VariantSection", "RecordVariant", "FieldDeclaration", "VariantSection",
              "TagFieldTypeName", "RecordVariant", "FieldDeclaration"}},
            {"type TR = record end; TH = record helper for Integer end;", "OK", {"RecordType", "RecordType"}},
            {"type TR = record;", "OK", {"RecordType"}},
            {"type TR = packed record A: Byte end;", "OK", {"RecordType"}},
            {"type TR = record case Integer of 0 A: Byte end;",
             "[1, 36] 'Colon' expected found 'A'",
             {"RecordType", "VariantSection", "RecordVariant", "FieldDeclaration"}},
        });
}

TEST(GrammarTypes, GenericsAndConstraints)
{
    // TypeId in the filter shows constraint types and type arguments being read as type
    // identifiers. The doubled comma parses, while a lone comma, or nothing after the colon, fails
    // on the token found.
    ExpectTypeCases(
        {"TypeParams", "ClassConstraint", "ConstructorConstraint", "RecordConstraint", "TypeId"},
        {
            {"type TL<T: class, constructor> = class end;", "OK",
             {"TypeParams", "ClassConstraint", "ConstructorConstraint"}},
            // ">=" written without a blank is split into ">" and "=".
            {"type TM<T>=class end;", "OK", {"TypeParams"}},
            {"type TN<K; V: record>=record end;", "OK", {"TypeParams", "RecordConstraint"}},
            {"type TG<T: IComparable<T>, constructor> = class end;", "OK",
             {"TypeParams", "TypeId", "TypeId", "ConstructorConstraint"}},
            {"type TP<[Attr] K, [Attr] V> = class end;", "OK", {"TypeParams"}},
            // The type-section look-ahead reads the attribute target with its own token
            // look-ahead, which must see the same text as the parser's.
            {"type TP<[type: A] K> = class end;", "OK", {"TypeParams"}},
            {"type TQ<T> = record end; TR = TQ<Integer>;", "OK",
             {"TypeParams", "TypeId", "TypeId"}},
            // The constraint list steps over every comma: an empty constraint is an error.
            {"type TX<T:,> = class end;", "[1, 11] 'Identifier' expected found ','", {"TypeParams"}},
            {"type TX<T: class,, constructor> = class end;", "OK",
             {"TypeParams", "ClassConstraint", "ConstructorConstraint"}},
            {"type TX<T: > = class end;", "[1, 12] 'Identifier' expected found '>'", {"TypeParams"}},
            {"type TX<T = class end;", "[1, 11] 'Greater' expected found '='", {"TypeParams"}},
        });
}

// A constraint list once looped on a comma it never stepped over.
TEST(GrammarTypes, ConstraintListRegressionEnds)
{
    // QB_FIXTURES gives the fixture directory. The assertion stops the test before any parse when
    // the file is missing or empty.
    std::ifstream in(std::filesystem::path(QB_FIXTURES) / "hangs" / "constraint-list-empty-constraint.pas");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());

    // Both parsers read the same text. The reporting parser collects the error messages, while the
    // plain one runs with no handler, so only where it stops is checked.
    RecordingParser reporting;
    TpsSimplePasPar plain; // no handler: every error is passed over and the rules go on
    RunWithLargeStack([&] {
        reporting.Parse(text.str());
        plain.Run(u"", std::u16string_view(U(text.str())));
    });
    EXPECT_THAT(reporting.Errors(), ElementsAre("'Identifier' expected found ','",
                                                "'Identifier' expected found '>'",
                                                "'Identifier' expected found ','"));
    EXPECT_EQ(reporting.Messages[0].y, 4);
    EXPECT_EQ(reporting.Messages[0].x, 8);
    // The plain parser's lexer standing at ptNull shows the parse reached the end of the text.
    EXPECT_EQ(plain.Lexer().TokenID(), ptNull);
}

} // namespace
