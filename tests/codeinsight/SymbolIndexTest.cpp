/*
 * Tests TStringTrie, a case-folding map from string keys to values, and TSvStringTrieList, a map
 * from each key to a list of values, as used for a type index and an identifier scope. The map
 * tests pin key folding, whole-key lookup, replacement, the refusal of empty keys and the
 * enumeration order. The list tests pin that a key keeps distinct values in the order added, that
 * Find returns the first of them, and that a key whose list empties disappears. The scope tests
 * fill entries from methods, classes and units built with the ModelBuilders helpers and check that
 * each Remove call undoes its Load counterpart.
 */
#include "ModelBuilders.h"
#include "uConst.h"
#include "uHelper.SvStringTrie.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ci;
using namespace citest;

namespace {

// Gathers the keys in the map's enumeration order; each key is the stored, upper-cased form.
std::vector<std::string> Keys(const TStringTrie<int> &map)
{
    std::vector<std::string> keys;
    for (const auto &entry : map)
        keys.push_back(entry.first);
    return keys;
}

// --- The map ------------------------------------------------------------------------------

TEST(StringTrie, KeysIgnoreAsciiCaseAndAreHeldUpperCased)
{
    TStringTrie<int> map;
    map.Add("Foo", 1);
    ASSERT_NE(map.Find("FOO"), nullptr);
    EXPECT_EQ(*map.Find("fOo"), 1);
    EXPECT_EQ(Keys(map), std::vector<std::string>{"FOO"});
    // Only ASCII letters are folded.
    map.Add("größe", 2);
    // Upper-casing the non-ASCII letter breaks the match, and no spelling with "ss" stands in for
    // the sharp s.
    EXPECT_EQ(map.Find("GRÖßE"), nullptr);
    EXPECT_EQ(map.Find("grösse"), nullptr);
    // Matches because only the ASCII letters differ in case.
    EXPECT_EQ(*map.Find("gRöße"), 2);
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"FOO", "GRößE"}));
}

TEST(StringTrie, WholeKeyLookupOnly)
{
    TStringTrie<int> map;
    map.Add("ABC", 1);
    EXPECT_EQ(map.Find("AB"), nullptr);
    EXPECT_EQ(map.Find("ABCD"), nullptr);
    // Looking up an empty key simply finds nothing, while adding one throws.
    EXPECT_EQ(map.Find(""), nullptr);
}

TEST(StringTrie, InsertReplaces)
{
    TStringTrie<int> map;
    map.Add("key", 1);
    map.Add("KEY", 2);
    // A key that differs only in case replaces the value instead of adding a second entry.
    EXPECT_EQ(map.Count(), 1u);
    EXPECT_EQ(*map.Find("Key"), 2);
}

TEST(StringTrie, EmptyKeyIsRefused)
{
    TStringTrie<int> map;
    EXPECT_THROW(map.Add("", 1), std::invalid_argument);
    // The refused Add stores nothing.
    EXPECT_EQ(map.Count(), 0u);
}

TEST(StringTrie, RemovalFreesTheValue)
{
    TStringTrie<std::shared_ptr<int>> map;
    auto value = std::make_shared<int>(7);
    map.Add("k", value);
    // A use count of 2 shows the map holds its own copy of the shared pointer.
    EXPECT_EQ(value.use_count(), 2);
    EXPECT_FALSE(map.Remove("other"));
    // Removing a missing key gives false, and a key in another case removes the entry and releases
    // the map's copy.
    EXPECT_TRUE(map.Remove("K"));
    EXPECT_EQ(value.use_count(), 1);
    EXPECT_EQ(map.Find("k"), nullptr);
}

TEST(StringTrie, EnumerationInCodeOrderWithPrefixesFirst)
{
    TStringTrie<int> map;
    for (const char *key : {"ac", "b", "ABC", "_x", "ab", "a", "Z9", "z"})
        map.Add(key, 0);
    // Keys sort by the codes of their upper-cased characters, and a key comes before any key it
    // begins: "A" < "AB" < "ABC". "_X" comes last because '_' sorts after every capital letter and
    // digit.
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"A", "AB", "ABC", "AC", "B", "Z", "Z9", "_X"}));
}

