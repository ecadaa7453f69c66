// Pascal text to unit model through the syntax-tree XML, one family of constructs per test.

#include "TempFolder.h"
#include "uHelper.SyntaxNode.h"
#include "uParser.h"
#include "uSerializerJDO.h"
#include "uUnit.h"

#include "PasParser.SyntaxTree.h"
#include "PasParser.Thread.h"
#include "PasParser.h"

#include <gtest/gtest.h>

using namespace ci;
using namespace citest;
using TUnitSection = TUnit::TUnitSection;

namespace {

// Parses Pascal text into the syntax-tree XML string. The platform name becomes a defined
// conditional symbol, as PlatformNameIsAConditionalSymbol shows. The work runs inside
// pas::RunWithLargeStack, and xml is read only after that call returns.
std::string Xml(std::string_view source, std::string_view platform = "MSWINDOWS")
{
    std::string xml;
    pas::RunWithLargeStack([&] { xml = TSyntaxNodeHelper::ParseText(source, platform); });
    return xml;
}

// Parses and loads the unit model in one step, on the large stack like Xml. The result is null
// when the text gives no unit, for example an empty string.
std::unique_ptr<TUnit> Read(std::string_view source, std::string_view platform = "MSWINDOWS")
{
    std::unique_ptr<TUnit> unit;
    pas::RunWithLargeStack([&] { unit = TUnit::LoadFromASTXml(TSyntaxNodeHelper::ParseText(source, platform)); });
    return unit;
}

std::string Unit(std::string_view interface, std::string_view implementation = "")
{
    return "unit U;\ninterface\n" + std::string(interface) + "\nimplementation\n" + std::string(implementation) +
           "\nend.\n";
}

// Compact forms of the model, so that a whole list is compared at once.
std::string Items(const std::vector<TUnitItem> &items)
{
    // Joins each item as name:type=value with " | " between items. An empty type or value leaves
    // its slot blank, so an untyped constant Max reads "Max:=10".
    std::string text;
    for (const TUnitItem &item : items)
        text += (text.empty() ? "" : " | ") + item.FName + ":" + item.FType + "=" + item.FValue;
    return text;
}

std::string Parameters(const TMethod &method)
{
    // Joins each parameter as "kind name: type" with "; " between parameters. A parameter with no
    // kind starts with a space, so a plain X: Integer gives " X: Integer".
    std::string text;
    for (const TParameter &parameter : method.Parameters())
        text += (text.empty() ? "" : "; ") + parameter.FKind + " " + parameter.FName + ": " + parameter.FType;
    return text;
}

// Routine names in model order, separated by single spaces.
std::string Names(const std::vector<std::unique_ptr<TMethod>> &methods)
{
    std::string text;
    for (const auto &method : methods)
        text += (text.empty() ? "" : " ") + method->Name();
    return text;
}

// Type names in model order, separated by single spaces; same format as the routine overload.
std::string Names(const std::vector<std::unique_ptr<TUnit>> &types)
{
    std::string text;
    for (const auto &type : types)
        text += (text.empty() ? "" : " ") + type->Name();
    return text;
}

// The visibility of each section of a unit or type, in the order the model keeps them.
std::vector<TSection> Visibilities(const TUnit &unit)
{
    std::vector<TSection> sections;
    for (const auto &section : unit.Sections())
        sections.push_back(section->Section());
    return sections;
}

// EXPECT rather than ASSERT lets the test go on after a count mismatch. at(0) then throws
// std::out_of_range when there is no section, so an empty model still fails instead of reading
// past the vector.
const TUnitSection &OnlySection(const TUnit &unit)
{
    EXPECT_EQ(unit.Sections().size(), 1u);
    return *unit.Sections().at(0);
}

// Looks only in the single section's types. It throws instead of returning null, so a missing type
// fails the test instead of being dereferenced.
const TUnit &Type(const TUnit &unit, std::string_view name)
{
    for (const auto &type : OnlySection(unit).Classes())
        if (type->Name() == name)
            return *type;
    throw std::runtime_error("no type " + std::string(name));
}

// --- the unit and its uses ---------------------------------------------------------------

TEST(Reader, UnitNameAndUsesOfBothPartsSorted)
{
    // Both uses clauses list Beta. The interface also mixes a dotted name and a lower-case name,
    // to show the merged, sorted list.
    const auto unit = Read("unit My.Dotted.Name;\ninterface\nuses Zeta, System.Classes, alpha, Beta;\n"
                           "const X = 1;\nimplementation\nuses Beta, Math;\nend.\n");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->Name(), "My.Dotted.Name");
    EXPECT_EQ(unit->UnitType(), TUnitType::utUnit);
    EXPECT_EQ(unit->TypeA(), "");
    EXPECT_EQ(unit->GetParent(), "");
    EXPECT_EQ(unit->ParentSection(), nullptr);
    // Ordinal order: upper case before lower case; a unit named twice stays twice.
    EXPECT_EQ(unit->UsesList(), (std::vector<std::string>{"Beta", "Beta", "Math", "System.Classes", "Zeta", "alpha"}));
    // A unit keeps a single section for its interface declarations, and that section has no
    // visibility.
    EXPECT_EQ(Visibilities(*unit), std::vector<TSection>{TSection::scNone});
}

