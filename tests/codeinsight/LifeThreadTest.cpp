// The background worker: its queue, its succeeded and failed lists, its events, its stack, its
// hand-overs to the GUI thread and its end.

#include "uThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include <pthread.h>

using namespace ci;

namespace {

using TWorker = TLifeThread<std::string>;
using TNames = std::vector<std::string>;

// Only a guard against a hang, never reached otherwise, even in the sanitizer build; well within
// ctest's limit for a test (300 s), so that a hang fails with the name of the wait that never
// ended instead of being killed without it.
constexpr std::chrono::minutes kTimeout{2};

// Work that records what it ran, on which thread, and fails for names starting with "x".
struct Recorder {
    std::mutex lock;
    TNames ran;

    TWorker::TExecuteFunc Work()
    {
        return [this](const std::string &task) {
            std::lock_guard guard(lock);
            ran.push_back(task);
            return !task.starts_with("x");
        };
    }
    TNames Ran()
    {
        std::lock_guard guard(lock);
        return ran;
    }
};

// Holds the first run of a task's work until the test lets it go, so that the test can act
// while that run is under way.
struct FirstRunHold {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> runs{0};

    // Called by the work: true for the first run, once it has been let go.
    bool Hold()
    {
        if (++runs != 1)
            return false;
        entered.set_value();
        released.wait();
        return true;
    }
    bool Entered() { return entered.get_future().wait_for(kTimeout) == std::future_status::ready; }
    void Release() { release.set_value(); }
};

TEST(LifeThread, EmptyAddLeavesTheWorkerSuspended)
{
    TWorker worker([](const std::string &) { return true; });
    worker.AddTask({});
    EXPECT_FALSE(worker.Started());
    EXPECT_TRUE(worker.WaitIdle(kTimeout));
}

TEST(LifeThread, EachTaskRunsOnceAndLandsInOneList)
{
    Recorder recorder;
    TWorker worker(recorder.Work());
    worker.AddTask({"a", "x1", "a", "b"});
    ASSERT_TRUE(worker.WaitIdle(kTimeout));
    EXPECT_TRUE(worker.Started());
    // Succeeded, failed or pending names are not queued again.
    worker.AddTask({"b", "x1", "c"});
    ASSERT_TRUE(worker.WaitIdle(kTimeout));
    EXPECT_EQ(recorder.Ran(), (TNames{"a", "x1", "b", "c"}));
    EXPECT_EQ(worker.SuccessTasks(), (TNames{"a", "b", "c"}));
    EXPECT_EQ(worker.FailedTasks(), TNames{"x1"});
    EXPECT_TRUE(worker.Tasks().empty());
}

TEST(LifeThread, TasksQueuedByTheWorkRunToo)
{
    TNames ran;
    TWorker worker;
    worker.SetOnExecute([&](const std::string &task) {
        ran.push_back(task);
        if (task.size() < 4)
            worker.AddTask({task + "+", task});
        return true;
    });
    worker.AddTask({"a"});
    ASSERT_TRUE(worker.WaitIdle(kTimeout));
    EXPECT_EQ(ran, (TNames{"a", "a+", "a++", "a+++"}));
}

TEST(LifeThread, WorkThatRaisesFailsAndTheQueueGoesOn)
{
    TWorker worker([](const std::string &task) -> bool {
        if (task == "boom")
            throw std::runtime_error("boom");
        return true;
    });
    worker.AddTask({"boom", "after"});
    ASSERT_TRUE(worker.WaitIdle(kTimeout));
    EXPECT_EQ(worker.FailedTasks(), TNames{"boom"});
    EXPECT_EQ(worker.SuccessTasks(), TNames{"after"});
}

TEST(LifeThread, FailedTasksCanBeQueuedAgain)
{
    std::atomic<int> attempts{0};
    TWorker worker([&](const std::string &) { return ++attempts > 1; });
    worker.AddTask({"t"});
    ASSERT_TRUE(worker.WaitIdle(kTimeout));
    EXPECT_EQ(worker.FailedTasks(), TNames{"t"});
    worker.ExecuteFailedTask();
    ASSERT_TRUE(worker.WaitIdle(kTimeout));
    EXPECT_TRUE(worker.FailedTasks().empty());
    EXPECT_EQ(worker.SuccessTasks(), TNames{"t"});
}

// A forgotten task is queued again by AddTask; one forgotten while it runs runs once more.
TEST(LifeThread, AForgottenTaskRunsAgain)
{
    Recorder recorder;
    TWorker worker(recorder.Work());
    worker.AddTask({"a", "x1"});
    ASSERT_TRUE(worker.WaitIdle(kTimeout));
    worker.Forget({"a", "x1", "never"});
    EXPECT_TRUE(worker.SuccessTasks().empty());
    EXPECT_TRUE(worker.FailedTasks().empty());
    worker.AddTask({"a", "x1"});
    ASSERT_TRUE(worker.WaitIdle(kTimeout));
    EXPECT_EQ(recorder.Ran(), (TNames{"a", "x1", "a", "x1"}));

    FirstRunHold hold;
    TWorker slow([&](const std::string &) {
        hold.Hold();
        return true;
    });
    slow.AddTask({"slow"});
    ASSERT_TRUE(hold.Entered());
    slow.Forget({"slow"});
    hold.Release();
    ASSERT_TRUE(slow.WaitIdle(kTimeout));
    EXPECT_EQ(hold.runs, 2);
    EXPECT_EQ(slow.SuccessTasks(), TNames{"slow"});
}

// The failed tasks queued again while a task runs: that task, should it fail, was tried under
// what changed too late to see it, and runs again; one that succeeds stays done.
TEST(LifeThread, ATaskRunningWhenTheFailedAreQueuedAgainRunsAgainIfItFails)
{
    for (const bool firstSucceeds : {false, true}) {
        SCOPED_TRACE(firstSucceeds ? "succeeds" : "fails");
        FirstRunHold hold;
        TWorker worker([&](const std::string &) { return !hold.Hold() || firstSucceeds; });
        worker.AddTask({"t"});
        ASSERT_TRUE(hold.Entered());
        worker.ExecuteFailedTask();
        hold.Release();
        ASSERT_TRUE(worker.WaitIdle(kTimeout));
        EXPECT_EQ(hold.runs, firstSucceeds ? 1 : 2);
        EXPECT_EQ(worker.SuccessTasks(), TNames{"t"});
        EXPECT_TRUE(worker.FailedTasks().empty());

        // The mark goes with that run: a later failure stays failed.
        worker.SetOnExecute([](const std::string &) { return false; });
        worker.AddTask({"u"});
        ASSERT_TRUE(worker.WaitIdle(kTimeout));
        EXPECT_EQ(worker.FailedTasks(), TNames{"u"});
    }
}

TEST(LifeThread, EventsRunOnTheWorkerThread)
{
    std::promise<std::thread::id> paused;
    std::mutex lock;
    std::vector<std::pair<std::string, bool>> steps;
    std::thread::id workThread;
    // Declared before the worker: an idle worker pauses again until it is gone.
    std::atomic<bool> pausedOnce{false};
    TWorker worker([&](const std::string &task) {
        workThread = std::this_thread::get_id();
        return task != "bad";
    });
    worker.SetOnExecuteStep([&](const std::string &task, bool succeeded) {
        std::lock_guard guard(lock);
        steps.emplace_back(task, succeeded);
    });
    worker.SetOnPause([&](TWorker &sender) {
        EXPECT_EQ(&sender, &worker);
        if (!pausedOnce.exchange(true))
            paused.set_value(std::this_thread::get_id());
    });
    worker.AddTask({"good", "bad"});
    auto pause = paused.get_future();
    ASSERT_EQ(pause.wait_for(kTimeout), std::future_status::ready);
    EXPECT_EQ(pause.get(), workThread);
    EXPECT_NE(workThread, std::this_thread::get_id());
    std::lock_guard guard(lock);
    EXPECT_EQ(steps, (std::vector<std::pair<std::string, bool>>{{"good", true}, {"bad", false}}));
}

TEST(LifeThread, WorkerHasALargeStack)
{
    std::size_t stackSize = 0;
    TWorker worker([&](const std::string &) {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstacksize(&attributes, &stackSize);
            pthread_attr_destroy(&attributes);
        }
        return true;
    });
    worker.AddTask({"t"});
    ASSERT_TRUE(worker.WaitIdle(kTimeout));
    EXPECT_GE(stackSize, pas::ParseStackSize);
}