TEST(StringTrie, NonAsciiKeysInUtf16Order)
{
    TStringTrie<int> map;
    const std::string fullwidthA = "\xEF\xBC\xA1";   // U+FF21
    const std::string mathBoldA = "\xF0\x9D\x90\x80"; // U+1D400, a surrogate pair in UTF-16
    const std::string cjkOne = "\xE4\xB8\x80";       // U+4E00
    for (const std::string &key : {fullwidthA, mathBoldA, cjkOne, std::string("z")})
        map.Add(key, 0);
    // The order follows UTF-16 code units: the surrogate pair of U+1D400 starts below U+FF21 but
    // above U+4E00, so it sits between them, although in UTF-8 byte order it would sort last.
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"Z", cjkOne, mathBoldA, fullwidthA}));
}

// --- The type index -----------------------------------------------------------------------

TEST(TypeIndex, ObjectsPerKeyInOrderNoneTwice)
{
    const auto first = MakeType("TFoo", TUnitType::utClass);
    const auto second = MakeType("TFoo", TUnitType::utClass);
    TSvStringTrieList<const TUnit *> index;
    index.Add("TFoo", first.get());
    index.Add("tfoo", second.get());
    // Adding the first object again, even under a key in another case, does not list it twice.
    index.Add("TFOO", first.get());

    const TUnit *found = nullptr;
    ASSERT_TRUE(index.Find("Tfoo", found));
    // Find gives the value added first.
    EXPECT_EQ(found, first.get());

    index.Remove("TFoo", first.get());
    ASSERT_TRUE(index.Find("TFoo", found));
    EXPECT_EQ(found, second.get());
    // Removing a pair that is not listed, or a key that is not there, changes nothing.
    index.Remove("TFoo", first.get()); // no longer listed: nothing changes
    index.Remove("Missing", second.get());
    ASSERT_TRUE(index.Find("TFoo", found));

    index.Remove("TFoo", second.get());
    EXPECT_FALSE(index.Find("TFoo", found));
    std::vector<std::string> names;
    index.GetNames(names);
    EXPECT_TRUE(names.empty()) << "a name without values disappears";
}

TEST(TypeIndex, EmptyNames)
{
    TSvStringTrieList<const TUnit *> index;
    const auto type = MakeType("T", TUnitType::utClass);
    // Adding under an empty name throws, while Find with one just returns false.
    EXPECT_THROW(index.Add("", type.get()), std::invalid_argument);
    const TUnit *found = type.get();
    EXPECT_FALSE(index.Find("", found));
    EXPECT_EQ(found, type.get()) << "a failed Find leaves the value alone";
}

TEST(TypeIndex, GetNamesAppendsAndKeepsTheResult)
{
    TSvStringTrieList<const TUnit *> index;
    const auto type = MakeType("T", TUnitType::utClass);
    for (const char *key : {"AC", "abc", "Ab"})
        index.Add(key, type.get());
    std::vector<std::string> names{"kept"};
    index.GetNames(names);
    // GetNames appends to whatever the vector already holds.
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "AB", "ABC", "AC"}));
    // Names() returns the list left by the last GetNames call, including the entry the caller had
    // put there.
    EXPECT_EQ(index.Names(), names);
}

TEST(TypeIndex, FilledFromTypeIndexPairs)
{
    auto unit = MakeType("Shapes", TUnitType::utUnit);
    TUnitSection &top = AddSection(*unit, TSection::scNone);
    TUnit &circle = AddType(top, "TCircle");
    TUnit &helper = AddType(top, "TCircleHelper", TUnitType::utClassHelper, "class", "TCircle");
    TSvStringTrieList<const TUnit *> index;
    // ToList(true) lists the unit under its own name, each type under its own, and a helper under
    // the name of the type it extends followed by TConst::GUID_CLASS_HELPER(), so the helper and
    // that type do not share a key.
    for (const auto &[key, type] : unit->ToList(true))
        index.Add(key, type);

    const TUnit *found = nullptr;
    ASSERT_TRUE(index.Find("SHAPES", found));
    EXPECT_EQ(found, unit.get());
    ASSERT_TRUE(index.Find("tcircle", found));
    EXPECT_EQ(found, &circle);
    ASSERT_TRUE(index.Find("TCircle" + TConst::GUID_CLASS_HELPER(), found));
    EXPECT_EQ(found, &helper);
}

