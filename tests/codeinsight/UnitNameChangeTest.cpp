// A document whose text changes its unit's name, as typing into the name does: the unit that
// only that document's text brought in under an older name leaves the engine with its cache
// file, while units and cache files of other documents and from disk stay.

#include "EngineFixture.h"
#include "FileSizeLimit.h"

#include "PasParser.SyntaxTree.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace ci {

void PrintTo(const TCodeCompleteInfo::TRecordCounts &counts, std::ostream *out)
{
    *out << "{documents " << counts.documents << ", cache files " << counts.cacheFiles << "}";
}

} // namespace ci

using namespace ci;
using namespace citest;

namespace {

namespace fs = std::filesystem;

// Every version declares a class of the same name, as the versions of one document do; its field
// and a variable are named after the unit.
std::string UnitText(std::string_view name)
{
    const std::string n(name);
    return "unit " + n + "; interface type TThing = class public " + n + "Field: Integer; end; var Thing: TThing; " +
           n + "Var: Integer; implementation end.";
}

constexpr std::string_view kSyntaxError = "!error";
constexpr std::string_view kNoUnit = "!none";

// One text handed to the engine: the document it comes from (empty: none given) and the unit it
// names, or one of the two texts that build no unit.
struct Step {
    std::string_view source;
    std::string_view unit;
    bool current = true;
    // The cache file cannot be written: the parse goes on without it.
    bool writeFails = false;
};

enum class Before { Nothing, OldFromDisk, OldCacheFile };

class UnitNameChange : public EngineFixture {
protected:
    // Parses the step's text as the live parse does; false when it built no unit.
    bool Run(const Step &step)
    {
        std::string text;
        if (step.unit == kSyntaxError)
            text = "unit Broken; interface var X: ; implementation end.";
        else if (step.unit != kNoUnit)
            text = UnitText(step.unit);
        bool built = false;
        std::optional<FileSizeLimit> limit;
        if (step.writeFails)
            limit.emplace(10);
        pas::RunWithLargeStack([&] { built = engine->ParseFromText(text, step.current, {}, step.source); });
        return built;
    }

    bool Cached(std::string_view unit) const { return fs::exists(CacheFile(unit)); }

