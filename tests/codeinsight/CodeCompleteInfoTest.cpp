// The engine: parsing into the unit list and the indexes, the cache files, the log, the
// platform, the routine under the caret and the paths.

#include "EngineFixture.h"

#include "PasParser.SyntaxTree.h"

#include <cstdlib>
#include <exception>
#include <future>

using namespace ci;
using namespace citest;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAlone = R"(unit Alone;
interface
type
  TThing = class
  public
    Size: Integer;
  end;
var
  Thing: TThing;
  {$IFDEF ANDROID}
  AndroidOnly: Integer;
  {$ENDIF}
procedure Run(A: Integer);
implementation
procedure Run(A: Integer);
var
  Counter: Integer;
begin
  Counter := A;
end;
procedure Quick; begin end;
end.
)";

using EngineTest = EngineFixture;

// The fixture's engine is checked for a default platform, the JDO serializer, nothing current, an
// empty log and an idle load thread.
TEST_F(EngineTest, CreationDefaults)
{
    EXPECT_EQ(engine->CurrentPlatform(), "MSWINDOWS");
    EXPECT_EQ(engine->SerializerType(), TSerializerType::stJDO);
    EXPECT_EQ(engine->CurrentUnit(), nullptr);
    EXPECT_EQ(engine->CurrentMethod(), nullptr);
    EXPECT_TRUE(engine->UnitList().empty());
    EXPECT_TRUE(engine->Log().empty());
    EXPECT_FALSE(engine->PrevList().FIsParams);
    EXPECT_FALSE(engine->ThreadLoad().Started());
    // Unless set, the cache goes to the program's folder in the user's cache folder, never
    // beside the executable (the tests point XDG_CACHE_HOME at a temporary folder).
    TCodeCompleteInfo fresh;
    EXPECT_TRUE(fresh.PathList().empty());
    const char *cacheHome = std::getenv("XDG_CACHE_HOME");
    ASSERT_NE(cacheHome, nullptr);
    EXPECT_EQ(fresh.BaseFolder(), std::string(cacheHome) + "/quillborn/");
    EXPECT_EQ(fresh.GetPath("Cache"), std::string(cacheHome) + "/quillborn/Cache/MSWINDOWS/");
    fresh.SetBaseFolder("/opt/quill");
    // An empty base folder does not keep "/opt/quill" and does not become an empty path. The
    // engine falls back to the default under XDG_CACHE_HOME.
    fresh.SetBaseFolder("");
    EXPECT_EQ(fresh.BaseFolder(), std::string(cacheHome) + "/quillborn/");
}