// --- The identifier scope -----------------------------------------------------------------

TEST(Scope, SameNameInAnyCaseSharesOneKey)
{
    const TUnitItem lower{"Foo", "Integer", ""};
    const TUnitItem upper{"FOO", "string", ""};
    TSvStringTrieList<TVar> scope;
    scope.Add(lower.FName, {TVarType::vtUnit, lower});
    // The two names differ only in case, so both entries go under the key FOO.
    scope.Add(upper.FName, {TVarType::vtUnit, upper});

    std::vector<std::string> names;
    scope.GetNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"FOO"});
    TVar found;
    ASSERT_TRUE(scope.Find("foo", found));
    EXPECT_EQ(found.FValue.FType, "Integer") << "the value added first";

    // Removing the entry added first leaves the second one to be found.
    scope.Remove("foo", {TVarType::vtUnit, lower});
    ASSERT_TRUE(scope.Find("Foo", found));
    EXPECT_EQ(found.FValue.FType, "string");
}

TEST(Scope, EntriesAreEqualByKindAndDeclaration)
{
    const TUnitItem item{"Count", "Integer", ""};
    const TUnitItem twin{"Count", "Integer", ""}; // identical texts, another declaration
    TSvStringTrieList<TVar> scope;
    scope.Add("Count", {TVarType::vtLocal, item});
    // A copy of item counts as the same declaration and is not added again, whereas twin, built
    // separately with identical texts, counts as another.
    scope.Add("Count", {TVarType::vtLocal, TUnitItem(item)}); // the same declaration again
    scope.Add("Count", {TVarType::vtLocal, twin});
    scope.Add("Count", {TVarType::vtClass, item});           // the same declaration, another kind

    // Removing each distinct entry once empties the name: three entries were kept.
    scope.Remove("Count", {TVarType::vtLocal, item});
    scope.Remove("Count", {TVarType::vtLocal, twin});
    TVar left;
    ASSERT_TRUE(scope.Find("Count", left));
    EXPECT_EQ(left.FType, TVarType::vtClass);
    // Removing an entry that is already gone is a no-op.
    scope.Remove("Count", {TVarType::vtLocal, item});
    ASSERT_TRUE(scope.Find("Count", left)) << "a removed entry is gone; the vtClass one stays";
    scope.Remove("Count", {TVarType::vtClass, item});
    EXPECT_FALSE(scope.Find("Count", left));
}

std::vector<std::string> ScopeNames(TSvStringTrieList<TVar> &scope)
{
    std::vector<std::string> names;
    scope.GetNames(names);
    return names;
}

TVar FirstUnder(const TSvStringTrieList<TVar> &scope, const std::string &name)
{
    TVar found;
    // An absent name records a test failure and yields a default TVar.
    EXPECT_TRUE(scope.Find(name, found)) << name;
    return found;
}

// A class with private and public members and a routine of it with locals and parameters.
class ScopeFilling : public ::testing::Test {
protected:
    // Builds TFoo with a private field, a public method and a public property, and the routine
    // TFoo.Work with a parameter, a local variable, a constant, a nested function and a local
    // record.
    void SetUp() override
    {
        klass = MakeType("TFoo", TUnitType::utClass, "class");
        AddSection(*klass, TSection::scPrivate).Fields().push_back({"FSecret", "Integer", ""});
        TUnitSection &open = AddSection(*klass, TSection::scPublic);
        open.Methods().push_back(MakeMethod("procedure", "Work"));
        open.Properties().push_back({"Count", "Integer", ""});

        routine = MakeMethod("procedure", "TFoo.Work", {{"AValue", "Integer", ""}});
        routine->Variables().push_back({"I", "Integer", ""});
        routine->Consts().push_back({"Limit", "", "3"});
        routine->Methods().push_back(MakeMethod("function", "Helper", {}, "Boolean"));
        routine->Classes().push_back(MakeType("TLocal", TUnitType::utRecord, "record"));
    }