TEST(Reader, InterfaceWithoutDeclarationsKeepsTheImplementationRoutines)
{
    // An empty interface and an interface holding only a uses clause must give the same model.
    for (const char *interface : {"", "uses SysUtils;"}) {
        SCOPED_TRACE(interface);
        const auto unit = Read(Unit(interface, "procedure P;\nvar\n  Bravo: Integer;\nbegin\nend;"));
        ASSERT_NE(unit, nullptr);
        // One unit-level section, holding nothing but the routines with bodies.
        const TUnitSection &section = OnlySection(*unit);
        EXPECT_EQ(section.Section(), TSection::scNone);
        EXPECT_EQ(Names(section.MethodsDescription()), "P");
        EXPECT_TRUE(section.Consts().empty() && section.Variables().empty() && section.Methods().empty() &&
                    section.Classes().empty());
        // Routine bodies are kept apart from the declarations, so unit-level completion lists
        // nothing here.
        EXPECT_TRUE(unit->ToList(false, true).empty());
        EXPECT_TRUE(unit->GetVariables(false, false).empty());
        // The body begins on line 8.
        const TMethod *routine = unit->MethodsDescription({1, 8});
        ASSERT_NE(routine, nullptr);
        // The local variable keeps its type and an empty value.
        EXPECT_EQ(Items(routine->Variables()), "Bravo:Integer=");
    }
    // Without routines either, the unit keeps no section.
    const auto bare = Read(Unit("uses SysUtils;", ""));
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->Sections().empty());
}

// The cache keeps them too, in the format it always had; a file written before, without them,
// still reads as the unit without sections it held.
TEST(Reader, ImplementationRoutinesOfAnEmptyInterfaceSurviveTheCache)
{
    const auto unit = Read("unit V1;\ninterface\nimplementation\nprocedure P;\nvar\n  Bravo: Integer;\n"
                           "begin\nend;\nend.\n");
    ASSERT_NE(unit, nullptr);
    const TSerializerJDO serializer;
    const std::string text = serializer.Marshal(*unit);
    // The exact JSON is compared, so any change to field names or field order in the serializer
    // shows up here.
    EXPECT_EQ(text, R"({"FName":"V1","FType":"","FParent":"","FUnitType":0,"FSections":[{"FSection":4,)"
                    R"("FMethodsDescription":[{"FName":"P","FReturnTypeType":"","FKind":"procedure","FClass":false,)"
                    R"("FStatements":{"FBeginX":1,"FBeginY":7,"FEndX":4,"FEndY":8},)"
                    R"("FVariables":[{"FName":"Bravo","FType":"Integer","FValue":""}]}]}]})");
    const auto read = serializer.UnMarshal(text);
    ASSERT_NE(read, nullptr);
    // Writing, reading back and writing again must give identical text.
    EXPECT_EQ(serializer.Marshal(*read), text);
    // Lookup by position works on the model read back from the cache, not only on a freshly parsed
    // one.
    const TMethod *routine = read->MethodsDescription({1, 7});
    ASSERT_NE(routine, nullptr);
    EXPECT_EQ(routine->Name(), "P");

    // JSON with no FSections key reads as a unit with no sections and no routine bodies.
    const auto old = serializer.UnMarshal(R"({"FName":"V1","FType":"","FParent":"","FUnitType":0})");
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->Sections().empty());
    EXPECT_EQ(old->MethodsDescription({1, 7}), nullptr);
}

TEST(Reader, EmptyTextGivesNoUnit)
{
    // Empty XML and empty source both give null, not an empty unit and not an exception.
    EXPECT_EQ(TUnit::LoadFromASTXml(""), nullptr);
    EXPECT_EQ(Read(""), nullptr);
}

// --- constants and variables -------------------------------------------------------------

TEST(Reader, ConstantsAndVariables)
{
    // Title's doubled quote must come out as a single quote. Sum and Neg are expressions, so their
    // values stay empty. C's initializer is not kept, and the threadvar T is listed with the
    // ordinary variables.
    const auto unit = Read(Unit("const\n  Max = 10;\n  Title: string = 'a''b';\n  Plain = 2;\n  Sum = Max + 1;\n"
                                "  Neg = -1;\n  Str = 'x';\n"
                                "var\n  A, B: Integer;\n  C: TList = nil;\n"
                                "threadvar\n  T: Byte;"));
    ASSERT_NE(unit, nullptr);
    const TUnitSection &section = OnlySection(*unit);
    // A constant without a type has none even after a typed one; a value that is not a
    // single literal is empty.
    EXPECT_EQ(Items(section.Consts()),
              "Max:=10 | Title:string=a'b | Plain:=2 | Sum:= | Neg:= | Str:=x");
    EXPECT_EQ(Items(section.Variables()), "A:Integer= | B:Integer= | C:TList= | T:Byte=");
    EXPECT_EQ(section.Section(), TSection::scNone);
    // The section's parent is the owning unit itself, compared by pointer.
    EXPECT_EQ(section.GetParent(), unit.get());
}

// --- routines ----------------------------------------------------------------------------