TEST_F(EngineTest, ParseMakesTheUnitCurrentListsItAndWritesItsCache)
{
    ASSERT_TRUE(ParseCurrent(kAlone));
    ASSERT_NE(engine->CurrentUnit(), nullptr);
    EXPECT_EQ(engine->CurrentUnit()->Name(), "Alone");
    EXPECT_EQ(UnitNames(), std::vector<std::string>{"Alone"});
    int index = -1;
    // Unit lookup by name ignores case: "ALONE" finds "Alone" at slot 0.
    EXPECT_TRUE(engine->FindUnit("ALONE", index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(engine->FindUnit("Other", index));
    // A failed lookup resets the index to -1, even though the previous call left 0 there.
    EXPECT_EQ(index, -1);

    // The cache file holds the unit as the serializer writes it.
    const std::string cache = folder / "bin/Cache/MSWINDOWS/Alone.JDO";
    EXPECT_EQ(CacheFile("Alone"), cache);
    ASSERT_TRUE(fs::exists(cache));
    // The file matches a fresh Marshal of the committed unit byte for byte, so the cache is
    // written from the unit that became current.
    EXPECT_EQ(ReadBytes(cache), TSerializerJDO().Marshal(*engine->CurrentUnit()));

    // The scope holds every member of the current unit; its types complete at once.
    EXPECT_TRUE(InScope("Thing"));
    EXPECT_TRUE(InScope("Run"));
    // The default platform MSWINDOWS does not define ANDROID, so the {$IFDEF ANDROID} field is
    // left out of the scope.
    EXPECT_FALSE(InScope("AndroidOnly"));
    // Entries read "name^detail^kind"; a field's detail is ":  " followed by its type.
    EXPECT_EQ(Query("Thing."), (TStringList{"Size^:  Integer^field"}));
}

TEST_F(EngineTest, ParsingTheSameUnitAgainTakesItsSlot)
{
    ASSERT_TRUE(ParseCurrent(kAlone));
    const auto first = engine->CurrentUnit();
    ASSERT_TRUE(ParseCurrent("unit Alone; interface type TThing = class public Width: Integer; end; "
                             "var Other: TThing; implementation end."));
    // The new parse yields a new unit object, and it takes slot 0 instead of being appended, so
    // the list keeps one entry.
    EXPECT_NE(engine->CurrentUnit(), first);
    EXPECT_EQ(UnitNames(), std::vector<std::string>{"Alone"});
    EXPECT_EQ(engine->UnitList()[0], engine->CurrentUnit());
    // Scope and type index follow the new text: a changed type completes at once.
    EXPECT_FALSE(InScope("Thing"));
    EXPECT_EQ(Query("Other."), (TStringList{"Width^:  Integer^field"}));
    // The replaced unit stays valid for whoever still holds it.
    EXPECT_EQ(first->Name(), "Alone");
}

TEST_F(EngineTest, LogLinesOfAParse)
{
    ASSERT_TRUE(ParseCurrent(kAlone));
    // A parse logs exactly three lines in a fixed order: syntax tree, unit load, then the whole
    // parse. The regex accepts a non-negative count without leading zeros.
    EXPECT_EQ(engine->Log().size(), 3u);
    EXPECT_EQ(LogLines(R"(TSyntaxNode\.Parse Time\(mc\) : (0|[1-9][0-9]*))").size(), 1u);
    EXPECT_EQ(LogLines(R"(TUnit\.LoadFromASTXml Time\(mc\) : (0|[1-9][0-9]*))").size(), 1u);
    EXPECT_EQ(LogLines(R"(Info\.Parse Time\(mc\) : (0|[1-9][0-9]*))").size(), 1u);
    const TStringList log = engine->Log();
    EXPECT_TRUE(log[0].starts_with("TSyntaxNode.Parse"));
    EXPECT_TRUE(log[1].starts_with("TUnit.LoadFromASTXml"));
    EXPECT_TRUE(log[2].starts_with("Info.Parse"));
}

TEST_F(EngineTest, TextWithoutAUnitChangesNothing)
{
    ASSERT_TRUE(ParseCurrent(kAlone));
    const auto current = engine->CurrentUnit();
    const std::size_t lines = engine->Log().size();
    bool result = true;
    // Empty text makes Parse return false and leaves the current unit alone. Only the unit-load
    // timing line is added; there is no syntax-tree or Info.Parse line.
    pas::RunWithLargeStack([&] { result = engine->Parse("", true); });
    EXPECT_FALSE(result);
    EXPECT_EQ(engine->CurrentUnit(), current);
    ASSERT_EQ(engine->Log().size(), lines + 1);
    EXPECT_TRUE(engine->Log().back().starts_with("TUnit.LoadFromASTXml Time(mc) : "));
}

TEST_F(EngineTest, SyntaxErrorRaisesAndChangesNothing)
{
    ASSERT_TRUE(ParseCurrent(kAlone));
    const auto current = engine->CurrentUnit();
    const std::size_t lines = engine->Log().size();
    // The parser exception reaches the caller. The unit list, the log and the scope all still
    // reflect the earlier parse of kAlone.
    EXPECT_THROW(ParseCurrent("unit Alone; interface var X: ; implementation end."), pas::EParserException);
    EXPECT_EQ(engine->CurrentUnit(), current);
    EXPECT_EQ(engine->UnitList().size(), 1u);
    EXPECT_EQ(engine->Log().size(), lines);
    EXPECT_TRUE(InScope("Thing"));
}

// One routine with a long body: its parse takes seconds, far longer than it takes to stop it.
std::string LongUnit(std::string_view name)
{
    // The long body comes from 200000 identical statements inside procedure X, between a minimal
    // interface and implementation.
    std::string text = "unit " + std::string(name) + ";\ninterface\nimplementation\nprocedure X;\nbegin\n";
    for (int i = 0; i < 200000; ++i)
        text += "  a := a + 1;\n";
    return text + "end;\nend.\n";
}

TEST_F(EngineTest, AStoppedParseCommitsNothingWritesNoCacheFileAndLogsNothing)
{
    ASSERT_TRUE(ParseCurrent(kAlone));
    const TStringList log = engine->Log();
    const std::string big = LongUnit("Big");
    std::exception_ptr failure;
    bool built = false;
    ci::TLargeStackThread parse;
    // The parse runs on its own large-stack thread. Its exception is caught into an exception_ptr
    // because it cannot cross threads, and it is rethrown below.
    parse.Start([&] {
        try {
            built = engine->ParseFromText(big, true);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Whether the parse has begun by now or not, it stops at its next look at the flag.
    engine->StopParsing();
    // The test joins before reading built and failure, so the worker's writes are complete before
    // they are checked.
    parse.Join();
    EXPECT_FALSE(built);
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), pas::EParseCancelled);
    EXPECT_EQ(engine->CurrentUnit()->Name(), "Alone");
    EXPECT_EQ(UnitNames(), std::vector<std::string>{"Alone"});
    EXPECT_FALSE(fs::exists(CacheFile("Big")));
    // A stopped parse leaves no trace: the log equals the snapshot taken before it started.
    EXPECT_EQ(engine->Log(), log);

    // Later parses, however small, stop too; the rest of the engine works on.
    fs::remove(CacheFile("Alone"));
    // The stop stays in force, so even the small kAlone text and a parse from a file throw
    // EParseCancelled.
    EXPECT_THROW(ParseCurrent(kAlone), pas::EParseCancelled);
    EXPECT_THROW(pas::RunWithLargeStack([&] { engine->ParseFromFile(WriteRtl("Small", kAlone), false); }),
                 pas::EParseCancelled);
    EXPECT_FALSE(fs::exists(CacheFile("Alone")));
    EXPECT_EQ(UnitNames(), std::vector<std::string>{"Alone"});
    EXPECT_EQ(Query("Thing."), (TStringList{"Size^:  Integer^field"}));
    engine->SaveUnits();
    EXPECT_TRUE(fs::exists(CacheFile("Alone")));
}

TEST_F(EngineTest, StoppingAlsoStopsTheWorkersParseOfABigUsedUnit)
{
    WriteRtl("Big", LongUnit("Big"));
    std::promise<void> started;
    std::promise<void> stopped;
    std::shared_future<void> stop = stopped.get_future().share();
    TCodeCompleteInfo *worker = engine.get();
    // The hook signals that the worker has reached the task, then blocks until the test releases
    // it, and only then loads the unit through the engine. This orders the stop ahead of the parse
    // of Big.
    engine->ThreadLoad().SetOnExecute([&, worker](const std::string &name) {
        started.set_value();
        stop.wait();
        return worker->LoadUsesItem(name);
    });
    ASSERT_TRUE(ParseCurrent("unit Main; interface uses Big; implementation end."));
    // kLoadTimeout bounds the wait, so a worker that never starts fails the test instead of
    // hanging it.
    ASSERT_EQ(started.get_future().wait_for(kLoadTimeout), std::future_status::ready);
    const TStringList log = engine->Log();
    // The worker is about to parse Big, held until the engine is told to stop, as its
    // destruction does first.
    engine->StopParsing();
    // The worker is released only after StopParsing. LoadUsesItem therefore sees the stop already
    // set, and Big lands among the failed tasks under its uses-clause name.
    stopped.set_value();
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(engine->ThreadLoad().FailedTasks(), TStringList{"Big"});
    EXPECT_EQ(UnitNames(), std::vector<std::string>{"Main"});
    EXPECT_FALSE(fs::exists(CacheFile("Big")));
    EXPECT_EQ(engine->Log(), log);
}

TEST_F(EngineTest, PlatformSymbolAndCacheFolder)
{
    // A platform given to one parse is used for that parse only.
    ASSERT_TRUE(ParseCurrent(kAlone, "ANDROID"));
    EXPECT_TRUE(InScope("AndroidOnly"));
    // The platform argument changes only the symbols of that one parse. The current platform, and
    // with it the cache folder, stays MSWINDOWS.
    EXPECT_EQ(engine->CurrentPlatform(), "MSWINDOWS");
    EXPECT_TRUE(fs::exists(folder / "bin/Cache/MSWINDOWS/Alone.JDO"));

    // A new current platform is the symbol and the cache folder of later parses.
    engine->SetCurrentPlatform("ANDROID");
    // The platform name becomes the last folder of the cache path.
    EXPECT_EQ(engine->GetPath("Cache"), folder / "bin/Cache/ANDROID/");
    ASSERT_TRUE(ParseCurrent("unit Second; interface var S: Integer; implementation end."));
    EXPECT_TRUE(fs::exists(folder / "bin/Cache/ANDROID/Second.JDO"));
    EXPECT_FALSE(fs::exists(folder / "bin/Cache/MSWINDOWS/Second.JDO"));
    // With no platform argument, the current platform ANDROID now supplies the symbol, so
    // AndroidOnly comes back.
    ASSERT_TRUE(ParseCurrent(kAlone));
    EXPECT_TRUE(InScope("AndroidOnly"));
    // Units parsed for the old platform stay.
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Alone", "Second"}));
}

TEST_F(EngineTest, OnlyKnownPlatformsAreAccepted)
{
    // The accepted names include "none". Each accepted name replaces the current platform.
    for (const char *platform : {"MSWINDOWS", "ANDROID", "MACOS", "IOS", "none"}) {
        engine->SetCurrentPlatform(platform);
        EXPECT_EQ(engine->CurrentPlatform(), platform);
    }
    engine->SetCurrentPlatform("IOS");
    // Rejected names cover path parts, an empty name, a slash, a wrong case ("ios") and an unknown
    // platform. Each leaves IOS in place.
    for (const char *platform : {"../../x", "..", "", "a/b", "ios", "LINUX"}) {
        SCOPED_TRACE(platform);
        EXPECT_THROW(engine->SetCurrentPlatform(platform), std::invalid_argument);
        EXPECT_EQ(engine->CurrentPlatform(), "IOS");
        // The empty name is checked only against SetCurrentPlatform here.
        if (*platform != '\0') {
            EXPECT_THROW(ParseCurrent(kAlone, platform), std::invalid_argument);
            // Nothing was parsed before, so a rejected platform must leave the engine with no
            // current unit.
            EXPECT_EQ(engine->CurrentUnit(), nullptr);
        }
    }
    EXPECT_FALSE(fs::exists(folder / "bin"));
    // Joined under bin/Cache/, "../../x" would resolve to folder/x. Its absence shows that no
    // folder was made for a rejected name.
    EXPECT_FALSE(fs::exists(folder / "x"));
}

// The paths show in messages and logs: one "/" between their parts, however the base folder
// was given.
TEST_F(EngineTest, GetPathBuildsOnTheBaseFolder)
{
    // Each spelling collapses to the same base: doubled slashes become one, and exactly one
    // trailing slash is added. For example, "//opt/quill" becomes "/opt/quill/".
    for (const char *base : {"/opt/quill", "/opt/quill/", "/opt/quill//", "/opt//quill", "//opt/quill"}) {
        SCOPED_TRACE(base);
        engine->SetBaseFolder(base);
        // The platform is reset every round because the previous round ends on IOS.
        engine->SetCurrentPlatform("MSWINDOWS");
        EXPECT_EQ(engine->BaseFolder(), "/opt/quill/");
        EXPECT_EQ(engine->GetPath(""), "/opt/quill/");
        EXPECT_EQ(engine->GetPath("Cache"), "/opt/quill/Cache/MSWINDOWS/");
        engine->SetCurrentPlatform("IOS");
        EXPECT_EQ(engine->GetPath("Cache"), "/opt/quill/Cache/IOS/");
    }
    engine->SetBaseFolder("/");
    // With the root as base, the result is "/" plus "Cache/IOS/" and no doubled slash.
    EXPECT_EQ(engine->GetPath("Cache"), "/Cache/IOS/");
}

TEST_F(EngineTest, FindMethodFollowsTheCaretAsTheEditorCountsIt)
{
    // With no unit parsed, FindMethod returns nil and, unlike later calls, adds no log line.
    EXPECT_EQ(engine->FindMethod({5, 19}), nullptr);
    EXPECT_TRUE(engine->Log().empty());
    ASSERT_TRUE(ParseCurrent(kAlone));
    const std::size_t lines = engine->Log().size();

    // The body of Run begins at line 18, column 1 and ends at line 20, column 4.
    struct Case {
        // X is the column and Y the line as the editor counts them. {0, 18} lies before Run's
        // "begin" and {1, 18} lies on it.
        TPoint caret;
        const char *routine;
    } cases[] = {
        {{0, 18}, nullptr}, // just before the first character of the body
        {{1, 18}, "Run"},   {{0, 19}, "Run"},  {{4, 20}, "Run"},
        {{5, 20}, nullptr}, {{1, 17}, nullptr},
        // A body on one line holds every caret position of that line.
        {{0, 21}, "Quick"}, {{40, 21}, "Quick"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.caret.X << ":" << c.caret.Y);
        const auto found = engine->FindMethod(c.caret);
        EXPECT_EQ(found ? found->Name() : std::string("nil"), c.routine ? c.routine : "nil");
        // FindMethod also stores its result as the current method.
        EXPECT_EQ(engine->CurrentMethod(), found);
        EXPECT_EQ(engine->Log().back(), std::string("CurrentMethod : ") + (c.routine ? c.routine : "nil"));
    }
    // Each call, including every miss, adds exactly one "CurrentMethod" line.
    EXPECT_EQ(engine->Log().size(), lines + std::size(cases));
}

TEST_F(EngineTest, PlainRoutineLocalsFollowTheCaretAndTheRebuild)
{
    ASSERT_TRUE(ParseCurrent(kAlone));
    ASSERT_NE(engine->FindMethod({1, 19}), nullptr);
    EXPECT_TRUE(InScope("Counter"));
    EXPECT_TRUE(InScope("A"));
    // Parsing again while Run is current rebuilds the scope with Run's locals still in it.
    ASSERT_TRUE(ParseCurrent(kAlone));
    EXPECT_TRUE(InScope("Counter"));
    EXPECT_TRUE(InScope("A"));
    EXPECT_EQ(engine->FindMethod({1, 2}), nullptr);
    EXPECT_FALSE(InScope("Counter"));
    EXPECT_FALSE(InScope("A"));
}

TEST_F(EngineTest, SaveUnitsAndLoadUnits)
{
    ASSERT_TRUE(ParseCurrent(kAlone));
    ASSERT_TRUE(ParseCurrent("unit Second; interface var S: Integer; implementation end."));
    // Removing bin forces SaveUnits to make the whole folder chain again.
    fs::remove_all(folder / "bin");
    engine->SaveUnits();
    EXPECT_TRUE(fs::exists(CacheFile("Alone")));
    EXPECT_TRUE(fs::exists(CacheFile("Second")));
    EXPECT_EQ(LogLines(R"(SaveUnits Time\(mc\) : [0-9]+)").size(), 1u);
    EXPECT_TRUE(LogLines("SaveUnits Error : .*").empty());

    // A cache file that is no unit is passed over without a word.
    folder.Write("bin/Cache/MSWINDOWS/sub/Broken.JDO", "not json");
    folder.Write("bin/Cache/MSWINDOWS/sub/Ignored.txt", "{}");
    auto other = MakeEngine();
    other->LoadUnits();
    std::vector<std::string> names;
    for (const auto &unit : other->UnitList())
        names.push_back(unit->Name());
    // Only the two units saved above come back, Alone before Second.
    EXPECT_EQ(names, (std::vector<std::string>{"Alone", "Second"}));
    ASSERT_EQ(other->Log().size(), 1u);
    EXPECT_TRUE(other->Log()[0].starts_with("LoadUnits Time(mc) : "));

    // A folder that cannot be made loads nothing.
    folder.Write("file", "x");
    // No folder can be made below a regular file. The load finds nothing and keeps the two units
    // it already has.
    other->LoadUnits(folder / "file/sub", "*.JDO", TUsesType::utJson);
    EXPECT_EQ(other->UnitList().size(), 2u);
}

TEST_F(EngineTest, SaveUnitsReportsEachUnitItCannotWrite)
{
    ASSERT_TRUE(ParseCurrent(kAlone));
    ASSERT_TRUE(ParseCurrent("unit Second; interface var S: Integer; implementation end."));
    // A folder where each cache file should be: no write can replace it.
    for (const char *unit : {"Alone", "Second"}) {
        fs::remove(CacheFile(unit));
        // A non-empty folder now stands at each cache file's path, so every write of a unit fails.
        fs::create_directories(CacheFile(unit) + "/x");
    }
    engine->SaveUnits();
    const TStringList log = engine->Log();
    ASSERT_GE(log.size(), 3u);
    // Each failing unit gets its own error line. The timing line comes after all of them.
    EXPECT_TRUE(log[log.size() - 3].starts_with("SaveUnits Error : "));
    EXPECT_TRUE(log[log.size() - 2].starts_with("SaveUnits Error : "));
    EXPECT_TRUE(log.back().starts_with("SaveUnits Time(mc) : "));
}

TEST_F(EngineTest, CacheWriteFailureDoesNotStopTheParse)
{
    folder.Write("bin", "a file where the base folder should be");
    // With a file named bin, the cache cannot be written, yet the parse still commits its unit.
    ASSERT_TRUE(ParseCurrent(kAlone));
    EXPECT_EQ(engine->CurrentUnit()->Name(), "Alone");
    // Exactly one MarshalToFile error line is logged, and completion keeps working.
    EXPECT_EQ(LogLines("MarshalToFile Error : .+").size(), 1u);
    EXPECT_EQ(Query("Thing."), (TStringList{"Size^:  Integer^field"}));
}

TEST_F(EngineTest, AddAndFindUnitMatchNamesIgnoringCase)
{
    auto unit = std::make_shared<TUnit>();
    unit->SetName("Lib");
    // Add ignores a null unit and returns -1. Otherwise it returns the new slot.
    EXPECT_EQ(engine->Add(nullptr), -1);
    EXPECT_EQ(engine->Add(unit), 0);
    auto again = std::make_shared<TUnit>();
    again->SetName("LIB");
    int index = -1;
    // Looking up "LIB" by unit matches "Lib" ignoring case, and the slot now holds the unit passed
    // in, as the next checks show.
    EXPECT_TRUE(engine->FindUnit(TCodeCompleteInfo::TUnitRef(again), index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(engine->UnitList().size(), 1u);
    EXPECT_EQ(engine->UnitList()[0], again);

    // Only names with no listed unit are returned, ignoring case. Duplicates and their order are
    // kept: "Other" appears twice, and "lib" and "LiB" drop out.
    EXPECT_EQ(engine->CreateMissUsesList({"lib", "Other", "Other", "LiB"}), (TStringList{"Other", "Other"}));
    const std::vector<TCodeCompleteInfo::TUnitRef> units = {unit, again, nullptr};
    // Null refs are skipped. Both units named "Lib" and "LIB" match "lib", and they are returned
    // in input order.
    EXPECT_EQ(TCodeCompleteInfo::GetFoundUnits(units, {"x", "lib"}), (std::vector<TCodeCompleteInfo::TUnitRef>{unit, again}));
}

TEST_F(EngineTest, PathListTextHasOneFolderPerLine)
{
    // Both CRLF and LF split lines, and the trailing newline adds no empty entry.
    engine->SetPathListText("/rtl\r\n/src\n");
    EXPECT_EQ(engine->PathList(), (TStringList{"/rtl", "/src"}));
    // New text replaces the whole list.
    engine->SetPathListText("/only");
    EXPECT_EQ(engine->PathList(), TStringList{"/only"});
}

TEST_F(EngineTest, SerializerSwitch)
{
    engine->SetSerializerType(TSerializerType::stJSON);
    EXPECT_EQ(engine->SerializerType(), TSerializerType::stJSON);
    ASSERT_TRUE(ParseCurrent(kAlone));
    // The JSON serializer names the cache file with ".json" instead of ".JDO".
    EXPECT_TRUE(fs::exists(folder / "bin/Cache/MSWINDOWS/Alone.json"));
}

TEST_F(EngineTest, LogKeepsItsNewestLines)
{
    ASSERT_TRUE(ParseCurrent(kAlone));
    // Each pass logs two lines, Run then nil, 12000 in all. Only the newest MaxLogLines lines are
    // kept.
    for (int i = 0; i < 6000; ++i) {
        engine->FindMethod({1, 19});
        engine->FindMethod({0, 1});
    }
    const TStringList log = engine->Log();
    ASSERT_EQ(log.size(), TCodeCompleteInfo::MaxLogLines);
    // The log ends with nil, so its first kept line is Run only if MaxLogLines is even and at most
    // 12000.
    EXPECT_EQ(log.front(), "CurrentMethod : Run");
    EXPECT_EQ(log.back(), "CurrentMethod : nil");
}

} // namespace
