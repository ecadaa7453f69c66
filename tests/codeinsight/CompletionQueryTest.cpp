// Completion queries over a small library: member lists through variables, types, pointers,
// function results and helpers; undotted scope names with the prefix filter; parameter mode.

#include "EngineFixture.h"

#include "uConst.h"

#include <algorithm>

using namespace ci;
using namespace citest;

namespace {

constexpr std::string_view kGeometry = R"(unit Geometry;
interface
type
  TPoint = record
    X, Y: Integer;
    function Length: Double;
  end;
  PPoint = ^TPoint;
  PPPoint = ^PPoint;
  TShape = class
  private
    FName: string;
  public
    Origin: TPoint;
    constructor Create(const AName: string);
    function Area: Double;
    procedure MoveBy(DX, DY: Integer);
    procedure MoveTo(const APoint: TPoint);
    property Name: string read FName;
    class function Count: Integer;
  end;
  TCircle = class(TShape)
  public
    Radius: Double;
  end;
  TShapeHelper = class helper for TShape
    function Describe: string;
  end;
  TIntHelper = record helper for Integer
    function ToText: string;
  end;
  TTextHelper = record helper for string
    function Len: Integer;
  end;
  TColor = (clRed, clGreen, clBlue);
var
  DefaultShape: TShape;
  Cursor: PPoint;
function MakeShape(const AName: string; ASize: Integer): TShape;
procedure Reset;
implementation
function TPoint.Length: Double; begin Result := 0; end;
constructor TShape.Create(const AName: string); begin end;
function TShape.Area: Double; begin Result := 0; end;
procedure TShape.MoveBy(DX, DY: Integer); begin end;
procedure TShape.MoveTo(const APoint: TPoint); begin end;
class function TShape.Count: Integer; begin Result := 0; end;
function TShapeHelper.Describe: string; begin end;
function TIntHelper.ToText: string; begin end;
function TTextHelper.Len: Integer; begin end;
function MakeShape(const AName: string; ASize: Integer): TShape; begin end;
procedure Reset; begin end;
end.
)";

constexpr std::string_view kMain = R"(unit Main;
interface
uses geometry;
type
  TForm = class
  private
    FShape: TShape;
  public
    Caption: string;
    procedure Paint(ACanvas: Integer);
  end;
var
  Form: TForm;
  Shape: TShape;
  P: PPoint;
  PP: PPPoint;
  Pt: TPoint;
  Color: TColor;
  N: Integer;
implementation
procedure TForm.Paint(ACanvas: Integer);
var
  Local: TCircle;
begin
  Local := nil;
end;
end.
)";

const TStringList kShapeMembers = {
    "Origin^:  TPoint^field",
    "Name^:  string^property",
    "Create^(const AName: string);^constructor",
    "Area^(): Double;^function",
    "MoveBy^( DX: Integer; DY: Integer);^procedure",
    "MoveTo^(const APoint: TPoint);^procedure",
    "Count^(): Integer;^function",
    "Describe^(): string;^function",
};
const TStringList kPointMembers = {"X^:  Integer^field", "Y^:  Integer^field", "Length^(): Double;^function"};

class CompletionQuery : public EngineFixture {
protected:
    void SetUp() override
    {
        WriteRtl("Geometry", kGeometry);
        ASSERT_TRUE(ParseCurrent(kMain));
        ASSERT_TRUE(WaitLoaded());
        // The library is loaded through the lower-case uses entry.
        ASSERT_EQ(engine->ThreadLoad().SuccessTasks(), TStringList{"geometry"});
    }
};

struct QueryCase {
    const char *expression;
    std::optional<TStringList> expected;
};

TEST_F(CompletionQuery, MemberListsOfDottedExpressions)
{
    const QueryCase cases[] = {
        // A variable of a class: its public view, then its helper's members.
        {"Shape.", kShapeMembers},
        {"shape.", kShapeMembers},
        // A field of a record type, and a pointer to it.
        {"Shape.Origin.", kPointMembers},
        {"P.", kPointMembers},
        // A pointer to a pointer is not followed further.
        {"PP.", std::nullopt},
        {"Pt.", kPointMembers},
        // A function's result type; a procedure leads nowhere.
        {"MakeShape.", kShapeMembers},
        {"Reset.", std::nullopt},
        // A type's own name lists its static members (and none of its helper's).
        {"TShape.", TStringList{"Create^(const AName: string);^constructor", "Count^(): Integer;^function"}},
        // A class type with a known ancestor lists its own static members: TCircle has none.
        {"TCircle.", std::nullopt},
        // An enumeration: its identifiers bare.
        {"Color.", TStringList{"clRed", "clGreen", "clBlue"}},
        // A type known only through its helper.
        {"N.", TStringList{"ToText^(): string;^function"}},
        // The walk goes on through the helper's members into the helper of their result type.
        {"N.ToText.", TStringList{"Len^(): Integer;^function"}},
        // A global of a used unit.
        {"DefaultShape.Origin.", kPointMembers},
        {"Cursor.", kPointMembers},
        // Broken chains.
        {"Shape.Nope.", std::nullopt},
        {"Shape..Area", std::nullopt},
        {"Nope.", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
    };
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Query(c.expression), c.expected);
    }
}

