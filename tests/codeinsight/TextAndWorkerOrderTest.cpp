// The live parse of a unit's text and the worker's load of the same unit, each on a thread of its
// own, in every order of their steps: whichever way they interleave, the text stands once both
// end.

#include "EngineFixture.h"

#include "PasParser.Thread.h"

#include <gmock/gmock.h>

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
    bool Has(char who) const { return FOrder.find(who) != std::string::npos; }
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

// How Foo is loaded beside the text: the worker reads the cache file, or parses the source, or a
// caller reads the cache file with LoadUnit.
enum class Load { ReadsTheCacheFile, ParsesTheSource, LoadUnitReadsTheCacheFile };

std::string_view NameOf(Load load)
{
    switch (load) {
    case Load::ReadsTheCacheFile: return "read";
    case Load::ParsesTheSource: return "parse";
    case Load::LoadUnitReadsTheCacheFile: return "LoadUnit";
    }
    return {};
}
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
    // the worker's load), but for a read of Foo's cache file, which goes by 'L' where the order
    // has that letter. Each begins once the one before it has reached its first step, and so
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
            else if (unit == "Foo" && origin == TOrigin::Text)
                steps.Reach('T', step);
            else if (unit == "Foo")
                steps.Reach(origin == TOrigin::CacheFile && steps.Has('L') ? 'L' : 'W', step);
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
    Call CallersLoadUnit(char who)
    {
        return {who, [this] { return engine->LoadUnit(CacheFile("Foo")) >= 0; }};
    }
    // The load goes by 'W' too.
    Call Loader(Load load)
    {
        return load == Load::LoadUnitReadsTheCacheFile ? CallersLoadUnit('W') : Worker();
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
    // or a caller's LoadUnit of the file in place of the worker, with either beginning first.
    // Once both end, the text's unit stands everywhere: what an earlier run left is older than
    // any text of this run, whenever the text began.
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
    constexpr Load kLoadUnit = Load::LoadUnitReadsTheCacheFile;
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
        {kLoadUnit, First::Text, "TTWW", kNone, kText, kText, kText},
        {kLoadUnit, First::Text, "TWTW", kNone, kText, kText, kText},
        {kLoadUnit, First::Text, "TWWT", kText, kText, kText, kText},
        {kLoadUnit, First::Text, "WTTW", kNone, kText, kText, kText},
        {kLoadUnit, First::Text, "WTWT", kText, kText, kText, kText},
        {kLoadUnit, First::Text, "WWTT", kText, kText, kText, kText},
        {kLoadUnit, First::Worker, "TTWW", kNone, kText, kText, kText},
        {kLoadUnit, First::Worker, "TWTW", kNone, kText, kText, kText},
        {kLoadUnit, First::Worker, "TWWT", kText, kText, kText, kText},
        {kLoadUnit, First::Worker, "WTTW", kNone, kText, kText, kText},
        {kLoadUnit, First::Worker, "WTWT", kText, kText, kText, kText},
        {kLoadUnit, First::Worker, "WWTT", kText, kText, kText, kText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.load)) + ", " + (c.first == First::Text ? "text" : "worker") +
                     " first, " + c.order);
        Prepare(c.load != kParse ? std::optional(std::chrono::minutes(10)) : std::nullopt);
        if (HasFatalFailure())
            return;
        StepOrder steps(c.order);
        const Call text = Text('T', FooText(Version::Text));
        const Call load = Loader(c.load);
        EXPECT_TRUE(RunInOrder(steps, c.first == First::Text ? std::vector{text, load} : std::vector{load, text}));
        // After a wait in vain the cases that follow would only wait in vain as well.
        ASSERT_TRUE(steps.Done());
        EXPECT_EQ(steps.Seen('W'), (std::vector{c.load == kParse ? TStep::Write : TStep::Read, TStep::Add}));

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

// The worker parses Foo.pas, newer than Foo's cache file, and then a caller reads that cache file
// with LoadUnit. A read is as new as the step that last wrote or read the file it reads, and
// leaves that rank with the file: what stands at the end, in the list and in the file alike, is
// the same whatever the order of the steps, but for where the read comes before the parse writes
// and so reads another file than the parse's.
//
// - The file kept under a name the document's text dropped ranks below what the worker parses,
//   and so does a read of it: Foo.pas's unit stands in every order.
// - The file of an earlier run is as new as the caller's step that reads it, which ranks above
//   the worker: read before the parse writes, it stands, and the parse does not write over it.
TEST_F(TextAndWorkerOrder, AReadRanksAsTheStepItsFileCameFrom)
{
    enum class Before { KeptUnderADroppedName, AnEarlierRunsFile };
    struct Case {
        Before before;
        const char *order;
        Version stands;
    };
    constexpr Before kKept = Before::KeptUnderADroppedName;
    constexpr Before kEarlier = Before::AnEarlierRunsFile;
    constexpr Version kDisk = Version::Disk;
    constexpr Version kCache = Version::Cache;
    const Case cases[] = {
        {kKept, "WWLL", kDisk},     {kKept, "WLWL", kDisk},     {kKept, "WLLW", kDisk},
        {kKept, "LWWL", kDisk},     {kKept, "LWLW", kDisk},     {kKept, "LLWW", kDisk},
        {kEarlier, "WWLL", kDisk},  {kEarlier, "WLWL", kDisk},  {kEarlier, "WLLW", kDisk},
        {kEarlier, "LWWL", kCache}, {kEarlier, "LWLW", kCache}, {kEarlier, "LLWW", kCache},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.before == kKept ? "kept under a dropped name, " : "an earlier run's file, ") +
                     c.order);
        // The earlier run's file older than Foo.pas; the kept one the text's, and Foo.pas saved
        // after the text's name changed.
        Prepare(std::chrono::minutes(c.before == kKept ? 10 : 120));
        if (HasFatalFailure())
            return;
        if (c.before == kKept) {
            ASSERT_TRUE(ParseText(FooText(Version::Text)));
            ASSERT_TRUE(ParseText(kRenamed));
            ASSERT_EQ(Listed("Foo"), Version::None);
            ASSERT_EQ(Cached("Foo"), Version::Text);
            fs::last_write_time(source, fs::file_time_type::clock::now() + std::chrono::hours(1));
        }
        StepOrder steps(c.order);
        EXPECT_TRUE(RunInOrder(steps, {Worker(), CallersLoadUnit('L')}));
        ASSERT_TRUE(steps.Done());
        EXPECT_EQ(steps.Seen('W'), (std::vector{TStep::Write, TStep::Add}));
        EXPECT_EQ(steps.Seen('L'), (std::vector{TStep::Read, TStep::Add}));
        EXPECT_EQ(Listed("Foo"), c.stands);
        EXPECT_EQ(Cached("Foo"), c.stands);
        engine->SaveUnits();
        EXPECT_EQ(Cached("Foo"), c.stands);
    }
}