    std::unique_ptr<TUnit> klass;
    std::unique_ptr<TMethod> routine;
    TSvStringTrieList<TVar> scope;
};

TEST_F(ScopeFilling, RoutineWithoutParentGivesOnlyItsOwnDeclarations)
{
    // Without a parent class only the routine's own declarations enter, each as vtLocal.
    scope.LoadFromMethod(routine.get(), nullptr);
    EXPECT_EQ(ScopeNames(scope), (std::vector<std::string>{"AVALUE", "HELPER", "I", "LIMIT", "TLOCAL"}));
    for (const char *name : {"AValue", "Helper", "I", "Limit", "TLocal"})
        EXPECT_EQ(FirstUnder(scope, name).FType, TVarType::vtLocal) << name;
    // A nested type's entry carries TUnit::S_UNIT_VALUE() as its value.
    EXPECT_EQ(FirstUnder(scope, "TLocal").FValue.FValue, TUnit::S_UNIT_VALUE());
    // A nested function's entry carries its result type.
    EXPECT_EQ(FirstUnder(scope, "Helper").FValue.FType, "Boolean");
}

TEST_F(ScopeFilling, RoutineWithParentAddsEveryMemberOfTheClass)
{
    // With its class given, every member of the class enters as vtClass, private ones included.
    scope.LoadFromMethod(routine.get(), klass.get());
    EXPECT_EQ(FirstUnder(scope, "FSecret").FType, TVarType::vtClass) << "private members count here";
    EXPECT_EQ(FirstUnder(scope, "Count").FType, TVarType::vtClass);
    EXPECT_EQ(FirstUnder(scope, "Work").FType, TVarType::vtClass);

    scope.RemoveFromMethod(routine.get(), klass.get());
    EXPECT_TRUE(ScopeNames(scope).empty()) << "removal mirrors loading";
}

TEST_F(ScopeFilling, NilRoutineDoesNothing)
{
    // A null routine adds nothing, even when a class is given.
    scope.LoadFromMethod(nullptr, klass.get());
    EXPECT_TRUE(ScopeNames(scope).empty());
}

TEST_F(ScopeFilling, PublicViewOfAClassLeavesPrivateFieldsOut)
{
    // With true, the private field FSecret is left out of the class's entries.
    scope.LoadFromUnit(klass.get(), true);
    EXPECT_EQ(ScopeNames(scope), (std::vector<std::string>{"COUNT", "WORK"}));
    // A null unit is ignored.
    scope.LoadFromUnit(nullptr, true);
    scope.RemoveFromUnit(klass.get(), true);
    EXPECT_TRUE(ScopeNames(scope).empty());
}

TEST_F(ScopeFilling, RemovingAnotherDeclarationWithTheSameTextsLeavesTheEntry)
{
    scope.LoadFromMethod(routine.get(), nullptr);
    const auto lookalike = MakeMethod("procedure", "TFoo.Work", {{"AValue", "Integer", ""}});
    // Removal matches declarations, not their texts, so removing a lookalike leaves the routine's
    // entry in place.
    scope.RemoveFromMethod(lookalike.get(), nullptr);
    EXPECT_EQ(FirstUnder(scope, "AValue").FValue.FType, "Integer");
}