TEST_F(CompletionQuery, TypedPrefixFiltersMembers)
{
    const QueryCase cases[] = {
        // One or two characters: the start of the entry, any case, nothing tolerated.
        {"Shape.A", TStringList{"Area^(): Double;^function"}},
        {"Shape.mo", TStringList{"MoveBy^( DX: Integer; DY: Integer);^procedure", "MoveTo^(const APoint: TPoint);^procedure"}},
        {"Shape.Ax", std::nullopt},
        // Three or more: up to two edits against the entry's head of the same length.
        {"Shape.Aera", TStringList{"Area^(): Double;^function"}},
        {"Shape.MoveBx", TStringList{"MoveBy^( DX: Integer; DY: Integer);^procedure", "MoveTo^(const APoint: TPoint);^procedure"}},
        {"Shape.Zzzz", std::nullopt},
        {"Pt.Len", TStringList{"Length^(): Double;^function"}},
    };
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Query(c.expression), c.expected);
    }
}

TEST_F(CompletionQuery, UndottedExpressionsListScopeNamesInUpperCase)
{
    const QueryCase cases[] = {
        {"Sh", TStringList{"SHAPE"}},
        {"sH", TStringList{"SHAPE"}},
        {"P", TStringList{"P", "PP", "PPOINT", "PPPOINT", "PT"}},
        {"Fo", TStringList{"FORM"}},
        // The head of "TSHAPE" is "TSHA": two edits away from "SHAP". The keys under which
        // helpers are in scope ("TSHAPE{...}", "INTEGER{...}") are never entries.
        {"Shap", TStringList{"SHAPE", "TSHAPE"}},
        {"TS", TStringList{"TSHAPE"}},
        {"Integ", std::nullopt},
        {"strin", std::nullopt},
        {"Xq", std::nullopt},
    };
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Query(c.expression), c.expected);
    }
}

TEST_F(EngineFixture, HelperDerivedFromAnotherHelperAddsItsMembersToTheExtendedType)
{
    ASSERT_TRUE(ParseCurrent(R"(unit Shapes;
interface
type
  TShape = class
    function Area: Integer;
  end;
  TShapeHelper = class helper for TShape
    function Twice: Integer;
  end;
  TShapeHelper2 = class helper(TShapeHelper) for TShape
    function Thrice: Integer;
  end;
  TOther = class
  end;
var
  Shape: TShape;
  Other: TOther;
implementation
end.
)"));
    EXPECT_EQ(Query("Shape."), (TStringList{"Area^(): Integer;^function", "Twice^(): Integer;^function",
                                            "Thrice^(): Integer;^function"}));
    EXPECT_EQ(Query("Other."), std::nullopt);
}

TEST_F(CompletionQuery, RoutineUnderTheCaretBringsItsLocalsAndClassMembers)
{
    EXPECT_EQ(Query("Local."), std::nullopt);
    EXPECT_EQ(Query("FS"), std::nullopt);
    // The body of TForm.Paint spans lines 24 to 26 of the text.
    ASSERT_NE(engine->FindMethod({3, 25}), nullptr);
    EXPECT_EQ(Query("Local."), (TStringList{"Radius^:  Double^field"}));
    EXPECT_EQ(Query("FS"), (TStringList{"FSHAPE"}));
    EXPECT_EQ(Query("FShape.Ar"), (TStringList{"Area^(): Double;^function"}));
    // Leaving the routine takes its class's members out again.
    EXPECT_EQ(engine->FindMethod({1, 2}), nullptr);
    EXPECT_EQ(Query("FS"), std::nullopt);
}

TEST_F(EngineFixture, PlainRoutineUnderTheCaretBringsItsLocals)
{
    // The same answer whether the routine became current by a caret move (pascomplete) or was
    // current when the text was parsed again (the editor's live parse).
    constexpr std::string_view text = R"(unit Plain;
interface
type
  TPair = record
    A, B: Integer;
  end;
implementation
procedure Run;
var
  Local: TPair;
begin
  Local.A := 1;
end;
end.
)";
    ASSERT_TRUE(ParseCurrent(text));
    EXPECT_EQ(Query("Local."), std::nullopt);
    // The body of Run spans lines 11 to 13.
    ASSERT_NE(engine->FindMethod({3, 12}), nullptr);
    const TStringList members{"A^:  Integer^field", "B^:  Integer^field"};
    EXPECT_EQ(Query("Local."), members);
    ASSERT_TRUE(ParseCurrent(text));
    ASSERT_NE(engine->FindMethod({3, 12}), nullptr);
    EXPECT_EQ(Query("Local."), members);
    // Leaving the routine takes its locals out again.
    EXPECT_EQ(engine->FindMethod({1, 2}), nullptr);
    EXPECT_EQ(Query("Local."), std::nullopt);
    EXPECT_EQ(Query("Loc"), std::nullopt);
}

