/*
 * Tests of the unit model that completion and scope lookup are built from. TUnitSection::ToList
 * and TUnit::ToList produce completion entries whose text is the name, a detail and a kind joined
 * by '^'. GetVariables produces scope items, and GetClassName with the type-index pairs produces
 * keys. Further tests cover body ranges, section back links and declaration identities, plus the
 * array helper, ordinal range checks and UTF-16 text order. The models come from the ModelBuilders
 * helpers (MakeType, MakeMethod, AddSection, AddType), and each test builds its own from scratch,
 * so no state is shared between tests.
 */
#include "ModelBuilders.h"
#include "uConst.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace ci;
using namespace citest;

namespace {

// --- Completion entry texts -------------------------------------------------------------

enum class ItemArray { Consts, Variables, Fields, Properties };

// One table row: the array of a fresh section that receives the item, and the single entry that
// ToList(false) must then produce.
struct ItemCase {
    const char *what;
    ItemArray array;
    TUnitItem item;
    const char *entry;
};

// Lets gtest name a failing row by its expected entry instead of dumping the struct's bytes.
void PrintTo(const ItemCase &c, std::ostream *os) { *os << c.entry; }

class ItemEntries : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ItemEntries, TextAndKind)
{
    const ItemCase &c = GetParam();
    TUnitSection section;
    switch (c.array) {
    case ItemArray::Consts: section.Consts().push_back(c.item); break;
    case ItemArray::Variables: section.Variables().push_back(c.item); break;
    case ItemArray::Fields: section.Fields().push_back(c.item); break;
    case ItemArray::Properties: section.Properties().push_back(c.item); break;
    }
    // A section holding one item gives exactly one entry, so any extra or missing entry fails the
    // comparison as well as a wrong text.
    EXPECT_EQ(section.ToList(false), std::vector<std::string>{c.entry});
}

// The detail is a colon, then the value, then a space and the type, so "Count" with type Integer
// and no value gives "Count^:  Integer^var" with two spaces. With neither value nor type it
// collapses to "X^:^var". Blanks before the name are dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, ItemEntries,
    ::testing::Values(
        ItemCase{"const with value only", ItemArray::Consts, {"Max", "", "10"}, "Max^: 10^const"},
        ItemCase{"const with value and type", ItemArray::Consts, {"C", "Integer", "5"}, "C^: 5 Integer^const"},
        ItemCase{"var with type only", ItemArray::Variables, {"Count", "Integer", ""}, "Count^:  Integer^var"},
        ItemCase{"var with neither", ItemArray::Variables, {"X", "", ""}, "X^:^var"},
        ItemCase{"field", ItemArray::Fields, {"FItems", "TList", ""}, "FItems^:  TList^field"},
        ItemCase{"property", ItemArray::Properties, {"Name", "string", ""}, "Name^:  string^property"},
        ItemCase{"blanks around the name", ItemArray::Variables, {" \tPad", "", ""}, "Pad^:^var"},
        ItemCase{"non-ASCII text", ItemArray::Consts, {"Größe", "", "'ä'"}, "Größe^: 'ä'^const"}));

// A routine row: kind word, name, parameters as {name, type, mode}, return type ("" for none) and
// the expected entry.
struct RoutineCase {
    const char *kind;
    const char *name;
    std::vector<TParameter> parameters;
    const char *returnType;
    const char *entry;
};

void PrintTo(const RoutineCase &c, std::ostream *os) { *os << c.entry; }

class RoutineEntries : public ::testing::TestWithParam<RoutineCase> {};

TEST_P(RoutineEntries, TextAndKind)
{
    const RoutineCase &c = GetParam();
    TUnitSection section;
    section.Methods().push_back(MakeMethod(c.kind, c.name, c.parameters, c.returnType));
    EXPECT_EQ(section.ToList(false), std::vector<std::string>{c.entry});
}