TEST(ScopeKinds, UnitMembersAreUnitEntriesTypeMembersClassEntries)
{
    auto unit = MakeType("Lib", TUnitType::utUnit);
    TUnitSection &top = AddSection(*unit, TSection::scNone);
    top.Variables().push_back({"Global", "Integer", ""});
    TUnit &record = AddType(top, "TRec", TUnitType::utRecord, "record");
    AddSection(record, TSection::scNone).Fields().push_back({"X", "Integer", ""});

    TSvStringTrieList<TVar> scope;
    // Loaded with false, which lists every member and not only the public view.
    scope.LoadFromUnit(unit.get(), false);
    scope.LoadFromUnit(&record, false);
    EXPECT_EQ(FirstUnder(scope, "Global").FType, TVarType::vtUnit);
    EXPECT_EQ(FirstUnder(scope, "TRec").FType, TVarType::vtUnit);
    // A type's own members enter as vtClass, while the unit's members, including the type TRec
    // itself, enter as vtUnit.
    EXPECT_EQ(FirstUnder(scope, "X").FType, TVarType::vtClass);
}

TEST(ScopeKinds, HelperEntersUnderTheExtendedTypesKey)
{
    auto unit = MakeType("Lib", TUnitType::utUnit);
    AddType(AddSection(*unit, TSection::scNone), "TStrHelper", TUnitType::utClassHelper, "record", "string");
    TSvStringTrieList<TVar> scope;
    scope.LoadFromUnit(unit.get(), true);
    // The helper enters only under the extended type's name followed by the helper marker, not
    // under its own name.
    EXPECT_EQ(ScopeNames(scope), std::vector<std::string>{"STRING" + TConst::GUID_CLASS_HELPER()});
}

TEST(ScopeFaults, DeclarationWithoutANameIsSkipped)
{
    auto unit = MakeType("Lib", TUnitType::utUnit);
    TUnitSection &top = AddSection(*unit, TSection::scNone);
    top.Consts().push_back({"", "", "1"});
    top.Variables().push_back({"After", "Integer", ""});
    top.Methods().push_back(MakeMethod("procedure", ""));
    top.AddUnit(MakeType("", TUnitType::utClass));

    TSvStringTrieList<TVar> scope;
    // Loading skips every nameless declaration without throwing and still loads the named one
    // after them.
    ASSERT_NO_THROW(scope.LoadFromUnit(unit.get(), false));
    EXPECT_EQ(ScopeNames(scope), std::vector<std::string>{"AFTER"});
    ASSERT_NO_THROW(scope.RemoveFromUnit(unit.get(), false));
    EXPECT_TRUE(ScopeNames(scope).empty());
}

TEST(ScopeUnits, PublicMembersOfTheUsedUnitsOnly)
{
    std::vector<std::unique_ptr<TUnit>> units;
    for (const char *name : {"Alpha", "Beta", "Gamma"}) {
        units.push_back(MakeType(name, TUnitType::utUnit));
        TUnitSection &top = AddSection(*units.back(), TSection::scNone);
        top.Variables().push_back({std::string(name) + "Var", "Integer", ""});
    }
    const std::vector<std::string> uses{"Gamma", "beta", "Alpha", "Gamma"};

    // GetFoundUnits keeps the order of the units list and compares names exactly, so "beta" finds
    // nothing and the repeated Gamma yields one unit.
    EXPECT_EQ(GetFoundUnits(units, uses), (std::vector<const TUnit *>{units[0].get(), units[2].get()}))
        << "list order, exact case";

    TSvStringTrieList<TVar> scope;
    scope.AddUnits(units, uses);
    // Because entries already present are not added again, loading the same uses twice keeps one
    // entry per name.
    scope.AddUnits(units, uses); // entries already there are not added twice
    EXPECT_EQ(ScopeNames(scope), (std::vector<std::string>{"ALPHAVAR", "GAMMAVAR"}));
    // Removing the one entry under AlphaVar removes the name itself.
    scope.Remove("AlphaVar", FirstUnder(scope, "AlphaVar"));
    EXPECT_EQ(ScopeNames(scope), std::vector<std::string>{"GAMMAVAR"});

    const std::vector<const TUnit *> plain{nullptr, units[1].get()};
    // Null pointers in the units list are skipped.
    EXPECT_EQ(GetFoundUnits(plain, {"Beta"}), std::vector<const TUnit *>{units[1].get()});
}

} // namespace
