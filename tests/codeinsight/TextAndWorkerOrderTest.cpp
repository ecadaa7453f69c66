// The live parse of a unit's text and the worker's load of the same unit, on two threads, in
// every order of their steps: whichever way they interleave, the text stands once both end.

#include "EngineFixture.h"

#include "PasParser.Thread.h"

#include <condition_variable>
#include <mutex>
#include <set>

using namespace ci;
using namespace citest;

namespace {

namespace fs = std::filesystem;
using TOrigin = TCodeCompleteInfo::TOrigin;
using TStep = TCodeCompleteInfo::TStep;

// What a version of Foo declares in its class: the text in the pane, an earlier run's text left
// in the cache file, and the source file on disk.
enum class Version { None, Text, Cache, Disk };

std::string_view FieldOf(Version version)
{
    switch (version) {
    case Version::Text: return "Added";
    case Version::Cache: return "Stale";
    case Version::Disk: return "OnDisk";
    case Version::None: break;
    }
    return {};
}

std::string FooText(Version version)
{
    return "unit Foo; interface type TThing = class public " + std::string(FieldOf(version)) +
           ": Integer; end; var Thing: TThing; implementation end.";
}

// The version a cache file's text, or a unit's, holds.
Version VersionOf(std::string_view marshalled)
{
    for (const Version version : {Version::Text, Version::Cache, Version::Disk})
        if (marshalled.find(FieldOf(version)) != std::string_view::npos)
            return version;
    return Version::None;
}

void PrintTo(Version version, std::ostream *out)
{
    *out << (version == Version::None ? std::string_view("none") : FieldOf(version));
}

// Lets the two threads' steps for Foo run one at a time, in the order given ('T' the text's next
// step, 'W' the worker's), once both threads have reached their first step: the text holds its
// syntax tree then, and the worker has chosen what to load. A step begins once the one before it
// has ended, which its thread shows by reaching its next step or by returning. Steps past the
// order run as they come.
class StepOrder {
public:
    explicit StepOrder(std::string_view order) : FOrder(order) {}

    // On the step's thread, just before the step.
    void Reach(char who)
    {
        std::unique_lock lock(FLock);
        FReached.insert(who);
        if (FRunning == who)
            FRunning = 0;
        FChanged.notify_all();
        if (FNext >= FOrder.size())
            return;
        const auto turn = [&] { return FReached.size() == 2 && FRunning == 0 && FOrder[FNext] == who; };
        if (!FChanged.wait_for(lock, kLoadTimeout, turn)) {
            ADD_FAILURE() << who << " waited in vain for its turn at step " << FNext << " of " << FOrder;
            FNext = FOrder.size();
            return;
        }
        FRunning = who;
        ++FNext;
    }
    // On the thread, once its call returned.
    void Return(char who)
    {
        std::lock_guard lock(FLock);
        if (FRunning == who)
            FRunning = 0;
        FChanged.notify_all();
    }
    // The thread has reached its first step.
    bool WaitReached(char who)
    {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, kLoadTimeout, [&] { return FReached.contains(who); });
    }
    bool Done() const
    {
        std::lock_guard lock(FLock);
        return FNext == FOrder.size();
    }

private:
    const std::string FOrder;
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    std::set<char> FReached;
    std::size_t FNext = 0;
    char FRunning = 0;
};

enum class Load { ReadsTheCacheFile, ParsesTheSource };
enum class First { Text, Worker };

class TextAndWorkerOrder : public EngineFixture {
protected:
    // Foo.pas, an hour old; for a read, Foo's cache file that an earlier run left from an older
    // text, newer than Foo.pas.
    void Prepare(Load load)
    {
        engine = MakeEngine();
        fs::remove_all(folder / "bin");
        source = WriteRtl("Foo", FooText(Version::Disk));
        SetAge(source, std::chrono::hours(1));
        if (load == Load::ReadsTheCacheFile) {
            {
                const std::unique_ptr<TCodeCompleteInfo> earlier = MakeEngine();
                ASSERT_TRUE(ParseCurrent(*earlier, FooText(Version::Cache)));
            }
            SetAge(CacheFile("Foo"), std::chrono::minutes(10));
        }
    }

    // The pane's text of Foo.pas, parsed as the live parse does.
    bool ParseText(std::string_view text)
    {
        bool built = false;
        pas::RunWithLargeStack(
            [&] { built = engine->ParseFromText(text, true, {}, "pane", TSourceFile::Now(source)); });
        return built;
    }

    // The text's parse and the worker's step for Foo, their steps in the order given.
    void Run(Load load, First first, std::string_view order)
    {
        StepOrder steps(order);
        // Only the worker's thread adds to it.
        std::vector<TStep> workerSteps;
        engine->SetOnStep([&](TOrigin origin, TStep step, const std::string &unit) {
            if (unit != "Foo")
                return;
            if (origin != TOrigin::Text)
                workerSteps.push_back(step);
            steps.Reach(origin == TOrigin::Text ? 'T' : 'W');
        });
        bool parsed = false;
        bool loaded = false;
        {
            TLargeStackThread text;
            TLargeStackThread worker;
            const auto start = [&](char who) {
                if (who == 'T')
                    text.Start([&] {
                        parsed = ParseText(FooText(Version::Text));
                        steps.Return('T');
                    });
                else
                    worker.Start([&] {
                        loaded = engine->LoadUsesItem("Foo");
                        steps.Return('W');
                    });
            };
            const char one = first == First::Text ? 'T' : 'W';
            const char other = first == First::Text ? 'W' : 'T';
            start(one);
            // The first has taken its generation, and so has begun before the other.
            ASSERT_TRUE(steps.WaitReached(one));
            start(other);
        }
        engine->SetOnStep({});
        EXPECT_EQ(workerSteps, (std::vector<TStep>{load == Load::ReadsTheCacheFile ? TStep::Read : TStep::Write,
                                                   TStep::Add}));
        EXPECT_TRUE(steps.Done());
        EXPECT_TRUE(parsed);
        EXPECT_TRUE(loaded);
    }