// Each parameter is written as mode, a space, name, ": " and type, and parameters are joined by
// ";" alone. An empty mode therefore leaves a leading space, as in "( A: Integer)" and "; B:
// string". An untyped parameter keeps its trailing ": ". A return type adds ": Boolean" before the
// closing ";".
INSTANTIATE_TEST_SUITE_P(
    Table, RoutineEntries,
    ::testing::Values(
        RoutineCase{"function", "Foo", {{"A", "Integer", "const"}, {"B", "string", ""}}, "Boolean",
                    "Foo^(const A: Integer; B: string): Boolean;^function"},
        RoutineCase{"procedure", "Bar", {}, "", "Bar^();^procedure"},
        RoutineCase{"procedure", "Plain", {{"A", "Integer", ""}}, "", "Plain^( A: Integer);^procedure"},
        RoutineCase{"procedure", "Modes", {{"A", "Integer", "var"}, {"B", "string", "out"}, {"C", "TRect", "constref"}},
                    "", "Modes^(var A: Integer;out B: string;constref C: TRect);^procedure"},
        RoutineCase{"procedure", "Untyped", {{"Buf", "", "var"}}, "", "Untyped^(var Buf: );^procedure"},
        RoutineCase{"constructor", "Create", {{"AOwner", "TComponent", ""}}, "",
                    "Create^( AOwner: TComponent);^constructor"},
        RoutineCase{"destructor", "Destroy", {}, "", "Destroy^();^destructor"},
        RoutineCase{"function", "TFoo.GetCount", {}, "Integer", "TFoo.GetCount^(): Integer;^function"}));

// A type row: the unit type, then the name, type text and parent passed to AddType.
struct TypeCase {
    TUnitType unitType;
    const char *name;
    const char *type;
    const char *parent;
    const char *entry;
};

void PrintTo(const TypeCase &c, std::ostream *os) { *os << c.entry; }

class TypeEntries : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypeEntries, TextAndKind)
{
    const TypeCase &c = GetParam();
    TUnitSection section;
    // AddType nests a type of the given kind, type text and parent inside the section.
    AddType(section, c.name, c.unitType, c.type, c.parent);
    EXPECT_EQ(section.ToList(false), std::vector<std::string>{c.entry});
}

// The detail is the type text, followed by a space and the parent only when a parent is set. Every
// unit type here gets the kind "type", and an empty type text gives "TEmpty^:^type".
INSTANTIATE_TEST_SUITE_P(
    Table, TypeEntries,
    ::testing::Values(
        TypeCase{TUnitType::utClass, "TFoo", "class", "TObject", "TFoo^: class TObject^type"},
        TypeCase{TUnitType::utClass, "IFoo", "interface", "", "IFoo^: interface^type"},
        TypeCase{TUnitType::utClass, "TAlias", "Integer", "", "TAlias^: Integer^type"},
        TypeCase{TUnitType::utClassHelper, "TStrHelper", "record", "string", "TStrHelper^: record string^type"},
        TypeCase{TUnitType::utRecord, "TPair", "record", "", "TPair^: record^type"},
        TypeCase{TUnitType::utEnum, "TColor", "enum", "", "TColor^: enum^type"},
        TypeCase{TUnitType::utPointer, "PFoo", "pointer", "TFoo", "PFoo^: pointer TFoo^type"},
        TypeCase{TUnitType::utClass, "TEmpty", "", "", "TEmpty^:^type"}));

TEST(UnitText, UnitAlone)
{
    const auto unit = MakeType("MyUnit", TUnitType::utUnit);
    // A bare unit with no sections gives only its name and a colon, with no kind part.
    EXPECT_EQ(unit->GetText(), "MyUnit^:");
}

TEST(UnitText, EnumerationIdentifiersFollowTheSectionsBare)
{
    auto colors = MakeType("TColor", TUnitType::utEnum, "enum");
    colors->Identifiers() = {"clRed", "clGreen"};
    // The second argument of ToList drops private blocks, as MemberLists shows. An enumeration's
    // identifiers come out bare, with no '^' parts.
    EXPECT_EQ(colors->ToList(false, true), (std::vector<std::string>{"clRed", "clGreen"}));
    AddSection(*colors, TSection::scNone).Consts().push_back({"clDefault", "", "0"});
    // Section entries come before the identifiers, whatever order they were added in.
    EXPECT_EQ(colors->ToList(false, true), (std::vector<std::string>{"clDefault^: 0^const", "clRed", "clGreen"}));
    // Only an enumeration lists its identifiers.
    colors->SetUnitType(TUnitType::utClass);
    EXPECT_EQ(colors->ToList(false, true), std::vector<std::string>{"clDefault^: 0^const"});
}