TEST(Reader, InterfaceRoutinesWithParametersAndResult)
{
    // P mixes const, var, untyped out and kind-less parameters, and var B, C shares one type
    // between two names.
    const auto unit = Read(Unit("procedure P(const A: Integer; var B, C: string; out D; E: Byte);\n"
                                "function F: Boolean;\nfunction G(X: array of Integer): TList;"));
    ASSERT_NE(unit, nullptr);
    const auto &methods = OnlySection(*unit).Methods();
    ASSERT_EQ(Names(methods), "P F G");
    EXPECT_EQ(methods[0]->Kind(), "procedure");
    // B and C become two entries, each with kind var. The untyped D gets an empty type. E has no
    // kind, so a leading space follows the separator, giving two spaces.
    EXPECT_EQ(Parameters(*methods[0]), "const A: Integer; var B: string; var C: string; out D: ;  E: Byte");
    EXPECT_EQ(methods[0]->ReturnType(), "");
    EXPECT_EQ(methods[1]->Kind(), "function");
    EXPECT_EQ(methods[1]->ReturnType(), "Boolean");
    EXPECT_TRUE(methods[1]->Parameters().empty());
    EXPECT_EQ(methods[2]->ReturnType(), "TList");
    // Declarations have no body: all four coordinates stay 0.
    EXPECT_EQ(methods[0]->Statements(), TStatements{});
    EXPECT_FALSE(methods[0]->IsClass());
    // GetText writes the name, a caret, then the parameters joined by ";" with no space, then
    // ");". The kind-less E therefore shows as "; E".
    EXPECT_EQ(methods[0]->GetText(), "P^(const A: Integer;var B: string;var C: string;out D: ; E: Byte);");
}

TEST(Reader, ImplementationRoutinesWithBodyRangeLocalsAndNestedRoutines)
{
    const auto unit = Read(Unit("procedure Proc(X: Integer);",
                                "procedure Proc(X: Integer);\n"  // line 5
                                "const\n  C = 1;\n"
                                "type\n  TLoc = record end;\n  TLoc2 = class end;\n"
                                "var\n  I: Integer;\n"
                                "var\n  J: Integer;\n"
                                "  procedure Inner;\n  begin\n  end;\n"
                                "  function Inner2: Byte;\n  begin\n  end;\n"
                                "begin\n"  // line 21
                                "  I := X;\n"
                                "end;\n"
                                "function TFoo.Bar: Integer;\nbegin\nend;"));
    ASSERT_NE(unit, nullptr);
    const auto &bodies = OnlySection(*unit).MethodsDescription();
    // TFoo.Bar has a body but no interface declaration, and is still listed among the bodies, in
    // source order.
    ASSERT_EQ(Names(bodies), "Proc TFoo.Bar");
    const TMethod &proc = *bodies[0];
    EXPECT_EQ(proc.Statements(), (TStatements{{1, 21}, {4, 23}}));
    EXPECT_EQ(Parameters(proc), " X: Integer");
    EXPECT_EQ(Items(proc.Consts()), "C:=1");
    // Only the first var block is read.
    EXPECT_EQ(Items(proc.Variables()), "I:Integer=");
    EXPECT_EQ(Names(proc.Methods()), "Inner Inner2");
    EXPECT_EQ(proc.Methods()[1]->ReturnType(), "Byte");
    EXPECT_EQ(proc.Methods()[0]->Statements(), (TStatements{{3, 16}, {6, 17}}));
    ASSERT_EQ(Names(proc.Classes()), "TLoc TLoc2");
    EXPECT_EQ(proc.Classes()[0]->UnitType(), TUnitType::utRecord);
    // A type declared inside a routine has no parent section and no full name, unlike a unit-level
    // type.
    EXPECT_EQ(proc.Classes()[0]->ParentSection(), nullptr);
    EXPECT_EQ(proc.Classes()[0]->GetFullName(), "");
    const TMethod &bar = *bodies[1];
    // The qualifier before the dot in TFoo.Bar becomes the routine's parent.
    EXPECT_EQ(bar.GetParent(), "TFoo");
    EXPECT_EQ(bar.ReturnType(), "Integer");

    // The caret tracking finds the body that holds a position.
    EXPECT_EQ(unit->MethodsDescription({3, 22}), &proc);
    EXPECT_EQ(unit->MethodsDescription({4, 23}), &proc);
    EXPECT_EQ(unit->MethodsDescription({5, 23}), nullptr);
    std::vector<std::string> scope;
    for (const TUnitItem &item : proc.GetVariables())
        scope.push_back(item.FName);
    // The scope holds the constant, the first block's variable, both nested routines, both local
    // types and the parameter X, but not J from the second var block.
    EXPECT_EQ(scope, (std::vector<std::string>{"C", "I", "Inner", "Inner2", "TLoc", "TLoc2", "X"}));
}

// --- types -------------------------------------------------------------------------------

struct TypeCase {
    const char *declaration;
    TUnitType unitType;
    const char *type;
    const char *parent;
};

// Lets gtest print a failing row by its declaration text instead of raw bytes.
void PrintTo(const TypeCase &c, std::ostream *os) { *os << c.declaration; }

class ReaderTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ReaderTypes, KindTypeTextAndParent)
{
    const TypeCase &c = GetParam();
    // Each row becomes a one-declaration type section, "type\n  T = " followed by the row's text.
    const auto unit = Read(Unit(std::string("type\n  T = ") + c.declaration));
    ASSERT_NE(unit, nullptr);
    const TUnit &type = Type(*unit, "T");
    EXPECT_EQ(type.UnitType(), c.unitType);
    EXPECT_EQ(type.TypeA(), c.type);
    EXPECT_EQ(type.GetParent(), c.parent);
    // Each type points back to the unit section that holds it.
    EXPECT_EQ(type.ParentSection(), unit->Sections()[0].get());
}

// Notable rows: a plain alias such as Integer is filed as utClass with the aliased name as its
// type. Only the first ancestor is kept. "Record" keeps its capital letter, while "packed record"
// reads "record". A helper's parent is the type it extends. A procedural type reads "procedure".
INSTANTIATE_TEST_SUITE_P(
    Table, ReaderTypes,
    ::testing::Values(TypeCase{"class end;", TUnitType::utClass, "class", ""},
                      TypeCase{"class(TObject) end;", TUnitType::utClass, "class", "TObject"},
                      TypeCase{"class(TInterfacedObject, IFoo) end;", TUnitType::utClass, "class", "TInterfacedObject"},
                      TypeCase{"interface procedure P; end;", TUnitType::utClass, "interface", ""},
                      TypeCase{"interface(IInterface) end;", TUnitType::utClass, "interface", "IInterface"},
                      TypeCase{"Integer;", TUnitType::utClass, "Integer", ""},
                      TypeCase{"array of Integer;", TUnitType::utClass, "array", "Integer"},
                      TypeCase{"set of Byte;", TUnitType::utClass, "set", "Byte"},
                      TypeCase{"class of TObject;", TUnitType::utClass, "classof", "TObject"},
                      TypeCase{"^Integer;", TUnitType::utPointer, "pointer", "Integer"},
                      TypeCase{"(a, b);", TUnitType::utEnum, "enum", ""},
                      TypeCase{"record X: Integer; end;", TUnitType::utRecord, "record", ""},
                      TypeCase{"Record X: Integer; end;", TUnitType::utRecord, "Record", ""},
                      TypeCase{"packed record end;", TUnitType::utRecord, "record", ""},
                      TypeCase{"class helper for TFoo procedure P; end;", TUnitType::utClassHelper, "class", "TFoo"},
                      TypeCase{"record helper for string end;", TUnitType::utClassHelper, "record", "string"},
                      // A helper with an ancestor helper is still filed under the type it extends.
                      TypeCase{"class helper(TFooHelper) for TFoo procedure P; end;", TUnitType::utClassHelper,
                               "class", "TFoo"},
                      TypeCase{"record helper(TTextHelper) for string end;", TUnitType::utClassHelper, "record",
                               "string"},
                      TypeCase{"procedure(X: Integer) of object;", TUnitType::utClass, "procedure", ""}));

TEST(Reader, EnumerationIdentifiersAndForwardDeclarations)
{
    // TFwd is declared twice: first as a forward declaration, then in full.
    const auto unit = Read(Unit("type\n  TFwd = class;\n  TColor = (clRed, clGreen, clBlue);\n  TFwd = class end;"));
    ASSERT_NE(unit, nullptr);
    const TUnitSection &section = OnlySection(*unit);
    // The forward declaration has no children and gives no type.
    EXPECT_EQ(Names(section.Classes()), "TColor TFwd");
    const TUnit &color = *section.Classes()[0];
    // The enumeration keeps its identifiers in declaration order.
    EXPECT_EQ(color.Identifiers(), (std::vector<std::string>{"clRed", "clGreen", "clBlue"}));
    // Completion on an enumeration offers its identifiers.
    EXPECT_EQ(color.ToList(false, true), (std::vector<std::string>{"clRed", "clGreen", "clBlue"}));
}