// A unit whose interface declares nothing still has its implementation routines: the locals
// and parameters of the routine under the caret are in scope, and so are their members.
TEST_F(EngineFixture, RoutineLocalsWhateverTheInterfaceDeclares)
{
    WriteRtl("Shapes", "unit Shapes; interface type TShape = class public Width: Integer; "
                       "procedure Resize(AWidth: Integer); end; implementation "
                       "procedure TShape.Resize(AWidth: Integer); begin end; end.\n");
    const TStringList shapeMembers{"Width^:  Integer^field", "Resize^( AWidth: Integer);^procedure"};
    struct Interface {
        const char *declarations;
        const char *implementationUses;
    } interfaces[] = {
        {"", "uses Shapes;"},
        {"uses Shapes;", ""},
        {"const K = 1;", "uses Shapes;"},
    };
    const QueryCase queries[] = {
        {"Br", TStringList{"BRAVO"}},
        {"Al", TStringList{"ALPHA"}},
        {"Bravo.", shapeMembers},
        {"Bravo.Wi", TStringList{"Width^:  Integer^field"}},
        {"bravo.Resize.", std::nullopt},
    };
    for (const Interface &i : interfaces) {
        SCOPED_TRACE(std::string("interface: ") + i.declarations);
        const std::string text = std::string("unit V1;\ninterface\n") + i.declarations + "\nimplementation\n" +
                                 i.implementationUses +
                                 "\nprocedure P(Alpha: Integer);\nvar Bravo: TShape;\nbegin\n\nend;\nend.\n";
        ASSERT_TRUE(ParseCurrent(text));
        ASSERT_TRUE(WaitLoaded());
        // The body of P spans lines 8 to 10; the caret stands on the empty line 9.
        const auto routine = engine->FindMethod({2, 9});
        ASSERT_NE(routine, nullptr);
        EXPECT_EQ(routine->Name(), "P");
        for (const QueryCase &c : queries) {
            SCOPED_TRACE(c.expression);
            EXPECT_EQ(Query(c.expression), c.expected);
        }
        // Outside the routine its locals are gone again.
        EXPECT_EQ(engine->FindMethod({0, 3}), nullptr);
        EXPECT_EQ(Query("Br"), std::nullopt);
    }
}

// A type's name followed by a dot lists what the type itself declares for use through its name
// (constants, class routines, constructors, nested types), whether or not it has an ancestor
// the index knows: never the ancestor's members, nor those of the ancestor's helpers.
TEST_F(EngineFixture, TypeNameListsItsOwnStaticMembersNotItsAncestors)
{
    constexpr std::string_view text = R"(unit Family;
interface
type
  TA = class
  public
    const MaxA = 1;
    procedure PA;
    class procedure CA;
  end;
  TB = class(TA)
  public
    const MaxB = 2;
    procedure PB;
  end;
  TC = class(TB)
  public
    procedure PC;
  end;
  TD = class(TUnknown)
  public
    const MaxD = 4;
  end;
  TAHelper = class helper for TA
    class function FromA: Integer;
  end;
  TOuter = class
  public
    type
      TInner = class(TA)
      public
        const MaxI = 3;
      end;
    procedure Run;
  end;
  PB = ^TB;
var
  B: TB;
implementation
procedure TA.PA; begin end;
class procedure TA.CA; begin end;
procedure TB.PB; begin end;
procedure TC.PC; begin end;
class function TAHelper.FromA: Integer; begin Result := 0; end;
procedure TOuter.Run; begin end;
end.
)";
    ASSERT_TRUE(ParseCurrent(text));
    const QueryCase cases[] = {
        {"TA.", TStringList{"MaxA^: 1^const", "CA^();^procedure", "FromA^(): Integer;^function"}},
        {"TB.", TStringList{"MaxB^: 2^const"}},
        {"tb.", TStringList{"MaxB^: 2^const"}},
        {"TB.Ma", TStringList{"MaxB^: 2^const"}},
        {"TB.PA", std::nullopt},
        // A derived type that declares nothing static lists nothing.
        {"TC.", std::nullopt},
        // An ancestor the index does not know changes nothing.
        {"TD.", TStringList{"MaxD^: 4^const"}},
        // A nested type found through its enclosing type, with an ancestor of its own.
        {"TOuter.TInner.", TStringList{"MaxI^: 3^const"}},
        // A pointer type's name leads to no members of the type it points to.
        {"PB.", std::nullopt},
        // A variable of the derived type: the members the type declares, as before.
        {"B.", TStringList{"MaxB^: 2^const", "PB^();^procedure"}},
    };
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Query(c.expression), c.expected);
    }
    // Inside a routine of the enclosing type the nested type is known by its bare name.
    const std::string_view before = text.substr(0, text.find("procedure TOuter.Run"));
    const auto line = static_cast<std::int32_t>(std::count(before.begin(), before.end(), '\n') + 1);
    ASSERT_NE(engine->FindMethod({0, line}), nullptr);
    EXPECT_EQ(Query("TInner."), (TStringList{"MaxI^: 3^const"}));
}

