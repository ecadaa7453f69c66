// The background loading of used units: source or cache file, whichever is newer; failures; the
// chain of units reachable through uses lists.

#include "EngineFixture.h"

#include "uHelper.SyntaxNode.h"

#include <atomic>
#include <future>

using namespace ci;
using namespace citest;

namespace {

namespace fs = std::filesystem;
using std::chrono::hours;

std::string UsesUnit(std::string_view uses)
{
    return "unit Main; interface uses " + std::string(uses) + "; var M: Integer; implementation end.";
}

std::string LibUnit(std::string_view name, std::string_view variable, std::string_view uses = {})
{
    std::string text = "unit " + std::string(name) + "; interface ";
    if (!uses.empty())
        text += "uses " + std::string(uses) + "; ";
    return text + "var " + std::string(variable) + ": Integer; implementation end.";
}

class UnitLoader : public EngineFixture {
protected:
    // Writes the cache file of the unit in the given text as a parse would.
    std::string WriteCache(std::string_view text)
    {
        std::unique_ptr<TUnit> unit;
        pas::RunWithLargeStack([&] { unit = TUnit::LoadFromASTXml(TSyntaxNodeHelper::ParseText(text, "MSWINDOWS")); });
        const std::string file = CacheFile(unit->Name());
        folder.Write(fs::relative(file, folder.Path()).string(), TSerializerJDO().Marshal(*unit));
        return file;
    }

    static std::unique_ptr<TUnit> TUnitFromText(std::string_view text)
    {
        std::unique_ptr<TUnit> unit;
        pas::RunWithLargeStack([&] { unit = TUnit::LoadFromASTXml(TSyntaxNodeHelper::ParseText(text, "MSWINDOWS")); });
        return unit;
    }

    void LoadMain(std::string_view uses)
    {
        ASSERT_TRUE(ParseCurrent(UsesUnit(uses)));
        ASSERT_TRUE(WaitLoaded());
    }

