// The engine shared by live parses, the worker and the GUI thread's queries: a newer parse wins,
// queries see whole states, and destruction while work is pending neither hangs nor crashes.

#include "EngineFixture.h"

#include <atomic>
#include <future>
#include <thread>

using namespace ci;
using namespace citest;

namespace {

namespace fs = std::filesystem;

// The edited unit in one of its versions: each declares its own variable and class field.
std::string MainVersion(int version, int declarations = 0)
{
    std::string text = "unit Main; interface uses L0; type TMain = class public Field" + std::to_string(version) +
                       ": Integer; end; var Version" + std::to_string(version) + ": TMain;\n";
    for (int i = 0; i < declarations; ++i)
        text += "  Filler" + std::to_string(i) + ": array of record A, B: Integer; C: string; end;\n";
    return text + "implementation\nprocedure TMain.Run;\nbegin\nend;\nend.\n";
}

class EngineConcurrency : public EngineFixture {
protected:
    // A chain of library units L0 .. L(n-1), each using the next, each with a class and a
    // variable of it.
    void WriteLibrary(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string name = "L" + std::to_string(i);
            std::string text = "unit " + name + "; interface ";
            if (i + 1 < count)
                text += "uses L" + std::to_string(i + 1) + "; ";
            text += "type T" + name + " = class public Value" + name + ": Integer; end; var V" + name + ": T" +
                    name + "; implementation end.";
            WriteRtl(name, text);
        }
    }
};

TEST_F(EngineConcurrency, NewerParseWinsOverAnOlderOneThatFinishesLater)
{
    WriteLibrary(2);
    const std::string older = MainVersion(1, 8000);
    const std::string newer = MainVersion(2);
    // Joined on every way out: a failed assertion below ends this test, not the whole run.
    std::jthread slow([&] { ParseCurrent(older); });
    // The older parse has taken its generation and is reading its large syntax tree now.
    while (LogLines(R"(TSyntaxNode\.Parse Time\(mc\) : [0-9]+)").empty())
        std::this_thread::yield();
    ASSERT_TRUE(ParseCurrent(newer));
    slow.join();
    ASSERT_TRUE(WaitLoaded());

    ASSERT_NE(engine->CurrentUnit(), nullptr);
    EXPECT_TRUE(InScope("Version2"));
    EXPECT_FALSE(InScope("Version1"));
    EXPECT_EQ(Query("Version2."), (TStringList{"Field2^:  Integer^field"}));
    int index = -1;
    ASSERT_TRUE(engine->FindUnit("Main", index));
    EXPECT_EQ(engine->UnitList()[static_cast<std::size_t>(index)], engine->CurrentUnit());
    EXPECT_EQ(ReadBytes(CacheFile("Main")), TSerializerJDO().Marshal(*engine->CurrentUnit()));
}

// The same document's text under another name: the older parse, ending later, neither lists
// its unit nor leaves its cache file behind.
TEST_F(EngineConcurrency, AnOlderParseOfARenamedDocumentLeavesNothingWhenItEndsLater)
{
    WriteLibrary(2);
    std::string older = MainVersion(1, 8000);
    older.replace(older.find("unit Main;"), 10, "unit MainOld;");
    const std::string newer = MainVersion(2);
    const auto parse = [&](const std::string &text) {
        pas::RunWithLargeStack([&] { EXPECT_TRUE(engine->ParseFromText(text, true, {}, "document")); });
    };
    // Joined on every way out: a failed assertion below ends this test, not the whole run.
    std::jthread slow([&] { parse(older); });
    while (LogLines(R"(TSyntaxNode\.Parse Time\(mc\) : [0-9]+)").empty())
        std::this_thread::yield();
    parse(newer);
    slow.join();
    ASSERT_TRUE(WaitLoaded());

    ASSERT_NE(engine->CurrentUnit(), nullptr);
    EXPECT_EQ(engine->CurrentUnit()->Name(), "Main");
    int index = -1;
    EXPECT_FALSE(engine->FindUnit("MainOld", index));
    EXPECT_FALSE(fs::exists(CacheFile("MainOld")));
    EXPECT_TRUE(fs::exists(CacheFile("Main")));
    EXPECT_TRUE(InScope("Version2"));
}

// Texts of one document under ever new names, parsed at once as overlapping live parses are:
// however they interleave, the engine keeps one record of the document, and records of no
// cache files but those that stand.
TEST_F(EngineConcurrency, RecordsOfNamesTypedAtOnceGoWithTheirFiles)
{
    constexpr int kParsers = 4;
    constexpr int kParsesEach = 8;
    {
        // Joined on every way out: a failed assertion below ends this test, not the whole run.
        std::vector<std::jthread> parsers;
        for (int p = 0; p < kParsers; ++p)
            parsers.emplace_back([&, p] {
                for (int i = 0; i < kParsesEach; ++i) {
                    const std::string text = "unit Typed" + std::to_string(p * kParsesEach + i) +
                                             "; interface var X: Integer; implementation end.";
                    pas::RunWithLargeStack([&] { EXPECT_TRUE(engine->ParseFromText(text, true, {}, "document")); });
                }
            });
    }
    ASSERT_TRUE(WaitLoaded());
    ASSERT_NE(engine->CurrentUnit(), nullptr);
    std::size_t files = 0;
    for (const fs::directory_entry &entry : fs::directory_iterator(engine->GetPath("Cache"))) {
        EXPECT_EQ(entry.path().extension(), ".JDO") << entry.path();
        ++files;
    }
    EXPECT_GE(files, 1u);
    EXPECT_EQ(engine->RecordCounts(), (TCodeCompleteInfo::TRecordCounts{1, files}));
}