    // A new engine over empty folders, with what was there before the documents' texts.
    void Prepare(Before before)
    {
        engine = MakeEngine();
        fs::remove_all(folder / "bin");
        fs::remove_all(folder / "rtl");
        if (before == Before::OldFromDisk) {
            bool parsed = false;
            const std::string file = WriteRtl("Old", UnitText("Old"));
            pas::RunWithLargeStack([&] { parsed = engine->ParseFromFile(file, false); });
            ASSERT_TRUE(parsed);
        } else if (before == Before::OldCacheFile) {
            folder.Write("bin/Cache/MSWINDOWS/Old.JDO", R"({"FName":"Old","FType":"","FParent":"","FUnitType":0})");
        }
    }
};

TEST_F(UnitNameChange, OnlyWhatTheDocumentsOwnTextBroughtInLeaves)
{
    struct Case {
        const char *name;
        Before before;
        std::vector<Step> steps;
        std::vector<std::string> listed;
        std::vector<std::string> cached;
        std::vector<std::string> notCached;
        // The field that the current unit's variable Thing completes with: the type index holds
        // the class of no unit that left; null where more than one unit declares it.
        const char *thingField;
    };
    const Case cases[] = {
        {"renamed", Before::Nothing, {{"a", "Old"}, {"a", "New"}}, {"New"}, {"New"}, {"Old"}, "NewField^:  Integer^field"},
        {"typed letter by letter",
         Before::Nothing,
         {{"a", "Big"}, {"a", "BigU"}, {"a", "BigUn"}, {"a", "BigUni"}, {"a", "BigUnit"}},
         {"BigUnit"},
         {"BigUnit"},
         {"Big", "BigU", "BigUn", "BigUni"},
         "BigUnitField^:  Integer^field"},
        {"renamed back", Before::Nothing, {{"a", "Old"}, {"a", "New"}, {"a", "Old"}}, {"Old"}, {"Old"}, {"New"},
         "OldField^:  Integer^field"},
        {"only the case changed", Before::Nothing, {{"a", "Old"}, {"a", "OLD"}}, {"OLD"}, {"OLD"}, {"Old"},
         "OLDField^:  Integer^field"},
        {"texts that build no unit change nothing",
         Before::Nothing,
         {{"a", "Old"}, {"a", kSyntaxError}, {"a", kNoUnit}},
         {"Old"},
         {"Old"},
         {},
         "OldField^:  Integer^field"},
        {"renamed after texts that build no unit",
         Before::Nothing,
         {{"a", "Old"}, {"a", kSyntaxError}, {"a", kNoUnit}, {"a", "New"}},
         {"New"},
         {"New"},
         {"Old"},
         "NewField^:  Integer^field"},
        {"two documents in turn",
         Before::Nothing,
         {{"a", "Old"}, {"b", "Other"}, {"a", "Old"}, {"b", "Other"}},
         {"Old", "Other"},
         {"Old", "Other"},
         {},
         nullptr},
        {"another document carries the old name too",
         Before::Nothing,
         {{"a", "Old"}, {"b", "Old"}, {"a", "New"}},
         {"Old", "New"},
         {"Old", "New"},
         {},
         nullptr},
        {"the old name was listed from disk", Before::OldFromDisk, {{"a", "Old"}, {"a", "New"}}, {"Old", "New"},
         {"Old", "New"}, {}, nullptr},
        {"the old name's cache file was there before", Before::OldCacheFile, {{"a", "Old"}, {"a", "New"}}, {"New"},
         {"Old", "New"}, {}, "NewField^:  Integer^field"},
        {"texts of no named document", Before::Nothing, {{"", "Old"}, {"", "New"}}, {"Old", "New"}, {"Old", "New"},
         {}, nullptr},
        // The current unit stays listed, and so does its cache file.
        {"the old name is still the current unit",
         Before::Nothing,
         {{"a", "Old"}, {"a", "New", false}},
         {"Old", "New"},
         {"Old", "New"},
         {},
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Prepare(c.before));
        // Every unit that was ever listed, to see that those that left are freed.
        std::vector<std::weak_ptr<const TUnit>> seen;
        for (const Step &step : c.steps) {
            if (step.unit == kSyntaxError) {
                EXPECT_THROW(Run(step), pas::EParserException);
            } else {
                EXPECT_EQ(Run(step), step.unit != kNoUnit);
            }
            for (const auto &unit : engine->UnitList())
                seen.push_back(unit);
        }
        EXPECT_EQ(UnitNames(), c.listed);
        for (const std::string &unit : c.cached)
            EXPECT_TRUE(Cached(unit)) << unit;
        for (const std::string &unit : c.notCached)
            EXPECT_FALSE(Cached(unit)) << unit;
        if (c.thingField != nullptr) {
            EXPECT_EQ(Query("Thing."), TStringList{c.thingField});
        }
        const auto listed = engine->UnitList();
        for (const auto &unit : seen)
            if (std::find(listed.begin(), listed.end(), unit.lock()) == listed.end()) {
                EXPECT_TRUE(unit.expired());
            }
    }
}

// What the engine remembers of documents and of the cache files it wrote goes once nothing
// refers to it: a name typed leaves no record once its unit and its file have gone, and a
// document whose texts brought in nothing that is still its own leaves none either.
TEST_F(UnitNameChange, RecordsGoOnceNothingRefersToThem)
{
    using Counts = TCodeCompleteInfo::TRecordCounts;
    struct Case {
        const char *name;
        Before before;
        std::vector<Step> steps;
        Counts counts;
    };
    const Case cases[] = {
        {"typed letter by letter",
         Before::Nothing,
         {{"a", "Big"}, {"a", "BigU"}, {"a", "BigUn"}, {"a", "BigUni"}, {"a", "BigUnit"}},
         {1, 1}},
        {"renamed back", Before::Nothing, {{"a", "Old"}, {"a", "New"}, {"a", "Old"}}, {1, 1}},
        {"texts that build no unit", Before::Nothing, {{"a", kSyntaxError}, {"a", kNoUnit}}, {0, 0}},
        {"two documents in turn", Before::Nothing, {{"a", "Old"}, {"b", "Other"}, {"a", "Old"}}, {2, 2}},
        // The old name is no longer the first document's alone; the second one keeps nothing.
        {"another document carries the old name too",
         Before::Nothing,
         {{"a", "Old"}, {"b", "Old"}, {"a", "New"}},
         {1, 2}},
        {"documents bring in a name listed from disk", Before::OldFromDisk, {{"a", "Old"}, {"b", "Old"}}, {0, 1}},
        {"renamed after a write over its own file failed",
         Before::Nothing,
         {{"a", "Old"}, {"a", "Old", true, true}, {"a", "New"}},
         {1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Prepare(c.before));
        for (const Step &step : c.steps) {
            if (step.unit == kSyntaxError) {
                EXPECT_THROW(Run(step), pas::EParserException);
            } else {
                EXPECT_EQ(Run(step), step.unit != kNoUnit);
            }
        }
        EXPECT_EQ(engine->RecordCounts(), c.counts);
    }
    // A file that cannot be read leaves no record behind.
    engine = MakeEngine();
    EXPECT_EQ(engine->LoadUnit(folder / "bin/Cache/MSWINDOWS/Missing.JDO"), -1);
    EXPECT_EQ(engine->RecordCounts(), (Counts{0, 0}));
}

// A document that is not the current one changes its unit's name while the current unit uses
// the old one: its members leave the scope with it.
TEST_F(UnitNameChange, TheOldUnitsMembersLeaveTheScope)
{
    ASSERT_TRUE(Run({"a", "Old"}));
    pas::RunWithLargeStack([&] {
        engine->ParseFromText("unit User; interface uses Old; var Mine: Integer; implementation end.", true, {}, "b");
    });
    ASSERT_TRUE(InScope("OldVar"));
    ASSERT_TRUE(Run({"a", "New", false}));
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"User", "New"}));
    EXPECT_FALSE(InScope("OldVar"));
    EXPECT_TRUE(InScope("Mine"));
    EXPECT_FALSE(Cached("Old"));
}