TEST(Reader, ClassMembersByVisibility)
{
    // FLoose and Loose come before any visibility keyword, so they fall into the section without
    // visibility.
    const auto unit = Read(Unit("type\n  TFoo = class(TObject)\n"
                                "    FLoose: Integer;\n"
                                "    procedure Loose;\n"
                                "  private\n    FItems: TList;\n    FA, FB: Byte;\n"
                                "  protected\n    procedure Prot; virtual;\n"
                                "  public\n    constructor Create(AOwner: TComponent);\n"
                                "    destructor Destroy; override;\n"
                                "    class function New: TFoo;\n"
                                "    property Items: TList read FItems;\n"
                                "  published\n    property Name: string read GetName;\n"
                                "  end;"));
    ASSERT_NE(unit, nullptr);
    const TUnit &foo = Type(*unit, "TFoo");
    // Private, protected, public and published, then the members outside any block.
    ASSERT_EQ(Visibilities(foo), (std::vector<TSection>{TSection::scPrivate, TSection::scProtected, TSection::scPublic,
                                                        TSection::scPublished, TSection::scNone}));
    // Every section of a type points to that type, compared by pointer.
    for (const auto &section : foo.Sections())
        EXPECT_EQ(section->GetParent(), &foo);
    const auto &sections = foo.Sections();
    // The shared declaration FA, FB gives two fields, each with type Byte.
    EXPECT_EQ(Items(sections[0]->Fields()), "FItems:TList= | FA:Byte= | FB:Byte=");
    EXPECT_EQ(Names(sections[1]->Methods()), "Prot");
    EXPECT_EQ(Names(sections[2]->Methods()), "Create Destroy New");
    EXPECT_EQ(sections[2]->Methods()[0]->Kind(), "constructor");
    EXPECT_EQ(Parameters(*sections[2]->Methods()[0]), " AOwner: TComponent");
    // New is declared with "class function", so it is marked as a class method.
    EXPECT_TRUE(sections[2]->Methods()[2]->IsClass());
    EXPECT_EQ(Items(sections[2]->Properties()), "Items:TList=");
    EXPECT_EQ(Items(sections[3]->Properties()), "Name:string=");
    EXPECT_EQ(Items(sections[4]->Fields()), "FLoose:Integer=");
    EXPECT_EQ(Names(sections[4]->Methods()), "Loose");
    // Each entry reads name^(params);^kind, with ": Type" before the semicolon for a function. The
    // list here holds the three public routines and no property.
    EXPECT_EQ(foo.ToList(true, true),
              (std::vector<std::string>{"Create^( AOwner: TComponent);^constructor", "Destroy^();^destructor",
                                        "New^(): TFoo;^function"}));
}

TEST(Reader, ClassConstantsInAndOutsideVisibilityBlocks)
{
    // The builder writes a class's constants as CONSTANT elements of the block that holds them,
    // without the CONSTANTS element that a unit's or routine's constant section has.
    const auto unit = Read(Unit("type\n  TShape = class\n"
                                "  public\n    const MaxSize = 10;\n"
                                "  private\n    FX: Integer;\n"
                                "  public\n    const MinSize: Integer = 1;\n    function Area: Integer;\n"
                                "  end;\n"
                                "  TRec = record\n    const RC = 3;\n    var V: Byte;\n  end;"));
    ASSERT_NE(unit, nullptr);
    const TUnit &shape = Type(*unit, "TShape");
    // The two public blocks appear as one public section. It follows private, as in the fixed
    // order of ClassMembersByVisibility.
    ASSERT_EQ(Visibilities(shape), (std::vector<TSection>{TSection::scPrivate, TSection::scPublic}));
    // Constants from both public blocks, one typed and one untyped, end up together in the merged
    // section.
    EXPECT_EQ(Items(shape.Sections()[1]->Consts()), "MaxSize:=10 | MinSize:Integer=1");
    // Completion of static members lists the constants.
    EXPECT_EQ(shape.ToList(true, true), (std::vector<std::string>{"MaxSize^: 10^const", "MinSize^: 1 Integer^const"}));
    const TUnit &rec = Type(*unit, "TRec");
    // A record without visibility keywords has one section holding both its constant and its var
    // field.
    EXPECT_EQ(Items(OnlySection(rec).Consts()), "RC:=3");
    EXPECT_EQ(Items(OnlySection(rec).Fields()), "V:Byte=");
}

TEST(Reader, RepeatedVisibilityBlocksAreMergedLastBlockFirst)
{
    const auto unit = Read(Unit("type\n  TFoo = class\n"
                                "  public\n    procedure A1;\n    procedure A2;\n"
                                "  private\n    FX: Integer;\n"
                                "  public\n    procedure B1;\n"
                                "  public\n    procedure C1;\n    procedure C2;\n"
                                "  end;\n"
                                "  TBar = class\n  public\n    procedure P1;\n  public\n    procedure P2;\n  end;"));
    ASSERT_NE(unit, nullptr);
    const TUnit &foo = Type(*unit, "TFoo");
    // Three public blocks and one private block still give only two sections.
    ASSERT_EQ(Visibilities(foo), (std::vector<TSection>{TSection::scPrivate, TSection::scPublic}));
    // With blocks A, B and C the first block ends with A's members, then C's, then B's.
    EXPECT_EQ(Names(foo.Sections()[1]->Methods()), "A1 A2 C1 C2 B1");
    const TUnit &bar = Type(*unit, "TBar");
    ASSERT_EQ(Visibilities(bar), std::vector<TSection>{TSection::scPublic});
    // With just two blocks of the same visibility, the merged order is plain source order.
    EXPECT_EQ(Names(bar.Sections()[0]->Methods()), "P1 P2");
}