TEST_F(EngineConcurrency, ParsesQueriesAndLoadingAtOnce)
{
    constexpr int kLibrary = 30;
    constexpr int kParsers = 4;
    constexpr int kParsesEach = 6;
    WriteLibrary(kLibrary);
    std::atomic<int> running{kParsers};
    // Joined on every way out: a failed assertion below ends this test, not the whole run.
    std::vector<std::jthread> parsers;
    for (int p = 0; p < kParsers; ++p)
        parsers.emplace_back([&, p] {
            for (int i = 0; i < kParsesEach; ++i)
                EXPECT_TRUE(ParseCurrent(MainVersion(p * kParsesEach + i)));
            --running;
        });
    // The GUI thread meanwhile: caret moves and completion lists, once more when the parses and
    // the loads are over, however few rounds a slow machine let in before.
    int answered = 0;
    for (bool over = false; !over;) {
        over = running == 0 && engine->ThreadLoad().WaitIdle(std::chrono::milliseconds(0));
        engine->FindMethod({1, 5});
        for (const char *expression : {"VL0.", "L", "Version", "VL0.ValueL0", "TMain."}) {
            std::unique_ptr<TStringList> list;
            if (engine->TryGetValue(expression, list, true, false)) {
                ASSERT_NE(list, nullptr);
                EXPECT_FALSE(list->empty());
                ++answered;
            }
        }
    }
    for (std::jthread &parser : parsers)
        parser.join();
    ASSERT_TRUE(WaitLoaded());

    // Every unit of the chain is listed once, with Main.
    EXPECT_EQ(engine->UnitList().size(), static_cast<std::size_t>(kLibrary + 1));
    EXPECT_EQ(engine->ThreadLoad().SuccessTasks().size(), static_cast<std::size_t>(kLibrary));
    EXPECT_TRUE(engine->ThreadLoad().FailedTasks().empty());
    EXPECT_EQ(Query("VL0."), (TStringList{"ValueL0^:  Integer^field"}));
    // Exactly one version of Main is current, and its scope is whole.
    int versions = 0;
    for (int v = 0; v < kParsers * kParsesEach; ++v)
        versions += InScope("Version" + std::to_string(v)) ? 1 : 0;
    EXPECT_EQ(versions, 1);
    EXPECT_GT(answered, 0);
}

TEST_F(EngineConcurrency, DestroyWhileUnitsAreLoading)
{
    WriteLibrary(60);
    for (int round = 0; round < 5; ++round) {
        engine = MakeEngine();
        ASSERT_TRUE(ParseCurrent(MainVersion(round)));
        EXPECT_TRUE(engine->ThreadLoad().Started());
        engine.reset();
    }
}

TEST_F(EngineConcurrency, DestroyWaitsForAParseInFlight)
{
    WriteLibrary(10);
    const std::string large = MainVersion(1, 8000);
    bool parsed = false;
    bool stopped = false;
    std::thread parse([&] {
        try {
            parsed = ParseCurrent(large);
        } catch (const pas::EParseCancelled &) {
            stopped = true;
        }
    });
    // Once the parse has logged its first line it is inside the engine; destruction stops it, or
    // finds it past its last look at the stop, and waits until it has left the engine.
    while (LogLines(R"(TSyntaxNode\.Parse Time\(mc\) : [0-9]+)").empty())
        std::this_thread::yield();
    engine.reset();
    parse.join();
    EXPECT_NE(parsed, stopped);
}

TEST_F(EngineConcurrency, DestroyWhileTheWorkerWaitsForAGuiThreadThatNeverAnswers)
{
    WriteLibrary(20);
    // Tells when the worker's call is queued: from then on it waits for an answer.
    std::atomic<bool> asking{false};
    std::promise<void> asked;
    auto bridge = std::make_shared<TQueuedGuiBridge>([&] {
        if (asking.exchange(false))
            asked.set_value();
    });
    engine = MakeEngine(bridge);
    std::atomic<int> gaveUp{0};
    TLifeThread<std::string> *worker = &engine->ThreadLoad();
    worker->SetOnExecuteStep([&, worker](const std::string &, bool) {
        asking = true;
        if (!worker->Synchronize([] {}))
            ++gaveUp;
    });
    ASSERT_TRUE(ParseCurrent(MainVersion(1)));
    ASSERT_EQ(asked.get_future().wait_for(kLoadTimeout), std::future_status::ready);
    engine.reset();
    EXPECT_EQ(gaveUp, 1);
    // Nothing was left for the GUI thread to run.
    EXPECT_EQ(bridge->ProcessPending(), 0u);
}

} // namespace