TEST_F(CompletionQuery, ParameterModeKeepsTheParameterLists)
{
    // A query with the parameter flag and the mode off resolves and switches the mode on.
    EXPECT_EQ(Query("Shape.MoveB", true), (TStringList{" DX: Integer; DY: Integer", "const APoint: TPoint"}));
    EXPECT_TRUE(engine->PrevList().FIsParams);
    // While the mode is on, any expression gets the kept lists.
    EXPECT_EQ(Query("", true), (TStringList{" DX: Integer; DY: Integer", "const APoint: TPoint"}));
    EXPECT_EQ(Query("Pt.", true), (TStringList{" DX: Integer; DY: Integer", "const APoint: TPoint"}));
    // Without the flag the expression is resolved again, and the mode ends.
    EXPECT_EQ(Query("Pt."), kPointMembers);
    EXPECT_FALSE(engine->PrevList().FIsParams);
    EXPECT_EQ(engine->PrevList().FList, kPointMembers);

    // Entries without brackets are dropped; a query that keeps nothing is False.
    EXPECT_EQ(Query("Pt.Len", true), (TStringList{""}));
    engine->SetIsParams(false);
    EXPECT_TRUE(engine->PrevList().FList.empty());
    EXPECT_EQ(Query("Pt.X", true), std::nullopt);
    // The mode is on with nothing kept: False, no list.
    EXPECT_TRUE(engine->PrevList().FIsParams);
    EXPECT_EQ(Query("Shape.", true), std::nullopt);
    engine->SetIsParams(false);

    // An undotted query in parameter mode touches neither the mode nor the kept list.
    EXPECT_EQ(Query("Sh", true), (TStringList{"SHAPE"}));
    EXPECT_FALSE(engine->PrevList().FIsParams);
}

TEST_F(CompletionQuery, EveryListBelongsToTheCaller)
{
    std::unique_ptr<TStringList> first;
    std::unique_ptr<TStringList> second;
    ASSERT_TRUE(engine->TryGetValue("Shape.", first, true, false));
    ASSERT_TRUE(engine->TryGetValue("Shape.", second, true, false));
    EXPECT_NE(first.get(), second.get());
    first->clear();
    EXPECT_EQ(*second, kShapeMembers);
    EXPECT_EQ(engine->PrevList().FList, kShapeMembers);
    // A False answer takes back a list the caller still held.
    EXPECT_FALSE(engine->TryGetValue("Nope.", second, true, false));
    EXPECT_EQ(second, nullptr);
}

TEST(FilterList, HeadsOfEntriesAgainstThePrefix)
{
    const TStringList entries = {"  Abd^x", "XYZ", "   ", "Ac", "\tabc^", "\xF0\x9F\x98\x80x"};
    struct Case {
        bool filter;
        const char *prefix;
        TStringList expected;
    } cases[] = {
        {false, "zzz", entries},
        {true, "Abc", {"  Abd^x", "Ac", "\tabc^"}},
        {true, "Ab", {"  Abd^x", "\tabc^"}},
        {true, "AC", {"Ac"}},
        {true, "XYW", {"XYZ"}},
        // A character outside the basic plane counts as two code units.
        {true, "\xF0\x9F\x98\x80", {"\xF0\x9F\x98\x80x"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix);
        TStringList result = entries;
        FilterList(c.filter, result, c.prefix, result);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(PrevList, LeavingParameterModeDropsTheEntries)
{
    TPrevList kept;
    kept.FList = {"a"};
    kept.SetIsParams(false);
    EXPECT_EQ(kept.FList, TStringList{"a"});
    kept.SetIsParams(true);
    kept.SetIsParams(true);
    EXPECT_EQ(*kept.GetList(), TStringList{"a"});
    kept.SetIsParams(false);
    EXPECT_TRUE(kept.GetList()->empty());
}

} // namespace