    std::vector<std::string> FNameLines() { return LogLines(R"([0-9]{2}:[0-9]{2}:[0-9]{2}FName : .*)"); }
};

TEST_F(UnitLoader, SourceWithoutCacheIsParsedAndCached)
{
    WriteRtl("Lib", LibUnit("Lib", "FromSource"));
    LoadMain("Lib");
    EXPECT_EQ(engine->ThreadLoad().SuccessTasks(), TStringList{"Lib"});
    EXPECT_TRUE(engine->ThreadLoad().FailedTasks().empty());
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Main", "Lib"}));
    EXPECT_TRUE(fs::exists(CacheFile("Lib")));
    EXPECT_TRUE(InScope("FromSource"));
}

TEST_F(UnitLoader, NewerOfSourceAndCacheWins)
{
    struct Case {
        const char *name;
        std::chrono::seconds sourceAge;
        std::chrono::seconds cacheAge;
        const char *expected;
    } cases[] = {
        {"source newer", hours(1), hours(2), "FromSource"},
        {"cache newer", hours(2), hours(1), "FromCache"},
        {"same age", hours(1), hours(1), "FromCache"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine = MakeEngine();
        fs::remove_all(folder / "bin");
        SetAge(WriteRtl("Lib", LibUnit("Lib", "FromSource")), c.sourceAge);
        SetAge(WriteCache(LibUnit("Lib", "FromCache")), c.cacheAge);
        LoadMain("Lib");
        EXPECT_EQ(engine->ThreadLoad().SuccessTasks(), TStringList{"Lib"});
        EXPECT_TRUE(InScope(c.expected));
    }
}

TEST_F(UnitLoader, CacheOnlyUnitIsRead)
{
    WriteCache(LibUnit("Lib", "FromCache"));
    LoadMain("Lib");
    EXPECT_EQ(engine->ThreadLoad().SuccessTasks(), TStringList{"Lib"});
    EXPECT_TRUE(InScope("FromCache"));
}

TEST_F(UnitLoader, SourceFoundIgnoringCaseInTheFirstFolderThatHasIt)
{
    folder.Write("rtl/deep/er/lib.pas", LibUnit("Lib", "FromRtl"));
    folder.Write("src/Lib.pas", LibUnit("Lib", "FromSrc"));
    LoadMain("LIB");
    EXPECT_EQ(engine->ThreadLoad().SuccessTasks(), TStringList{"LIB"});
    EXPECT_TRUE(InScope("FromRtl"));
    EXPECT_FALSE(InScope("FromSrc"));
}

TEST_F(UnitLoader, SyntaxErrorIsLoggedAndFails)
{
    const std::string source = WriteRtl("Bad", "unit Bad; interface var X: ; implementation end.");
    LoadMain("Bad");
    EXPECT_EQ(engine->ThreadLoad().FailedTasks(), TStringList{"Bad"});
    const auto lines = FNameLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("FName : " + source + " "), std::string::npos) << lines[0];
    EXPECT_EQ(UnitNames(), std::vector<std::string>{"Main"});
}

TEST_F(UnitLoader, MissingUnitFailsSilently)
{
    LoadMain("Nowhere");
    EXPECT_EQ(engine->ThreadLoad().FailedTasks(), TStringList{"Nowhere"});
    EXPECT_TRUE(FNameLines().empty());
    // A failed name is not tried again, even when it would now be found.
    WriteRtl("Nowhere", LibUnit("Nowhere", "Late"));
    engine->LoadMissUses(*engine->CurrentUnit());
    ASSERT_TRUE(WaitLoaded());
    EXPECT_FALSE(InScope("Late"));
    // Retrying the failed tasks finds it.
    engine->ThreadLoad().ExecuteFailedTask();
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(InScope("Late"));
    EXPECT_EQ(engine->ThreadLoad().SuccessTasks(), TStringList{"Nowhere"});
}

// A lookup under way when the search path changes was made with the old path: failing, it is
// made again with the new one, not filed as failed for good. The lookup is held, after it has
// failed and before it is filed, until the path has changed.
TEST_F(UnitLoader, ALookupUnderWayWhenThePathChangesIsMadeAgain)
{
    folder.Write("two/Shared.pas", LibUnit("Shared", "InShared"));
    std::promise<void> lookedUp;
    std::promise<void> pathChanged;
    std::shared_future<void> changed = pathChanged.get_future().share();
    std::atomic<int> lookups{0};
    engine->ThreadLoad().SetOnExecute([&](const std::string &name) {
        const bool found = engine->LoadUsesItem(name);
        if (name == "Shared" && ++lookups == 1) {
            lookedUp.set_value();
            changed.wait();
        }
        return found;
    });
    ASSERT_TRUE(ParseCurrent(UsesUnit("Shared")));
    ASSERT_EQ(lookedUp.get_future().wait_for(kLoadTimeout), std::future_status::ready);
    engine->SetPathList({folder / "rtl", folder / "two"});
    pathChanged.set_value();
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(engine->ThreadLoad().SuccessTasks(), TStringList{"Shared"});
    EXPECT_TRUE(engine->ThreadLoad().FailedTasks().empty());
    EXPECT_TRUE(InScope("InShared"));
    EXPECT_TRUE(fs::exists(CacheFile("Shared")));

    // Not found with the path that stands, a name stays failed until the path changes.
    LoadMain("Elsewhere");
    EXPECT_EQ(engine->ThreadLoad().FailedTasks(), TStringList{"Elsewhere"});
}

TEST_F(UnitLoader, UnreadableCacheFallsBackToTheSource)
{
    SetAge(WriteRtl("Lib", LibUnit("Lib", "FromSource")), hours(2));
    const std::string cache = CacheFile("Lib");
    folder.Write(fs::relative(cache, folder.Path()).string(), "not a cache file");
    SetAge(cache, hours(1));
    LoadMain("Lib");
    EXPECT_EQ(engine->ThreadLoad().SuccessTasks(), TStringList{"Lib"});
    EXPECT_TRUE(InScope("FromSource"));
    // The parse wrote a readable cache file in place of the broken one.
    EXPECT_EQ(ReadBytes(cache).front(), '{');
}

TEST_F(UnitLoader, UnreadableCacheWithoutSourceFails)
{
    const std::string cache = CacheFile("Lib");
    folder.Write(fs::relative(cache, folder.Path()).string(), "[1, 2]");
    LoadMain("Lib");
    EXPECT_EQ(engine->ThreadLoad().FailedTasks(), TStringList{"Lib"});
    const auto lines = FNameLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("FName :  "), std::string::npos) << lines[0];
}