TEST(LifeThread, IdleWorkerTakesNewTasks)
{
    Recorder recorder;
    // Declared before the worker: an idle worker pauses again until it is gone.
    std::promise<void> paused;
    std::atomic<bool> once{false};
    TWorker worker(recorder.Work());
    worker.SetOnPause([&](TWorker &) {
        if (!once.exchange(true))
            paused.set_value();
    });
    worker.AddTask({"first"});
    ASSERT_EQ(paused.get_future().wait_for(kTimeout), std::future_status::ready);
    worker.AddTask({"second"});
    ASSERT_TRUE(worker.WaitIdle(kTimeout));
    EXPECT_EQ(recorder.Ran(), (TNames{"first", "second"}));
}

TEST(LifeThread, NothingIsQueuedAfterAStop)
{
    Recorder recorder;
    TWorker worker(recorder.Work());
    worker.Terminate();
    worker.AddTask({"a"});
    EXPECT_TRUE(worker.Tasks().empty());
    EXPECT_FALSE(worker.Started());
    EXPECT_TRUE(worker.Terminated());
}

TEST(LifeThread, DestructionWaitsForTheRunningTaskAndDropsItsBookkeeping)
{
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> returned{false};
    auto worker = std::make_unique<TWorker>([&](const std::string &) {
        entered.set_value();
        released.wait();
        returned = true;
        return true;
    });
    worker->AddTask({"slow", "never"});
    ASSERT_EQ(entered.get_future().wait_for(kTimeout), std::future_status::ready);
    std::thread destroyer([&] {
        worker->Terminate();
        EXPECT_EQ(worker->Tasks(), (TNames{"slow", "never"}));
        release.set_value();
        worker.reset();
        EXPECT_TRUE(returned);
    });
    destroyer.join();
    EXPECT_EQ(worker, nullptr);
}