// --- Member lists and the static filter --------------------------------------------------

// A class with a member of every kind in a private, a public and an unsectioned block.
class MemberLists : public ::testing::Test {
protected:
    // The private block holds FSecret and Hidden. The public block holds one member of each kind,
    // including Make with the class flag (the last MakeMethod argument), a nested TInner and a
    // body TFoo.Run. The unsectioned block holds Loose.
    void SetUp() override
    {
        klass = MakeType("TFoo", TUnitType::utClass, "class", "TObject");
        TUnitSection &hidden = AddSection(*klass, TSection::scPrivate);
        hidden.Fields().push_back({"FSecret", "Integer", ""});
        hidden.Methods().push_back(MakeMethod("procedure", "Hidden"));

        TUnitSection &open = AddSection(*klass, TSection::scPublic);
        open.Methods().push_back(MakeMethod("procedure", "Run"));
        open.Methods().push_back(MakeMethod("function", "Make", {}, "TFoo", true));
        open.Methods().push_back(MakeMethod("constructor", "Create"));
        open.Methods().push_back(MakeMethod("destructor", "Destroy"));
        open.Variables().push_back({"V", "Byte", ""});
        open.Properties().push_back({"P", "string", ""});
        open.Fields().push_back({"F", "Integer", ""});
        open.Consts().push_back({"C", "", "1"});
        AddType(open, "TInner");
        // Bodies in MethodsDescription never appear in ToList; the expected list below has no
        // TFoo.Run.
        open.MethodsDescription().push_back(MakeMethod("procedure", "TFoo.Run"));

        AddSection(*klass, TSection::scNone).Fields().push_back({"Loose", "Char", ""});
    }

    // Owned by the fixture and rebuilt for every test by SetUp.
    std::unique_ptr<TUnit> klass;
};

TEST_F(MemberLists, AllMembersInSectionAndKindOrder)
{
    // Sections come in the order they were added. Within a section the order is consts, fields,
    // properties, variables, routines, then types.
    EXPECT_EQ(klass->ToList(false, false),
              (std::vector<std::string>{"FSecret^:  Integer^field", "Hidden^();^procedure", "C^: 1^const",
                                        "F^:  Integer^field", "P^:  string^property", "V^:  Byte^var",
                                        "Run^();^procedure", "Make^(): TFoo;^function", "Create^();^constructor",
                                        "Destroy^();^destructor", "TInner^: class^type", "Loose^:  Char^field"}));
}

TEST_F(MemberLists, PublicViewLeavesOutPrivateBlocks)
{
    // Dropping the private block removes its two entries: 12 - 2 = 10, and the list then starts
    // with the public const.
    const auto entries = klass->ToList(false, true);
    EXPECT_EQ(entries.front(), "C^: 1^const");
    EXPECT_EQ(entries.back(), "Loose^:  Char^field");
    EXPECT_EQ(entries.size(), 10u);
}

TEST_F(MemberLists, StaticFilterKeepsConstantsStaticRoutinesAndTypes)
{
    // The static filter keeps consts, routines for which GetIsStatic holds, and types. It drops
    // fields, properties, variables and Run, so Loose's unsectioned block adds nothing.
    EXPECT_EQ(klass->ToList(true, true),
              (std::vector<std::string>{"C^: 1^const", "Make^(): TFoo;^function", "Create^();^constructor",
                                        "Destroy^();^destructor", "TInner^: class^type"}));
}