// The worker counted a used unit as loaded while only a document's text had brought it in. Once
// that text carries another name, the unit is loaded from disk for the unit that uses it.
TEST_F(UnitNameChange, AUsedUnitThatLeavesIsLoadedFromDiskAgain)
{
    const std::string source = folder.Write("src/Shared.pas", "unit Shared; interface var FromDisk: Integer; implementation end.");
    SetAge(source, std::chrono::hours(1));
    WriteRtl("Consumer", "unit Consumer; interface uses Shared; var Consumed: Integer; implementation end.");
    pas::RunWithLargeStack([&] {
        engine->ParseFromText("unit Shared; interface var FromText: Integer; implementation end.", true, {}, "a");
    });
    // Its cache file, written from the text, is newer than the source: the worker finds the text's
    // unit listed and counts the name as loaded.
    engine->ThreadLoad().AddTask({"Consumer", "Shared"});
    ASSERT_TRUE(WaitLoaded());
    ASSERT_EQ(engine->ThreadLoad().SuccessTasks(), (TStringList{"Consumer", "Shared"}));

    pas::RunWithLargeStack([&] {
        engine->ParseFromText("unit Shared2; interface var FromText: Integer; implementation end.", true, {}, "a");
    });
    ASSERT_TRUE(WaitLoaded());
    int index = -1;
    ASSERT_TRUE(engine->FindUnit("Shared", index));
    const auto shared = engine->UnitList()[static_cast<std::size_t>(index)];
    TStringList members;
    for (const TUnitItem &item : shared->GetVariables(true, false))
        members.push_back(item.FName);
    EXPECT_EQ(members, TStringList{"FromDisk"});
    // The disk parse wrote the cache file again.
    EXPECT_TRUE(Cached("Shared"));
}

// The document's unit read back from the cache file its text wrote is still the document's: it
// leaves with that file once the text carries another name.
TEST_F(UnitNameChange, TheTextsUnitReadFromItsCacheFileStaysTheDocuments)
{
    ASSERT_TRUE(Run({"a", "Foo"}));
    ASSERT_GE(engine->LoadUnit(CacheFile("Foo")), 0);
    ASSERT_TRUE(Run({"a", "Foob"}));
    EXPECT_EQ(UnitNames(), std::vector<std::string>{"Foob"});
    EXPECT_FALSE(Cached("Foo"));
}

// Another process sharing the cache folder (a second editor, or pascomplete) may write a
// document's cache file again after the document's text wrote it, with the same bytes or with
// others. The file is no longer the text's then: it stays when the text carries another name,
// and a unit read back from it is not the document's either.
TEST_F(UnitNameChange, AFileAnotherProcessWroteSinceStays)
{
    enum class Other { ParsesATextOfTheUnit, ParsesTheUnitsSource };
    struct Case {
        const char *name;
        Other other;
        bool readBack;
    };
    const Case cases[] = {
        {"the same bytes written again", Other::ParsesATextOfTheUnit, false},
        {"the unit's source parsed", Other::ParsesTheUnitsSource, false},
        {"the unit's source parsed, and the file read back here", Other::ParsesTheUnitsSource, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine = MakeEngine();
        fs::remove_all(folder / "bin");
        fs::remove_all(folder / "rtl");
        ASSERT_TRUE(Run({"a", "Foo"}));
        const std::string ours = citest::ReadBytes(CacheFile("Foo"));
        {
            // Another engine keeps records of its own, as another process does.
            const std::unique_ptr<TCodeCompleteInfo> other = MakeEngine();
            bool parsed = false;
            if (c.other == Other::ParsesATextOfTheUnit) {
                pas::RunWithLargeStack([&] { parsed = other->ParseFromText(UnitText("Foo"), false); });
            } else {
                const std::string source = WriteRtl("Foo", "unit Foo; interface var FromDisk: Integer; implementation end.");
                pas::RunWithLargeStack([&] { parsed = other->ParseFromFile(source, false); });
            }
            ASSERT_TRUE(parsed);
        }
        const std::string theirs = citest::ReadBytes(CacheFile("Foo"));
        ASSERT_EQ(theirs == ours, c.other == Other::ParsesATextOfTheUnit);
        if (c.readBack) {
            ASSERT_GE(engine->LoadUnit(CacheFile("Foo")), 0);
        }
        ASSERT_TRUE(Run({"a", "Foo2"}));
        ASSERT_TRUE(Cached("Foo"));
        EXPECT_EQ(citest::ReadBytes(CacheFile("Foo")), theirs);
        EXPECT_TRUE(Cached("Foo2"));
        const std::vector<std::string> listed = c.readBack ? std::vector<std::string>{"Foo", "Foo2"}
                                                           : std::vector<std::string>{"Foo2"};
        EXPECT_EQ(UnitNames(), listed);
    }
}

} // namespace