// Every order of the steps of three calls: the pane's text of Foo ('T'), the same document's next
// text, which names the unit Bar ('R'), and a load of Foo ('W'), in which the text of Foo writes
// before the next text does. (Where the next text writes first, the text of Foo is dropped before
// it writes, and has no step of its own left.)
std::vector<std::string> OrdersWithTheNextText()
{
    std::vector<std::string> orders;
    std::string order = "RRTTWW";
    do {
        if (order.find('T') < order.find('R'))
            orders.push_back(order);
    } while (std::next_permutation(order.begin(), order.end()));
    return orders;
}

// An earlier run's file of Foo (Stale), newer than Foo.pas, is read by the worker or by a caller's
// LoadUnit, while the text of Foo writes over it and the next text names the unit Bar. Once the
// text wrote, the file holds something newer than what the read brought, in whatever order the
// steps come: as when the steps run one whole call after another, Foo is left unlisted or listed
// with the text's unit, never with Stale; the file holds the text's unit, and still does after the
// close; a unit that uses Foo gets the text's unit.
TEST_F(TextAndWorkerOrder, AReadNeverStandsOverWhatThisRunWroteToTheFileSince)
{
    const std::vector<std::string> orders = OrdersWithTheNextText();
    for (const Load load : {Load::ReadsTheCacheFile, Load::LoadUnitReadsTheCacheFile})
        for (const First first : {First::Text, First::Worker})
            for (const std::string &order : orders) {
                SCOPED_TRACE(std::string(NameOf(load)) + ", " + (first == First::Text ? "text" : "worker") +
                             " first, " + order);
                Prepare(std::chrono::minutes(10));
                if (HasFatalFailure())
                    return;
                StepOrder steps(order);
                const Call text = Text('T', FooText(Version::Text));
                const Call next = Text('R', std::string(kRenamed));
                EXPECT_TRUE(RunInOrder(steps, first == First::Text ? std::vector{text, Loader(load), next}
                                                                   : std::vector{Loader(load), text, next}));
                ASSERT_TRUE(steps.Done());
                EXPECT_EQ(steps.Seen('W'), (std::vector{TStep::Read, TStep::Add}));
                EXPECT_THAT(Listed("Foo"), testing::AnyOf(Version::None, Version::Text));
                EXPECT_EQ(Cached("Foo"), Version::Text);
                AUnitUsesFoo();
                EXPECT_EQ(Query("Thing."), (TStringList{"Added^:  Integer^field"}));
                engine->SaveUnits();
                EXPECT_EQ(Cached("Foo"), Version::Text);
            }
}

// The worker parses Foo.pas (no cache file stands) in every order with the text of Foo and the
// next text, which names the unit Bar. What a unit that uses Foo gets is what stands in the list
// and, after the close, in the cache file, which the next run loads.
//
// Where the next text writes before the text of Foo is added (the window never lets two texts of
// one document overlap, but the engine allows it), the text of Foo is never listed, yet it wrote
// the cache file: under a name the document has dropped, that file ranks below what the worker
// parses, as the file of a unit that was listed and dropped does. So a user sees Foo.pas's unit,
// and the close writes it over the text's file.
TEST_F(TextAndWorkerOrder, WhatTheWorkerParsesAndTheFileAgreeOnceTheNameChanged)
{
    for (const First first : {First::Text, First::Worker})
        for (const std::string &order : OrdersWithTheNextText()) {
            SCOPED_TRACE(std::string(first == First::Text ? "text" : "worker") + " first, " + order);
            Prepare(std::nullopt);
            if (HasFatalFailure())
                return;
            StepOrder steps(order);
            const Call text = Text('T', FooText(Version::Text));
            const Call next = Text('R', std::string(kRenamed));
            EXPECT_TRUE(RunInOrder(steps, first == First::Text ? std::vector{text, Worker(), next}
                                                               : std::vector{Worker(), text, next}));
            ASSERT_TRUE(steps.Done());
            EXPECT_EQ(steps.Seen('W'), (std::vector{TStep::Write, TStep::Add}));
            AUnitUsesFoo();
            const Version gets = Listed("Foo");
            EXPECT_THAT(gets, testing::AnyOf(Version::Text, Version::Disk));
            EXPECT_EQ(Query("Thing."), (TStringList{std::string(FieldOf(gets)) + "^:  Integer^field"}));
            // The next text wrote before the text of Foo was added: the text of Foo was never listed.
            if (order.find('R') < order.rfind('T')) {
                EXPECT_EQ(gets, Version::Disk);
            }
            engine->SaveUnits();
            EXPECT_EQ(Cached("Foo"), gets);
        }
}

} // namespace