TEST_F(MemberLists, SectionsShown)
{
    // Reduces sections to their visibilities so that order and filtering can be compared directly.
    auto visibilities = [](const std::vector<const TUnitSection *> &sections) {
        std::vector<TSection> result;
        for (const TUnitSection *section : sections)
            result.push_back(section->Section());
        return result;
    };
    EXPECT_EQ(visibilities(klass->GetSections(false)),
              (std::vector<TSection>{TSection::scPrivate, TSection::scPublic, TSection::scNone}));
    // Only the private block goes in the public view; the unsectioned block stays.
    EXPECT_EQ(visibilities(klass->GetSections(true)), (std::vector<TSection>{TSection::scPublic, TSection::scNone}));

    auto all = MakeType("TAll", TUnitType::utClass);
    for (TSection s : {TSection::scPublished, TSection::scProtected, TSection::scPrivate, TSection::scPublic})
        AddSection(*all, s);
    // Protected goes as well as private, and published and public keep their insertion order.
    EXPECT_EQ(visibilities(all->GetSections(true)), (std::vector<TSection>{TSection::scPublished, TSection::scPublic}));
}

TEST(RoutineStatic, ClassFlagOrConstructorOrDestructor)
{
    // A true last argument sets the class flag, which alone makes a function static.
    EXPECT_TRUE(MakeMethod("function", "F", {}, "", true)->GetIsStatic());
    EXPECT_TRUE(MakeMethod("constructor", "Create")->GetIsStatic());
    EXPECT_TRUE(MakeMethod("destructor", "Destroy")->GetIsStatic());
    EXPECT_FALSE(MakeMethod("procedure", "P")->GetIsStatic());
    EXPECT_FALSE(MakeMethod("Constructor", "Create")->GetIsStatic()) << "the kind is compared case-sensitively";
}

// --- Scope items -------------------------------------------------------------------------

std::vector<std::string> Names(const std::vector<TUnitItem> &items)
{
    // Collects the item names in the order GetVariables returned them.
    std::vector<std::string> names;
    for (const TUnitItem &item : items)
        names.push_back(item.FName);
    return names;
}

TEST_F(MemberLists, ScopeItemsPutVariablesBeforeFields)
{
    // Scope items use a different order from ToList: consts, variables, fields, properties,
    // routines, types. The first argument drops the private block, so FSecret only leads when it
    // is false; with the second argument set, the static filter keeps the same five as
    // ToList(true, true).
    EXPECT_EQ(Names(klass->GetVariables(true, false)),
              (std::vector<std::string>{"C", "V", "F", "P", "Run", "Make", "Create", "Destroy", "TInner", "Loose"}));
    EXPECT_EQ(Names(klass->GetVariables(false, false)).front(), "FSecret");
    EXPECT_EQ(Names(klass->GetVariables(true, true)),
              (std::vector<std::string>{"C", "Make", "Create", "Destroy", "TInner"}));
}

TEST(ScopeItems, ConversionsOfRoutinesParametersAndTypes)
{
    // A routine's item carries its return type and no value; a parameter's item carries its own
    // type and no value.
    const auto function = MakeMethod("function", "Sum", {{"A", "Integer", "const"}}, "Int64");
    const TUnitItem routine = function->ToUnitItem();
    EXPECT_EQ(routine.FName, "Sum");
    EXPECT_EQ(routine.FType, "Int64");
    EXPECT_EQ(routine.FValue, "");

    const TUnitItem parameter = function->Parameters()[0].ToUnitItem();
    EXPECT_EQ(parameter.FName, "A");
    EXPECT_EQ(parameter.FType, "Integer");
    EXPECT_EQ(parameter.FValue, "");

    const auto klass = MakeType("TFoo", TUnitType::utClass, "class", "TBase");
    // A type's item takes the parent as its type and the S_UNIT_VALUE marker as its value.
    const TUnitItem type = klass->ToUnitItem();
    EXPECT_EQ(type.FName, "TFoo");
    EXPECT_EQ(type.FType, "TBase");
    EXPECT_EQ(type.FValue, TUnit::S_UNIT_VALUE());
    // Pins the marker's exact text.
    EXPECT_EQ(TUnit::S_UNIT_VALUE(), "{BCC3D7FB-E0D1-4A8F-A37E-AD4776C0A6E3}");

    const auto helper = MakeType("TStrHelper", TUnitType::utClassHelper, "record", "string");
    // A helper's item is named after the helped type followed by the helper GUID constant, with
    // that type as its item type.
    EXPECT_EQ(helper->ToUnitItem().FName, "string" + TConst::GUID_CLASS_HELPER());
    EXPECT_EQ(helper->ToUnitItem().FType, "string");
}