TEST(Reader, NestedTypesRecordsInterfacesAndGenerics)
{
    const auto unit = Read(Unit("type\n"
                                "  TOuter = class\n  public\n  type\n"
                                "    TMid = class\n    public\n    type\n      TInner = record\n        V: Byte;\n"
                                "      end;\n    end;\n  end;\n"
                                "  TRec = record\n    X, Y: Integer;\n    procedure Clear;\n  end;\n"
                                "  IFoo = interface\n    function Get: Integer;\n    property Value: Integer read Get;\n  end;\n"
                                "  TGen<T: class> = class(TObject)\n  public\n    procedure Put(A: T);\n  end;"));
    ASSERT_NE(unit, nullptr);
    const TUnit &outer = Type(*unit, "TOuter");
    // TMid is the first type of TOuter's first section, its public block. TInner is reached the
    // same way from TMid.
    const TUnit &mid = *outer.Sections().at(0)->Classes().at(0);
    const TUnit &inner = *mid.Sections().at(0)->Classes().at(0);
    EXPECT_EQ(inner.Name(), "TInner");
    EXPECT_EQ(inner.UnitType(), TUnitType::utRecord);
    // The class name joins every enclosing type name with dots.
    EXPECT_EQ(inner.GetClassName(), "TOuter.TMid.TInner");
    EXPECT_EQ(mid.ParentSection(), outer.Sections()[0].get());
    std::vector<std::string> keys;
    // ToList(true) returns pairs. The keys start with the unit name, followed by each type under
    // its dotted name, parents before the types nested in them.
    for (const auto &[key, type] : unit->ToList(true))
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"U", "TOuter", "TOuter.TMid", "TOuter.TMid.TInner", "TRec", "IFoo", "TGen"}));

    const TUnit &rec = Type(*unit, "TRec");
    ASSERT_EQ(Visibilities(rec), std::vector<TSection>{TSection::scNone});
    EXPECT_EQ(Items(rec.Sections()[0]->Fields()), "X:Integer= | Y:Integer=");
    EXPECT_EQ(Names(rec.Sections()[0]->Methods()), "Clear");

    const TUnit &foo = Type(*unit, "IFoo");
    // An interface type keeps its methods in its single section.
    EXPECT_EQ(Names(foo.Sections()[0]->Methods()), "Get");
    // An interface property keeps its declared type, like a class property.
    EXPECT_EQ(Items(foo.Sections()[0]->Properties()), "Value:Integer=");

    // A generic type's parameters stand before its members, which are read all the same.
    const TUnit &generic = Type(*unit, "TGen");
    // Type found TGen under its bare name, so the "<T: class>" part is not part of the stored
    // name.
    EXPECT_EQ(generic.TypeA(), "class");
    EXPECT_EQ(generic.GetParent(), "TObject");
    ASSERT_EQ(Visibilities(generic), std::vector<TSection>{TSection::scPublic});
    // The parameter's type is the generic parameter's name, kept as written.
    EXPECT_EQ(Parameters(*generic.Sections()[0]->Methods()[0]), " A: T");
}

TEST(Reader, ImplementationTypesVariablesAndConstantsAreNotRead)
{
    // Implementation-part declarations outside routines must not leak into the interface section.
    const auto unit = Read(Unit("var V: Integer;", "type TImpl = class end;\nvar W: Integer;\nconst K = 1;"));
    ASSERT_NE(unit, nullptr);
    const TUnitSection &section = OnlySection(*unit);
    EXPECT_EQ(Items(section.Variables()), "V:Integer=");
    EXPECT_TRUE(section.Classes().empty());
    EXPECT_TRUE(section.Consts().empty());
}

// --- the platform symbol -----------------------------------------------------------------

TEST(Reader, PlatformNameIsAConditionalSymbol)
{
    // ANDROID chooses between two branches. A separate MSWINDOWS block adds a third constant.
    // Always lies outside every conditional.
    const std::string source = Unit("const\n{$IFDEF ANDROID}\n  OnAndroid = 1;\n{$ELSE}\n  Elsewhere = 2;\n{$ENDIF}\n"
                                    "{$IFDEF MSWINDOWS}\n  OnWindows = 3;\n{$ENDIF}\n  Always = 4;");
    // Under ANDROID only the first branch and Always remain. Under MSWINDOWS the else branch and
    // the Windows block remain.
    EXPECT_EQ(Items(OnlySection(*Read(source, "ANDROID")).Consts()), "OnAndroid:=1 | Always:=4");
    EXPECT_EQ(Items(OnlySection(*Read(source, "MSWINDOWS")).Consts()), "Elsewhere:=2 | OnWindows:=3 | Always:=4");
}

// --- errors ------------------------------------------------------------------------------

TEST(Reader, SyntaxErrorsPassToTheCaller)
{
    try {
        Xml("unit U;\ninterface\nconst = ;\nimplementation\nend.\n");
        FAIL() << "no exception";
    } catch (const pas::EParserException &e) {
        EXPECT_EQ(e.Line(), 3);
    }
    // Source cut off inside a class declaration also reaches the caller as an exception.
    EXPECT_THROW(Xml("unit U;\ninterface\ntype T = class"), pas::ESyntaxError);
}

TEST(Reader, ParseFileReadsTheFileOrGivesNothing)
{
    TempFolder temp;
    // The file starts with a UTF-8 byte-order mark, uses CRLF line endings and has a non-ASCII
    // identifier and value.
    const std::string file = temp.Write("U.pas", "\xEF\xBB\xBFunit U;\r\ninterface\r\nconst Ä = 'ö';\r\n"
                                                 "implementation\r\nend.");
    std::unique_ptr<TUnit> unit;
    // The sentinel makes sure the check below sees an empty string actually returned for the
    // missing file, not a variable left untouched.
    std::string missing = "unchanged";
    pas::RunWithLargeStack([&] {
        unit = TUnit::LoadFromASTXml(TSyntaxNodeHelper::ParseFile(file, "MSWINDOWS"));
        missing = TSyntaxNodeHelper::ParseFile(temp / "Missing.pas", "MSWINDOWS");
    });
    ASSERT_NE(unit, nullptr);
    // The byte-order mark is dropped, and the non-ASCII name and value come through intact.
    EXPECT_EQ(Items(OnlySection(*unit).Consts()), "Ä:=ö");
    EXPECT_EQ(missing, "");
    // The empty result of a missing file loads as no unit.
    EXPECT_EQ(TUnit::LoadFromASTXml(missing), nullptr);
}

