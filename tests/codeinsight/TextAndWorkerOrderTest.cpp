// The live parse of a unit's text and the worker's load of the same unit, each on a thread of its
// own, in every order of their steps: whichever way they interleave, the text stands once both
// end.

#include "EngineFixture.h"

#include "PasParser.Thread.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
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

// Lets the steps of several threads run one at a time, in the order given (each thread goes by a
// letter, which stands in the order once for each of its steps), once every thread has reached
// its first step: a parse holds its syntax tree then, and the worker has chosen what to load. A
// step begins once the one before it has ended, which its thread shows by reaching its next step
// or by returning. Steps past the order run as they come.
class StepOrder {
public:
    explicit StepOrder(std::string_view order)
        : FOrder(order), FThreads(std::set<char>(order.begin(), order.end()).size())
    {
    }

    // On the step's thread, just before the step.
    void Reach(char who, TStep step)
    {
        std::unique_lock lock(FLock);
        FReached.insert(who);
        FSeen.emplace_back(who, step);
        if (FRunning == who)
            FRunning = 0;
        FChanged.notify_all();
        if (FNext >= FOrder.size())
            return;
        const auto turn = [&] { return FReached.size() == FThreads && FRunning == 0 && FOrder[FNext] == who; };
        if (!FChanged.wait_for(lock, kLoadTimeout, turn)) {
            ADD_FAILURE() << who << " waited in vain for its turn at step " << FNext << " of " << FOrder;
            AbandonLocked();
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
    // The order is given up, after a wait in vain: every step runs as it comes, so that no other
    // thread waits in vain too.
    void Abandon()
    {
        std::lock_guard lock(FLock);
        AbandonLocked();
    }
    bool Done() const
    {
        std::lock_guard lock(FLock);
        return FNext == FOrder.size() && !FAbandoned;
    }
    // The steps the thread reached, in order.
    std::vector<TStep> Seen(char who) const
    {
        std::lock_guard lock(FLock);
        std::vector<TStep> seen;
        for (const auto &[by, step] : FSeen)
            if (by == who)
                seen.push_back(step);
        return seen;
    }

private:
    void AbandonLocked()
    {
        FAbandoned = true;
        FNext = FOrder.size();
        FChanged.notify_all();
    }

    const std::string FOrder;
    const std::size_t FThreads;
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    std::set<char> FReached;
    std::vector<std::pair<char, TStep>> FSeen;
    std::size_t FNext = 0;
    char FRunning = 0;
    bool FAbandoned = false;
};

// A call made on a thread of its own, and the letter its steps go by.
struct Call {
    char who;
    std::function<bool()> run;
};

enum class Load { ReadsTheCacheFile, ParsesTheSource };
enum class First { Text, Worker };

constexpr std::string_view kRenamed = "unit Bar; interface implementation end.";

class TextAndWorkerOrder : public EngineFixture {
protected:
    // Foo.pas, an hour old; for a read, Foo's cache file that an earlier run left from an older
    // text, newer than Foo.pas (at the age given).
    void Prepare(std::optional<std::chrono::minutes> cacheAge)
    {
        engine = MakeEngine();
        fs::remove_all(folder / "bin");
        source = WriteRtl("Foo", FooText(Version::Disk));
        SetAge(source, std::chrono::hours(1));
        if (cacheAge) {
            {
                const std::unique_ptr<TCodeCompleteInfo> earlier = MakeEngine();
                ASSERT_TRUE(ParseCurrent(*earlier, FooText(Version::Cache)));
            }
            SetAge(CacheFile("Foo"), *cacheAge);
        }
    }

    // A text of the pane that shows Foo.pas, parsed as the live parse does.
    bool ParseText(std::string_view text)
    {
        bool built = false;
        pas::RunWithLargeStack(
            [&] { built = engine->ParseFromText(text, true, {}, "pane", TSourceFile::Now(source)); });
        return built;
    }

    // The calls go by 'T' (a text of Foo), 'R' (a text of Bar) and 'W' (anything else of Foo:
    // the worker's load). Each begins once the one before it has reached its first step, and so
    // takes its generation after it; their steps then run in the order given. True when every
    // call returned true; the steps each reached are left in steps, and steps.Done() tells
    // whether the order was kept (a wait in vain gives it up).
    bool RunInOrder(StepOrder &steps, const std::vector<Call> &calls)
    {
        // Reset on every way out, once the threads below have ended.
        const std::unique_ptr<TCodeCompleteInfo, void (*)(TCodeCompleteInfo *)> hook(
            engine.get(), [](TCodeCompleteInfo *on) { on->SetOnStep({}); });
        engine->SetOnStep([&](TOrigin origin, TStep step, const std::string &unit) {
            if (unit == "Bar")
                steps.Reach('R', step);
            else if (unit == "Foo")
                steps.Reach(origin == TOrigin::Text ? 'T' : 'W', step);
        });
        std::vector<char> returned(calls.size(), 0);
        bool started = true;
        {
            std::vector<TLargeStackThread> threads(calls.size());
            for (std::size_t i = 0; i < calls.size() && started; ++i) {
                threads[i].Start([&, i] {
                    returned[i] = calls[i].run();
                    steps.Return(calls[i].who);
                });
                started = steps.WaitReached(calls[i].who);
                if (!started) {
                    ADD_FAILURE() << calls[i].who << " never reached its first step";
                    steps.Abandon();
                }
            }
        }
        return std::all_of(returned.begin(), returned.end(), [](char r) { return r != 0; });
    }

    Call Text(char who, std::string text)
    {
        return {who, [this, text = std::move(text)] { return ParseText(text); }};
    }
    Call Worker()
    {
        return {'W', [this] { return engine->LoadUsesItem("Foo"); }};
    }

    // A unit that uses Foo becomes current, and the worker loads Foo for it where it is not listed.
    void AUnitUsesFoo()
    {
        pas::RunWithLargeStack([&] {
            ASSERT_TRUE(engine->ParseFromText("unit User; interface uses Foo; implementation end.", true, {}, "user"));
        });
        ASSERT_TRUE(WaitLoaded());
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
        Prepare(c.load == kRead ? std::optional(std::chrono::minutes(10)) : std::nullopt);
        if (HasFatalFailure())
            return;
        StepOrder steps(c.order);
        const Call text = Text('T', FooText(Version::Text));
        EXPECT_TRUE(
            RunInOrder(steps, c.first == First::Text ? std::vector{text, Worker()} : std::vector{Worker(), text}));
        // After a wait in vain the cases that follow would only wait in vain as well.
        ASSERT_TRUE(steps.Done());
        EXPECT_EQ(steps.Seen('W'), (std::vector{c.load == kRead ? TStep::Read : TStep::Write, TStep::Add}));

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

        ASSERT_TRUE(ParseText(kRenamed));
        EXPECT_EQ(Listed("Foo"), c.listedOnceRenamed);
        EXPECT_EQ(Cached("Foo"), c.cachedOnceRenamed);
        AUnitUsesFoo();
        EXPECT_EQ(Query("Thing."), (TStringList{std::string(FieldOf(c.aUserGets)) + "^:  Integer^field"}));
        engine->SaveUnits();
        EXPECT_EQ(Cached("Foo"), c.cachedAtTheClose);
    }
}

// The text wrote over a cache file that stood before it, so that when the text carries another
// name the file stays under Foo while Foo leaves the list. What the worker parses of Foo.pas from
// then on is newer than that file, and is written over it: whether Foo.pas was saved since and a
// unit that uses Foo has the worker load it, or the worker's parse began before the name changed
// and writes or adds after.
TEST_F(TextAndWorkerOrder, AFileLeftUnderADroppedNameTakesWhatTheWorkerParses)
{
    struct Case {
        const char *name;
        // Empty: in turn, with Foo.pas saved after the text's name changed.
        const char *order;
        Version listed;
        Version cached;
        Version cachedAtTheClose;
    };
    const Case cases[] = {
        {"saved after the name changed", "", Version::Disk, Version::Disk, Version::Disk},
        {"parse written after the name changed", "TTRRWW", Version::Disk, Version::Disk, Version::Disk},
        {"parse written before, added after", "TTWRRW", Version::Disk, Version::Text, Version::Disk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view order = c.order;
        // The earlier run's file, older than Foo.pas when the worker's parse is to begin now.
        Prepare(std::chrono::minutes(order.empty() ? 10 : 120));
        if (HasFatalFailure())
            return;
        if (order.empty()) {
            ASSERT_TRUE(ParseText(FooText(Version::Text)));
            ASSERT_TRUE(ParseText(kRenamed));
            fs::last_write_time(source, fs::file_time_type::clock::now() + std::chrono::hours(1));
            AUnitUsesFoo();
        } else {
            StepOrder steps(order);
            EXPECT_TRUE(
                RunInOrder(steps, {Text('T', FooText(Version::Text)), Worker(), Text('R', std::string(kRenamed))}));
            ASSERT_TRUE(steps.Done());
            EXPECT_EQ(steps.Seen('W'), (std::vector{TStep::Write, TStep::Add}));
        }
        EXPECT_EQ(Listed("Foo"), c.listed);
        EXPECT_EQ(Cached("Foo"), c.cached);
        engine->SaveUnits();
        EXPECT_EQ(Cached("Foo"), c.cachedAtTheClose);
    }
}

} // namespace