TEST(ScopeItems, RoutineLocalsInOrder)
{
    auto routine = MakeMethod("procedure", "TFoo.Work", {{"AValue", "Integer", ""}, {"AFlag", "Boolean", "var"}});
    routine->Variables().push_back({"Local", "string", ""});
    routine->Consts().push_back({"Limit", "", "3"});
    routine->Classes().push_back(MakeType("TLocal", TUnitType::utRecord, "record"));
    routine->Methods().push_back(MakeMethod("function", "Nested", {}, "Boolean"));
    // Locals come in the order consts, variables, routines, types, and the parameters follow last
    // in declaration order.
    EXPECT_EQ(Names(routine->GetVariables()),
              (std::vector<std::string>{"Limit", "Local", "Nested", "TLocal", "AValue", "AFlag"}));
}

// --- Names and keys ----------------------------------------------------------------------

TEST(Keys, NestedTypesHelpersAndUnits)
{
    // Shapes holds A, which nests B, which nests C, with a pointer and a helper beside A at the
    // top level.
    auto unit = MakeType("Shapes", TUnitType::utUnit);
    TUnitSection &top = AddSection(*unit, TSection::scNone);
    TUnit &outer = AddType(top, "A");
    TUnit &middle = AddType(AddSection(outer, TSection::scPublic), "B", TUnitType::utRecord, "record");
    TUnit &inner = AddType(AddSection(middle, TSection::scPublic), "C", TUnitType::utEnum, "enum");
    TUnit &pointer = AddType(top, "PA", TUnitType::utPointer, "pointer", "A");
    TUnit &helper = AddType(top, "TAHelper", TUnitType::utClassHelper, "class", "A");

    // A unit has an empty full name, and its class name is its own name. Nested types join their
    // enclosing type names with dots and leave the unit name out.
    EXPECT_EQ(unit->GetFullName(), "");
    EXPECT_EQ(unit->GetClassName(), "Shapes");
    EXPECT_EQ(outer.GetClassName(), "A");
    EXPECT_EQ(middle.GetClassName(), "A.B");
    EXPECT_EQ(inner.GetClassName(), "A.B.C");
    EXPECT_EQ(pointer.GetClassName(), "PA");
    EXPECT_EQ(helper.GetClassName(), "A{B27E58E2-635E-43EC-A515-2816E810056C}");
    // A helper is keyed by its parent type plus a GUID, while its full name stays its declared
    // name.
    EXPECT_EQ(helper.GetFullName(), "TAHelper");

    auto routine = MakeMethod("procedure", "Work");
    routine->Classes().push_back(MakeType("TLocal", TUnitType::utClass));
    EXPECT_EQ(routine->Classes()[0]->GetFullName(), "") << "a local type has no parent section";
}

TEST(Keys, TypeIndexPairsArePreOrderPublicViews)
{
    auto unit = MakeType("U", TUnitType::utUnit);
    TUnit &a = AddType(AddSection(*unit, TSection::scNone), "TA");
    AddType(AddSection(a, TSection::scPrivate), "TP");
    TUnit &b = AddType(AddSection(a, TSection::scPublic), "TB");
    AddType(AddSection(b, TSection::scPrivate), "TC");
    TUnit &d = AddType(AddSection(b, TSection::scPublished), "TD");

    using Pairs = std::vector<TUnit::TTypePair>;
    // Pairs are key and type pointer in pre-order, starting with the unit itself. Private blocks
    // at any depth are skipped, so TP and TC are missing, while TD in a published block is kept.
    EXPECT_EQ(unit->ToList(true), (Pairs{{"U", unit.get()}, {"TA", &a}, {"TA.TB", &b}, {"TA.TB.TD", &d}}));
    // Without OnlyPublic the private block of TA counts, yet nested types still give their public view.
    const Pairs all = a.ToList(false);
    // The four pairs are TA, TA.TP, TA.TB and TA.TB.TD; TC stays out because B still gives only
    // its public view.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].first, "TA.TP");
    EXPECT_EQ(all[3], (TUnit::TTypePair{"TA.TB.TD", &d}));
}