TEST(Reader, Utf16TextGivesTheSameXml)
{
    const std::string source = Unit("const S = 'Größe';");
    std::string fromUtf16;
    pas::RunWithLargeStack([&] {
        // The UTF-16 overload must give exactly the same XML as the UTF-8 text built by Unit.
        fromUtf16 = TSyntaxNodeHelper::ParseText(std::u16string_view(u"unit U;\ninterface\nconst S = 'Größe';\n"
                                                                     u"implementation\n\nend.\n"),
                                                 "MSWINDOWS");
    });
    EXPECT_EQ(fromUtf16, Xml(source));
}

TEST(Reader, CutXmlNeverCrashes)
{
    // The XML covers uses, a class with a visibility block, a variable and a routine body with a
    // local, so cuts fall inside many different elements.
    const std::string xml = Xml(Unit("uses A;\ntype\n  T = class(TObject)\n  public\n    procedure P(const X: Integer);\n"
                                     "  end;\nvar V: Integer;",
                                     "procedure T.P(const X: Integer);\nvar I: Integer;\nbegin\n  I := X;\nend;"));
    // Only EReaderError is caught here. Any other exception escapes to EXPECT_NO_THROW and fails
    // the test.
    const auto readsOrRefuses = [](std::string_view text) {
        // A cut inside a position attribute may leave a number unfinished, but no other error
        // may come out.
        try {
            TUnit::LoadFromASTXml(text);
        } catch (const EReaderError &) {
        }
    };
    // Cuts at 0, 7, 14 and so on. Length 0 is empty text. The full length is tried only when the
    // size is a multiple of 7.
    for (std::size_t length = 0; length <= xml.size(); length += 7)
        EXPECT_NO_THROW(readsOrRefuses(std::string_view(xml).substr(0, length))) << "cut at " << length;
}

// --- nesting -----------------------------------------------------------------------------

// A unit whose interface holds `depth` declarations, each inside the one before: `open` and
// `close` are one level's element tags, `leaf` stands in the innermost.
std::string NestedXml(int depth, std::string_view open, std::string_view close, std::string_view leaf = "")
{
    // The reserve is an estimate for the repeated tags, with 64 bytes of slack for the closing
    // tags and leaf.
    std::string xml = R"(<UNIT name="U"><INTERFACE>)";
    xml.reserve(xml.size() + static_cast<std::size_t>(depth) * (open.size() + close.size()) + 64);
    for (int i = 0; i < depth; ++i)
        xml += open;
    xml += leaf;
    for (int i = 0; i < depth; ++i)
        xml += close;
    return xml + "</INTERFACE></UNIT>";
}

// depth PUBLIC elements wrapped around one field, meant to be placed inside a type.
std::string NestedBlocks(int depth)
{
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<PUBLIC>";
    xml += R"(<FIELD name="F"/>)";
    for (int i = 0; i < depth; ++i)
        xml += "</PUBLIC>";
    return xml;
}

// One type level opens three elements, and kTypeClose closes them in reverse order.
constexpr std::string_view kTypeOpen = R"(<TYPESECTION><TYPEDECL name="T"><TYPE type="class">)";
constexpr std::string_view kTypeClose = "</TYPE></TYPEDECL></TYPESECTION>";

// Source nested as deep as the parser accepts: classes inside classes, each in a public block.
std::string NestedClasses(int depth)
{
    // Each level adds a class Tn whose public block opens a type section. For depth 2 the
    // innermost type is T0.T1.TLeaf.
    std::string text = "unit Deep;\ninterface\ntype\n";
    for (int i = 0; i < depth; ++i)
        text += "  T" + std::to_string(i) + " = class\n  public\n  type\n";
    // TLeaf has a constant and a routine with parameters, so members are present at the deepest
    // level.
    text += "  TLeaf = class\n    const Limit = 1;\n    procedure Run(const A: Integer; var B: string);\n  end;\n";
    for (int i = 0; i < depth; ++i)
        text += "  end;\n";
    return text + "implementation\nend.\n";
}