TEST(LifeThread, SynchronizeRunsOnTheGuiThreadAndGivesUpOnStop)
{
    // Tells when the stranded task's call is queued: the worker waits for its answer from then on.
    std::atomic<bool> stranding{false};
    std::promise<void> strandedQueued;
    auto bridge = std::make_shared<TQueuedGuiBridge>([&] {
        if (stranding.exchange(false))
            strandedQueued.set_value();
    });
    std::thread::id ranOn;
    std::atomic<int> answers{0};
    std::atomic<int> gaveUp{0};
    std::atomic<bool> answered{false};
    {
        TWorker worker(bridge);
        worker.SetOnExecute([&](const std::string &task) {
            stranding = task == "stranded";
            const bool ran = worker.Synchronize([&] { ranOn = std::this_thread::get_id(); });
            answers += ran ? 1 : 0;
            gaveUp += ran ? 0 : 1;
            answered = true;
            return ran && task == "pumped";
        });
        worker.AddTask({"pumped"});
        // The GUI thread's event loop, until the worker has its answer.
        while (!answered)
            bridge->ProcessPending();
        ASSERT_TRUE(worker.WaitIdle(kTimeout));
        EXPECT_EQ(ranOn, std::this_thread::get_id());
        EXPECT_EQ(worker.SuccessTasks(), TNames{"pumped"});

        // Now the GUI thread stops pumping and destroys the worker while it waits: the wait
        // ends with the stop, and the call never runs.
        answered = false;
        ranOn = {};
        worker.AddTask({"stranded"});
        ASSERT_EQ(strandedQueued.get_future().wait_for(kTimeout), std::future_status::ready);
    }
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(gaveUp, 1);
    EXPECT_EQ(bridge->ProcessPending(), 0u);
    EXPECT_EQ(ranOn, std::thread::id());
}

TEST(GuiBridge, QueuedCallsRunInOrderWhenPumped)
{
    int wakes = 0;
    TQueuedGuiBridge bridge([&] { ++wakes; });
    std::string order;
    bridge.post([&] { order += "a"; });
    bridge.post([&] { order += "b"; });
    EXPECT_EQ(order, "");
    EXPECT_EQ(wakes, 2);
    // On the GUI thread itself runSync runs at once.
    std::stop_source stop;
    EXPECT_TRUE(bridge.runSync([&] { order += "s"; }, stop.get_token()));
    EXPECT_EQ(bridge.ProcessPending(), 2u);
    EXPECT_EQ(order, "sab");
    stop.request_stop();
    EXPECT_FALSE(bridge.runSync([&] { order += "x"; }, stop.get_token()));
    EXPECT_EQ(order, "sab");
}

// The stop comes right after the call is queued, before the waiter has begun to wait for it: the
// wait ends all the same, and the call never runs.
TEST(GuiBridge, AStopThatComesAsTheCallIsQueuedEndsTheWait)
{
    auto stop = std::make_shared<std::stop_source>();
    auto bridge = std::make_shared<TQueuedGuiBridge>([stop] { stop->request_stop(); });
    std::promise<bool> ran;
    std::future<bool> answer = ran.get_future();
    std::thread waiter([bridge, stop, ran = std::move(ran)]() mutable {
        ran.set_value(bridge->runSync([] {}, stop->get_token()));
    });
    if (answer.wait_for(kTimeout) != std::future_status::ready) {
        // Owns what it uses: left waiting, it touches nothing of this test's.
        waiter.detach();
        FAIL() << "the wait never ended";
    }
    waiter.join();
    EXPECT_FALSE(answer.get());
    EXPECT_EQ(bridge->ProcessPending(), 0u);
}

TEST(GuiBridge, InlineBridgeRunsAtOnceUnlessStopped)
{
    TInlineGuiBridge bridge;
    int calls = 0;
    bridge.post([&] { ++calls; });
    std::stop_source stop;
    EXPECT_TRUE(bridge.runSync([&] { ++calls; }, stop.get_token()));
    stop.request_stop();
    EXPECT_FALSE(bridge.runSync([&] { ++calls; }, stop.get_token()));
    EXPECT_EQ(calls, 2);
}

} // namespace