TEST(Keys, OwnerOfARoutine)
{
    // The owner is the text before the last dot, and a name without a dot has none.
    EXPECT_EQ(MakeMethod("procedure", "Bar")->GetParent(), "");
    EXPECT_EQ(MakeMethod("procedure", "TFoo.Bar")->GetParent(), "TFoo");
    EXPECT_EQ(MakeMethod("procedure", "A.B.Bar")->GetParent(), "A.B");
}

// --- Positions ---------------------------------------------------------------------------

struct PosCase {
    // X is the column and Y the line, as the failure messages print them.
    TPoint begin;
    TPoint end;
    TPoint pos;
    bool inside;
};

void PrintTo(const PosCase &c, std::ostream *os)
{
    *os << "body " << c.begin.X << ":" << c.begin.Y << "-" << c.end.X << ":" << c.end.Y << " at " << c.pos.X << ":"
        << c.pos.Y;
}

class BodyRange : public ::testing::TestWithParam<PosCase> {};

TEST_P(BodyRange, IsMePos)
{
    auto method = MakeMethod("procedure", "P");
    // Sets where the routine's body begins and ends.
    method->SetStatements({GetParam().begin, GetParam().end});
    EXPECT_EQ(method->IsMePos(GetParam().pos), GetParam().inside)
        << "at column " << GetParam().pos.X << ", line " << GetParam().pos.Y;
}

constexpr TPoint kBegin{5, 10};
constexpr TPoint kEnd{3, 20};

// Columns only count on the boundary lines: on the first line the column must be at least begin.X,
// and on the last line at most end.X. Thus {200, 10} is inside and {4, 10} is not. When both
// bounds are on one line, neither column is checked.
INSTANTIATE_TEST_SUITE_P(
    Table, BodyRange,
    ::testing::Values(
        PosCase{kBegin, kEnd, {1, 15}, true},    // a line strictly inside
        PosCase{kBegin, kEnd, {5, 10}, true},    // first line at the first column
        PosCase{kBegin, kEnd, {4, 10}, false},   // just before the body
        PosCase{kBegin, kEnd, {200, 10}, true},  // first line, far right
        PosCase{kBegin, kEnd, {3, 20}, true},    // last line at the last column
        PosCase{kBegin, kEnd, {4, 20}, false},   // just after the body
        PosCase{kBegin, kEnd, {0, 20}, true},    // last line, far left
        PosCase{kBegin, kEnd, {5, 9}, false},    // line before
        PosCase{kBegin, kEnd, {1, 21}, false},   // line after
        PosCase{{5, 7}, {20, 7}, {1, 7}, true},  // one-line body: every column of its line
        PosCase{{5, 7}, {20, 7}, {90, 7}, true},
        PosCase{{5, 7}, {20, 7}, {5, 8}, false}));

TEST(Positions, ImplementationRoutineUnderTheCaret)
{
    // MethodsDescription(pos) searches the routines in the unit's sections by their bodies and
    // returns the first whose range holds pos, or null.
    auto unit = MakeType("U", TUnitType::utUnit);
    TUnitSection &section = AddSection(*unit, TSection::scNone);
    section.Consts().push_back({"K", "", "1"});
    auto first = MakeMethod("procedure", "First");
    first->SetStatements({{1, 10}, {4, 12}});
    auto nested = MakeMethod("procedure", "Inner");
    nested->SetStatements({{1, 30}, {4, 32}});
    first->Methods().push_back(std::move(nested));
    auto second = MakeMethod("procedure", "Second");
    second->SetStatements({{1, 20}, {4, 25}});
    // The raw pointer is taken before ownership moves into the section, so the identity of the
    // result can be compared.
    const TMethod *secondPtr = second.get();
    section.MethodsDescription().push_back(std::move(first));
    section.MethodsDescription().push_back(std::move(second));

    EXPECT_EQ(unit->MethodsDescription({3, 22}), secondPtr);
    EXPECT_EQ(unit->MethodsDescription({3, 11})->Name(), "First");
    EXPECT_EQ(unit->MethodsDescription({3, 15}), nullptr);
    EXPECT_EQ(unit->MethodsDescription({3, 31}), nullptr) << "nested routines are not searched";

    const auto bare = MakeType("Bare", TUnitType::utUnit);
    // A unit with no sections yields null, with nothing to search.
    EXPECT_EQ(bare->MethodsDescription({1, 1}), nullptr);
}