TEST(Reader, DeclarationsNestedDeeperThanSourceNestsThemAreRefused)
{
    // None of these comes from source; each used to overflow the stack or take minutes.
    const struct {
        const char *what;
        std::string xml;
    } cases[] = {
        {"routines", NestedXml(100000, R"(<METHOD name="M" kind="procedure">)", "</METHOD>")},
        {"types", NestedXml(10000, kTypeOpen, kTypeClose)},
        {"visibility blocks", NestedXml(1, kTypeOpen, kTypeClose, NestedBlocks(100000))},
        {"types one level too deep", NestedXml(MaxDeclarationNesting + 1, kTypeOpen, kTypeClose)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The large stack keeps the deep inputs from ending the process before the reader can
        // refuse them.
        pas::RunWithLargeStack([&] {
            try {
                TUnit::LoadFromASTXml(c.xml);
                // Reaching this line means the input was read instead of refused.
                ADD_FAILURE() << "read";
            } catch (const EReaderError &error) {
                // The exact message, including the bound, is part of what is checked.
                EXPECT_EQ(std::string(error.what()), "Syntax tree: declarations nested deeper than " +
                                                         std::to_string(MaxDeclarationNesting) + " levels");
            }
        });
    }
}

TEST(Reader, DeepestNestingOfSourceAndOfTheBoundIsReadWithLinearNames)
{
    // The parser's deepest class nesting around the innermost class's members (their
    // expressions take two more levels).
    const int depth = pas::TpsSimplePasPar::MaxNesting - 3;
    // With depth 2 this reads T0, T1 and TLeaf nested inside each other.
    std::unique_ptr<TUnit> unit = Read(NestedClasses(depth));
    ASSERT_NE(unit, nullptr);
    const TUnit *type = unit.get();
    std::string fullName;
    // Each step follows the last section's first type. The loop runs depth + 1 times, from T0 down
    // to TLeaf, building the expected dotted name along the way.
    for (int i = 0; i <= depth; ++i) {
        ASSERT_FALSE(type->Sections().empty());
        type = type->Sections().back()->Classes().front().get();
        fullName += (i == 0 ? "" : ".") + (i < depth ? "T" + std::to_string(i) : std::string("TLeaf"));
    }
    EXPECT_EQ(type->GetFullName(), fullName);
    // Static completion on the innermost type lists its constant.
    EXPECT_EQ(type->ToList(true, true),
              (std::vector<std::string>{"Limit^: 1^const"}));

    // The deepest nesting the reader takes, with no visibility blocks between the types.
    pas::RunWithLargeStack([&] {
        // Exactly MaxDeclarationNesting type levels must be read, not refused.
        unit = TUnit::LoadFromASTXml(NestedXml(MaxDeclarationNesting, kTypeOpen, kTypeClose));
    });
    ASSERT_NE(unit, nullptr);
    // One entry for the unit plus one for each nested type, like the "U" key in
    // NestedTypesRecordsInterfacesAndGenerics.
    EXPECT_EQ(unit->ToList(true).size(), static_cast<std::size_t>(MaxDeclarationNesting) + 1);
}

// --- with the cache ----------------------------------------------------------------------

TEST(Reader, ParsedUnitSurvivesTheCache)
{
    // Both parts have uses clauses, and the implementation has a routine body with a local
    // variable and a nested routine, so the cache must carry all of them.
    const auto unit = Read(Unit("uses Classes;\ntype\n  TFoo = class(TObject)\n  private\n    F: Integer;\n"
                                "  public\n    function Get(const A: string): Integer;\n  end;\n"
                                "  TColor = (clRed);\nprocedure P;",
                                "uses Math;\nprocedure P;\nvar I: Integer;\n  procedure Q;\n  begin\n  end;\n"
                                "begin\nend;"));
    ASSERT_NE(unit, nullptr);
    const TSerializerJDO serializer;
    const std::string text = serializer.Marshal(*unit);
    const auto read = serializer.UnMarshal(text);
    // Writing, reading back and writing again must give identical text.
    EXPECT_EQ(serializer.Marshal(*read), text);
    // Completion lists from the read-back model must match the original, both for the unit and for
    // a class.
    EXPECT_EQ(read->ToList(false, true), unit->ToList(false, true));
    EXPECT_EQ(Type(*read, "TFoo").ToList(false, false), Type(*unit, "TFoo").ToList(false, false));
}

TEST(Reader, WhatTheCacheWritesForTheDeepestUnitsItReadsAgain)
{
    // The deepest nesting from source, and the deepest the reader takes, with members in the
    // innermost type: the JSON of each nests deeper than the old bound of 2,048 levels.
    const std::string leaf = R"(<TYPESECTION><TYPEDECL name="L"><TYPE type="class"><CONSTANT name="C"/>)"
                             R"(<VARIABLES><VARIABLE name="V"/></VARIABLES></TYPE></TYPEDECL></TYPESECTION>)";
    const std::string sources[] = {
        Xml(NestedClasses(pas::TpsSimplePasPar::MaxNesting - 3)),
        NestedXml(MaxDeclarationNesting - 1, kTypeOpen, kTypeClose, leaf),
    };
    for (const std::string &xml : sources) {
        // Loading and both serializer passes run on the large stack.
        pas::RunWithLargeStack([&] {
            const auto unit = TUnit::LoadFromASTXml(xml);
            ASSERT_NE(unit, nullptr);
            const TSerializerJDO serializer;
            const std::string text = serializer.Marshal(*unit);
            const auto read = serializer.UnMarshal(text);
            EXPECT_EQ(serializer.Marshal(*read), text);
            // The read-back model must hold as many types as the original.
            EXPECT_EQ(read->ToList(true).size(), unit->ToList(true).size());
        });
    }
}

} // namespace