    Version Listed(std::string_view unit) const
    {
        int index = -1;
        if (!engine->FindUnit(unit, index))
            return Version::None;
        return VersionOf(TSerializerJDO().Marshal(*engine->UnitList()[static_cast<std::size_t>(index)]));
    }

    Version Cached(std::string_view unit) const
    {
        return fs::exists(CacheFile(unit)) ? VersionOf(ReadBytes(CacheFile(unit))) : Version::None;
    }

    std::string source;
};

TEST_F(TextAndWorkerOrder, TheTextStandsOverWhatTheWorkerLoads)
{
    // The orders of the text's write and add ('T') and the worker's read or write and add ('W'),
    // with either beginning first. Once both end, the text's unit stands everywhere.
    //
    // Later the text carries another name. What the document alone brought in under Foo leaves
    // with it, but a cache file that stood before the text's write (from an earlier run or the
    // worker's parse) is not the document's to remove, and where the worker's unit was listed
    // before the text's took its place, Foo came from elsewhere too and stays listed. So in some
    // orders the list and the file part: Foo unlisted with the text's file left, or Foo listed
    // with no file until the close writes it. Either way a unit that uses Foo then gets the
    // text's last Foo, as it did before the name changed; only where both left does it get
    // Foo.pas's.
    struct Case {
        Load load;
        First first;
        const char *order;
        Version listedOnceRenamed;
        Version cachedOnceRenamed;
        Version aUserGets;
        Version cachedAtTheClose;
    };
    constexpr Load kRead = Load::ReadsTheCacheFile;
    constexpr Load kParse = Load::ParsesTheSource;
    constexpr Version kText = Version::Text;
    constexpr Version kDisk = Version::Disk;
    constexpr Version kNone = Version::None;
    const Case cases[] = {
        {kRead, First::Text, "TTWW", kNone, kText, kText, kText},
        {kRead, First::Text, "TWTW", kNone, kText, kText, kText},
        {kRead, First::Text, "TWWT", kText, kText, kText, kText},
        {kRead, First::Text, "WTTW", kNone, kText, kText, kText},
        {kRead, First::Text, "WTWT", kText, kText, kText, kText},
        {kRead, First::Text, "WWTT", kText, kText, kText, kText},
        {kRead, First::Worker, "TTWW", kNone, kText, kText, kText},
        {kRead, First::Worker, "TWTW", kNone, kText, kText, kText},
        {kRead, First::Worker, "TWWT", kText, kText, kText, kText},
        {kRead, First::Worker, "WTTW", kNone, kText, kText, kText},
        {kRead, First::Worker, "WTWT", kText, kText, kText, kText},
        {kRead, First::Worker, "WWTT", kText, kText, kText, kText},
        {kParse, First::Text, "TTWW", kNone, kNone, kDisk, kDisk},
        {kParse, First::Text, "TWTW", kNone, kNone, kDisk, kDisk},
        {kParse, First::Text, "TWWT", kText, kNone, kText, kText},
        {kParse, First::Text, "WTTW", kNone, kText, kText, kText},
        {kParse, First::Text, "WTWT", kText, kText, kText, kText},
        {kParse, First::Text, "WWTT", kText, kText, kText, kText},
        {kParse, First::Worker, "TTWW", kNone, kNone, kDisk, kDisk},
        {kParse, First::Worker, "TWTW", kNone, kNone, kDisk, kDisk},
        {kParse, First::Worker, "TWWT", kText, kNone, kText, kText},
        {kParse, First::Worker, "WTTW", kNone, kText, kText, kText},
        {kParse, First::Worker, "WTWT", kText, kText, kText, kText},
        {kParse, First::Worker, "WWTT", kText, kText, kText, kText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.load == kRead ? "read" : "parse") + ", " +
                     (c.first == First::Text ? "text" : "worker") + " first, " + c.order);
        Prepare(c.load);
        Run(c.load, c.first, c.order);

        const auto current = engine->CurrentUnit();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(VersionOf(TSerializerJDO().Marshal(*current)), Version::Text);
        int index = -1;
        ASSERT_TRUE(engine->FindUnit("Foo", index));
        EXPECT_EQ(engine->UnitList()[static_cast<std::size_t>(index)], current);
        EXPECT_EQ(Query("Thing."), (TStringList{"Added^:  Integer^field"}));
        EXPECT_EQ(ReadBytes(CacheFile("Foo")), TSerializerJDO().Marshal(*current));
        engine->SaveUnits();
        EXPECT_EQ(ReadBytes(CacheFile("Foo")), TSerializerJDO().Marshal(*current));

        ASSERT_TRUE(ParseText("unit Bar; interface implementation end."));
        EXPECT_EQ(Listed("Foo"), c.listedOnceRenamed);
        EXPECT_EQ(Cached("Foo"), c.cachedOnceRenamed);
        pas::RunWithLargeStack([&] {
            ASSERT_TRUE(engine->ParseFromText("unit User; interface uses Foo; implementation end.", true, {}, "user"));
        });
        ASSERT_TRUE(WaitLoaded());
        EXPECT_EQ(Query("Thing."), (TStringList{std::string(FieldOf(c.aUserGets)) + "^:  Integer^field"}));
        engine->SaveUnits();
        EXPECT_EQ(Cached("Foo"), c.cachedAtTheClose);
    }
}

} // namespace