// --- Sections, ownership, identity -------------------------------------------------------

TEST(Sections, EmptinessCountsEveryKindOfMember)
{
    TUnitSection section;
    // A default section is empty and has scNone visibility.
    EXPECT_TRUE(section.IsEmpty());
    EXPECT_EQ(section.Section(), TSection::scNone);
    // Routines with bodies count: they are all a unit with an empty interface has.
    section.MethodsDescription().push_back(MakeMethod("procedure", "Body"));
    EXPECT_FALSE(section.IsEmpty());

    // Builds a fresh section, applies one addition and reports whether the section is no longer
    // empty. Even a default-constructed item is enough.
    auto filled = [](auto fill) {
        TUnitSection s;
        fill(s);
        return !s.IsEmpty();
    };
    EXPECT_TRUE(filled([](TUnitSection &s) { s.Consts().push_back({}); }));
    EXPECT_TRUE(filled([](TUnitSection &s) { s.Variables().push_back({}); }));
    EXPECT_TRUE(filled([](TUnitSection &s) { s.Fields().push_back({}); }));
    EXPECT_TRUE(filled([](TUnitSection &s) { s.Properties().push_back({}); }));
    EXPECT_TRUE(filled([](TUnitSection &s) { s.Methods().push_back(std::make_unique<TMethod>()); }));
    EXPECT_TRUE(filled([](TUnitSection &s) { s.AddUnit(std::make_unique<TUnit>()); }));
}

TEST(Sections, BackLinks)
{
    auto unit = MakeType("U", TUnitType::utUnit);
    // A null section is refused: null comes back and the list stays empty.
    EXPECT_EQ(unit->AddSection(nullptr), nullptr);
    EXPECT_TRUE(unit->Sections().empty());
    TUnitSection &section = AddSection(*unit, TSection::scNone);
    EXPECT_EQ(section.GetParent(), unit.get());
    // A null type is ignored and adds nothing.
    section.AddUnit(nullptr);
    EXPECT_TRUE(section.Classes().empty());
    TUnit &type = AddType(section, "TFoo");
    EXPECT_EQ(type.ParentSection(), &section);
    // Back links run from section to unit and from type to section. A top-level unit has no parent
    // section.
    EXPECT_EQ(unit->ParentSection(), nullptr);
    // A nameless class with no sections counts as empty, while the named unit with a section does
    // not.
    EXPECT_TRUE(MakeType("", TUnitType::utClass)->IsEMpty());
    EXPECT_FALSE(unit->IsEMpty());
}

TEST(Routines, FreshGuidPerRoutine)
{
    const TMethod a;
    const TMethod b;
    // A brace-wrapped upper-case version-4 GUID: the third group starts with 4 and the fourth with
    // 8, 9, A or B.
    const std::regex guid(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})");
    EXPECT_TRUE(std::regex_match(a.GUID(), guid)) << a.GUID();
    EXPECT_NE(a.GUID(), b.GUID());
    // A new routine has default-constructed statements, that is, no body range.
    EXPECT_EQ(a.Statements(), TStatements{});
}

TEST(Routines, AddParametrAppendsACopy)
{
    TMethod method;
    TParameter parameter{"A", "Integer", "const"};
    method.AddParametr(parameter);
    // Changing the local after the call leaves the stored name unchanged, yet the stored copy
    // keeps the source's Id.
    parameter.FName = "Changed";
    ASSERT_EQ(method.Parameters().size(), 1u);
    EXPECT_EQ(method.Parameters()[0].FName, "A");
    EXPECT_EQ(method.Parameters()[0].ToUnitItem().Id(), parameter.ToUnitItem().Id())
        << "a copy stands for the same declaration";
}