TEST_F(UnitLoader, CacheFileOfAnotherUnitIsNotTrusted)
{
    // The cache file found for Lib names another unit, or a path: it is treated like an
    // unreadable one, so the source is parsed, and without a source the task fails.
    for (const char *name : {"Other", "../Lib", "sub/Lib", "Lib.Sub"}) {
        for (const bool withSource : {true, false}) {
            SCOPED_TRACE(std::string(name) + (withSource ? " with source" : " without source"));
            engine = MakeEngine();
            fs::remove_all(folder / "rtl");
            fs::remove_all(folder / "bin");
            if (withSource)
                SetAge(WriteRtl("Lib", LibUnit("Lib", "FromSource")), hours(2));
            std::string json = TSerializerJDO().Marshal(*TUnitFromText(LibUnit("Lib", "FromCache")));
            const std::string field = R"("FName":"Lib")";
            json.replace(json.find(field), field.size(), std::string(R"("FName":")") + name + "\"");
            const std::string cache = CacheFile("Lib");
            folder.Write(fs::relative(cache, folder.Path()).string(), json);
            SetAge(cache, hours(1));
            LoadMain("lib");
            EXPECT_FALSE(InScope("FromCache"));
            if (withSource) {
                EXPECT_EQ(engine->ThreadLoad().SuccessTasks(), TStringList{"lib"});
                EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Main", "Lib"}));
                EXPECT_TRUE(InScope("FromSource"));
            } else {
                EXPECT_EQ(engine->ThreadLoad().FailedTasks(), TStringList{"lib"});
                EXPECT_EQ(UnitNames(), std::vector<std::string>{"Main"});
                EXPECT_EQ(FNameLines().size(), 1u);
            }
        }
    }
}

TEST_F(UnitLoader, ChainOfUsedUnitsLoadsOnceEach)
{
    WriteRtl("A", LibUnit("A", "InA", "B, C"));
    WriteRtl("B", LibUnit("B", "InB", "C"));
    WriteRtl("C", LibUnit("C", "InC", "A, Main"));
    LoadMain("A, B");
    TStringList succeeded = engine->ThreadLoad().SuccessTasks();
    std::sort(succeeded.begin(), succeeded.end());
    EXPECT_EQ(succeeded, (TStringList{"A", "B", "C"}));
    EXPECT_EQ(engine->UnitList().size(), 4u);
    // Only the units Main uses itself enter its scope.
    EXPECT_TRUE(InScope("InA"));
    EXPECT_TRUE(InScope("InB"));
    EXPECT_FALSE(InScope("InC"));
}

TEST_F(UnitLoader, ListedUnitIsNotQueuedOrReadAgain)
{
    ASSERT_TRUE(ParseCurrent(LibUnit("Lib", "Edited")));
    // Pascal's names ignore case: "lib" is the listed Lib.
    ASSERT_TRUE(ParseCurrent(UsesUnit("lib")));
    ASSERT_TRUE(WaitLoaded());
    EXPECT_FALSE(engine->ThreadLoad().Started());
    EXPECT_TRUE(InScope("Edited"));

    // A task for a listed name finds the cache file but does not read it.
    WriteCache(LibUnit("Lib", "Stale"));
    bool loaded = false;
    pas::RunWithLargeStack([&] { loaded = engine->LoadUsesItem("LIB"); });
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(InScope("Edited"));
    EXPECT_FALSE(InScope("Stale"));
}

} // namespace