TEST(Identity, EveryDeclarationHasItsOwn)
{
    const TUnitItem a{"Same", "Integer", ""};
    const TUnitItem b{"Same", "Integer", ""};
    const TUnitItem copy = a;
    // Identity follows construction, not content: equal fields still give different Ids, and a
    // copy shares its source's Id.
    EXPECT_NE(a.Id(), b.Id());
    EXPECT_EQ(copy.Id(), a.Id());

    const auto method = MakeMethod("procedure", "P");
    // Converting the same object again gives the same Id, so an Id identifies the declaration
    // across calls.
    EXPECT_EQ(method->ToUnitItem().Id(), method->ToUnitItem().Id());
    const auto type = MakeType("T", TUnitType::utClass);
    EXPECT_EQ(type->ToUnitItem().Id(), type->ToUnitItem().Id());
    EXPECT_NE(method->ToUnitItem().Id(), type->ToUnitItem().Id());

    // An identity is never handed out again, even where a freed object's address is reused.
    std::set<TDeclarationId> seen;
    // Each TUnit is a temporary freed straight after its Id is read, so later ones may reuse its
    // address. Every insert must still be new.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(seen.insert(std::make_unique<TUnit>()->ToUnitItem().Id()).second);
}

// Records its id in the shared log when destroyed, so the log shows the order of release.
struct Probe {
    std::vector<int> *log;
    int id;
    ~Probe() { log->push_back(id); }
};

TEST(ArrayHelper, AddAppendsAndFreeReleasesFirstToLast)
{
    std::vector<std::string> names;
    TArrayHelper::Add(names, std::string("a"));
    TArrayHelper::Add(names, std::string("b"));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));

    std::vector<int> log;
    std::vector<std::unique_ptr<Probe>> probes;
    for (int i = 0; i < 3; ++i)
        TArrayHelper::Add(probes, std::make_unique<Probe>(&log, i));
    // Free destroys the objects from first to last but leaves the vector's size at 3 and the
    // emptying to the caller.
    TArrayHelper::Free(probes);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(probes.size(), 3u) << "the array itself is left to its owner";
}

TEST(Ordinals, RangeCheckedBeforeUse)
{
    // Sections take ordinals 0 to 4 and unit types 0 to 5, and converting back with Ord gives the
    // same number.
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(Ord(*SectionFromOrdinal(i)), i);
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(Ord(*UnitTypeFromOrdinal(i)), i);
    EXPECT_FALSE(SectionFromOrdinal(-1));
    EXPECT_FALSE(SectionFromOrdinal(5));
    EXPECT_FALSE(UnitTypeFromOrdinal(6));
    EXPECT_FALSE(UnitTypeFromOrdinal(-1));
    // A value beyond 32 bits is refused too, rather than being narrowed into the valid range.
    EXPECT_FALSE(UnitTypeFromOrdinal(std::int64_t{1} << 40));
    EXPECT_EQ(Ord(TSection::scPublished), 3);
    EXPECT_EQ(Ord(TUnitType::utEnum), 4);
}

TEST(Ordinals, TextsInUtf16Order)
{
    // A prefix sorts before any longer text that starts with it.
    EXPECT_LT(CompareOrdinal("AB", "ABC"), 0);
    EXPECT_LT(CompareOrdinal("ABC", "AC"), 0);
    EXPECT_EQ(CompareOrdinal("Same", "Same"), 0);
    // Upper case sorts before lower case because comparison is by code unit.
    EXPECT_LT(CompareOrdinal("Zeta", "alpha"), 0) << "case-sensitive, by code";
    // U+1D400 is a surrogate pair in UTF-16 and so comes before U+FF21, although its UTF-8
    // bytes come after.
    EXPECT_LT(CompareOrdinal("\xF0\x9D\x90\x80", "\xEF\xBC\xA1"), 0);
    EXPECT_GT(CompareOrdinal("\xEF\xBC\xA1", "\xF0\x9D\x90\x80"), 0);
    EXPECT_LT(CompareOrdinal("\xE4\xB8\x80", "\xEF\xBC\xA1"), 0); // U+4E00 before U+FF21
}

} // namespace
