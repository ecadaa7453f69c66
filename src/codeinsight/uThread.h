#pragma once
// The background worker of the completion engine, and the two services it needs from the
// platform: a thread with a stack large enough for a parse, and a way to reach the GUI thread.
//
// The worker keeps a queue of tasks and remembers which tasks succeeded and which failed; each
// task runs once. Its lists live under its own mutex, so queueing from any thread never waits
// for the GUI thread, and a condition variable wakes an idle worker as soon as a task arrives
// or a stop is requested.

#include "PasParser.Thread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>

namespace ci {

// How code intelligence reaches the GUI thread. The application supplies one that hands the
// calls to its event loop; without a GUI the inline bridge runs them at once on the caller.
class TGuiBridge {
public:
    TGuiBridge() = default;
    virtual ~TGuiBridge() = default;
    TGuiBridge(const TGuiBridge &) = delete;
    TGuiBridge &operator=(const TGuiBridge &) = delete;

    // Hands the call to the GUI thread and returns at once.
    virtual void post(std::function<void()> ACall) = 0;
    // Runs the call on the GUI thread and waits until it has run (true). When a stop is
    // requested through the token first, it gives up (false) and the call never runs, so a
    // thread that the GUI thread is waiting for is never stuck waiting for the GUI thread.
    virtual bool runSync(std::function<void()> ACall, std::stop_token AStop) = 0;
};

// Runs every call at once on the calling thread: for programs and tests without a GUI.
class TInlineGuiBridge final : public TGuiBridge {
public:
    void post(std::function<void()> ACall) override;
    bool runSync(std::function<void()> ACall, std::stop_token AStop) override;
};

// A bridge whose calls wait in a queue until the GUI thread runs them with ProcessPending. The
// wake function, called on the posting thread after each call is queued, tells the GUI's event
// loop that there is work (for example by queueing a ProcessPending call there). The thread
// that creates the bridge is taken as the GUI thread: runSync called on it runs at once.
class TQueuedGuiBridge final : public TGuiBridge {
public:
    explicit TQueuedGuiBridge(std::function<void()> AWake = {});

    void post(std::function<void()> ACall) override;
    bool runSync(std::function<void()> ACall, std::stop_token AStop) override;
    // Runs the calls queued so far, in order, on the calling thread; the number run. Calls
    // queued while it runs wait for the next ProcessPending.
    std::size_t ProcessPending();

private:
    struct TCall;

    void Push(std::shared_ptr<TCall> ACall);

    const std::thread::id FGuiThread;
    const std::function<void()> FWake;
    std::mutex FLock;
    std::deque<std::shared_ptr<TCall>> FCalls;
};

// A joinable thread with a stack of a chosen size (parses recurse deeply). The owner joins it
// before anything the body uses is freed; the destructor joins as a last resort.
class TLargeStackThread {
public:
    TLargeStackThread() = default;
    ~TLargeStackThread();
    TLargeStackThread(const TLargeStackThread &) = delete;
    TLargeStackThread &operator=(const TLargeStackThread &) = delete;

    // Starts the body on a new thread; raises std::system_error when no thread can be made.
    // A thread that was started already is refused with std::logic_error.
    void Start(std::function<void()> ABody, std::size_t AStackSize = pas::ParseStackSize);
    // Waits for the body to return; nothing when the thread never started or was joined.
    void Join();
    bool Joinable() const { return FJoinable; }

private:
    static void *Run(void *AThis);

    std::function<void()> FBody;
    pthread_t FHandle{};
    bool FJoinable = false;
};

// A reusable worker: a queue of tasks of type T, each run once by OnExecute on the worker
// thread, with the tasks that succeeded and failed remembered so that they are never queued
// again. Tasks are compared with ==. The thread starts when the first task arrives.
template <class T>
class TLifeThread {
public:
    using TExecuteFunc = std::function<bool(const T &)>;
    using TExecuteStepEvent = std::function<void(const T &, bool)>;
    using TNotifyEvent = std::function<void(TLifeThread &)>;

    // Pause of an idle worker between two looks at the queue; a new task or a stop ends it at
    // once.
    static constexpr std::chrono::milliseconds IdlePause{1000};

    explicit TLifeThread(std::shared_ptr<TGuiBridge> ABridge = nullptr);
    explicit TLifeThread(TExecuteFunc AThreadFunc, std::shared_ptr<TGuiBridge> ABridge = nullptr);
    // Stops the worker and waits for its thread: a running task finishes first.
    ~TLifeThread();
    TLifeThread(const TLifeThread &) = delete;
    TLifeThread &operator=(const TLifeThread &) = delete;

    // Queues the tasks that are neither pending, succeeded nor failed (a task repeated within
    // the list once) and starts the worker when it has not started yet. Nothing after a stop.
    // Callable from any thread, the worker included.
    void AddTask(const std::vector<T> &ATasks);
    // Takes every failed task out of the failed list and queues it again; a task that is running
    // now and fails is queued again too, as what it failed on may be what changed.
    void ExecuteFailedTask();
    // Forgets that the tasks ran, so that AddTask queues them again. A task that is running now
    // runs once more after it, as what it found may be gone.
    void Forget(const std::vector<T> &ATasks);
    // Asks the worker to stop: it starts no further task, and an idle worker ends at once.
    void Terminate();
    bool Terminated() const { return FStop.stop_requested(); }
    bool Started() const;
    // Waits until no task is pending or a stop was requested; false when the time ran out
    // first. A pending task leaves the queue only when its work has returned, and tasks that
    // the work queues are pending before that, so an empty queue means all work is done.
    bool WaitIdle(std::chrono::milliseconds ATimeout) const;

    std::vector<T> Tasks() const;
    std::vector<T> FailedTasks() const;
    std::vector<T> SuccessTasks() const;

    // The platform thread's hand-overs to the GUI thread, through the bridge. Synchronize waits
    // for the call and gives up (false) when the worker is told to stop.
    bool Synchronize(std::function<void()> ACall);
    void Queue(std::function<void()> ACall);

    // The events may be set at any time; the worker reads them under its lock.
    TNotifyEvent OnPause() const;
    void SetOnPause(TNotifyEvent AValue);
    TExecuteFunc OnExecute() const;
    void SetOnExecute(TExecuteFunc AValue);
    TExecuteStepEvent OnExecuteStep() const;
    void SetOnExecuteStep(TExecuteStepEvent AValue);

private:
    static bool Contains(const std::vector<T> &AList, const T &ATask)
    {
        return std::find(AList.begin(), AList.end(), ATask) != AList.end();
    }

    void Execute();
    void DoOnExecute(const T &ATask);
    // Starts the thread when work waits and it has not started; FLock is held.
    void DoStart();
    // Pauses while nothing is pending; FLock is held through the lock.
    void DoStop(std::unique_lock<std::mutex> &ALock);
    void DoOnPause();
    void DoOnExecuteStep(const T &ATask, bool ASucceeded);

    mutable std::mutex FLock;
    mutable std::condition_variable FChanged;
    std::vector<T> FTasks;
    std::vector<T> FFailedTasks;
    std::vector<T> FSuccessTasks;
    // The task whose work runs now (in the worker's pass), whether it is to run again, and
    // whether it is to run again should it fail.
    const T *FRunning = nullptr;
    bool FRunAgain = false;
    bool FRunAgainIfFailed = false;
    TNotifyEvent FOnPause;
    TExecuteFunc FOnExecute;
    TExecuteStepEvent FOnExecuteStep;
    std::stop_source FStop;
    std::shared_ptr<TGuiBridge> FBridge;
    bool FStarted = false;
    TLargeStackThread FThread;
};

template <class T>
TLifeThread<T>::TLifeThread(std::shared_ptr<TGuiBridge> ABridge)
    : FBridge(ABridge ? std::move(ABridge) : std::make_shared<TInlineGuiBridge>())
{
}

template <class T>
TLifeThread<T>::TLifeThread(TExecuteFunc AThreadFunc, std::shared_ptr<TGuiBridge> ABridge)
    : TLifeThread(std::move(ABridge))
{
    FOnExecute = std::move(AThreadFunc);
}

template <class T>
TLifeThread<T>::~TLifeThread()
{
    Terminate();
    FThread.Join();
}

template <class T>
void TLifeThread<T>::AddTask(const std::vector<T> &ATasks)
{
    {
        std::lock_guard lock(FLock);
        if (FStop.stop_requested())
            return;
        for (const T &task : ATasks)
            if (!Contains(FTasks, task) && !Contains(FSuccessTasks, task) && !Contains(FFailedTasks, task))
                FTasks.push_back(task);
        DoStart();
    }
    FChanged.notify_all();
}

template <class T>
void TLifeThread<T>::ExecuteFailedTask()
{
    std::vector<T> failed;
    {
        std::lock_guard lock(FLock);
        if (FStop.stop_requested())
            return;
        failed.swap(FFailedTasks);
        if (FRunning != nullptr)
            FRunAgainIfFailed = true;
    }
    AddTask(failed);
}

template <class T>
void TLifeThread<T>::Forget(const std::vector<T> &ATasks)
{
    std::lock_guard lock(FLock);
    for (const T &task : ATasks) {
        std::erase(FSuccessTasks, task);
        std::erase(FFailedTasks, task);
        if (FRunning != nullptr && *FRunning == task)
            FRunAgain = true;
    }
}

template <class T>
void TLifeThread<T>::Terminate()
{
    {
        // Under the lock, so that a worker between its look at the flag and its wait cannot
        // miss the wake-up.
        std::lock_guard lock(FLock);
        FStop.request_stop();
    }
    FChanged.notify_all();
}

template <class T>
bool TLifeThread<T>::Started() const
{
    std::lock_guard lock(FLock);
    return FStarted;
}

template <class T>
bool TLifeThread<T>::WaitIdle(std::chrono::milliseconds ATimeout) const
{
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, ATimeout, [&] { return FTasks.empty() || FStop.stop_requested(); });
}

template <class T>
std::vector<T> TLifeThread<T>::Tasks() const
{
    std::lock_guard lock(FLock);
    return FTasks;
}

template <class T>
std::vector<T> TLifeThread<T>::FailedTasks() const
{
    std::lock_guard lock(FLock);
    return FFailedTasks;
}

template <class T>
std::vector<T> TLifeThread<T>::SuccessTasks() const
{
    std::lock_guard lock(FLock);
    return FSuccessTasks;
}

template <class T>
bool TLifeThread<T>::Synchronize(std::function<void()> ACall)
{
    return FBridge->runSync(std::move(ACall), FStop.get_token());
}

template <class T>
void TLifeThread<T>::Queue(std::function<void()> ACall)
{
    FBridge->post(std::move(ACall));
}

template <class T>
typename TLifeThread<T>::TNotifyEvent TLifeThread<T>::OnPause() const
{
    std::lock_guard lock(FLock);
    return FOnPause;
}

template <class T>
void TLifeThread<T>::SetOnPause(TNotifyEvent AValue)
{
    std::lock_guard lock(FLock);
    FOnPause = std::move(AValue);
}

template <class T>
typename TLifeThread<T>::TExecuteFunc TLifeThread<T>::OnExecute() const
{
    std::lock_guard lock(FLock);
    return FOnExecute;
}

template <class T>
void TLifeThread<T>::SetOnExecute(TExecuteFunc AValue)
{
    std::lock_guard lock(FLock);
    FOnExecute = std::move(AValue);
}

template <class T>
typename TLifeThread<T>::TExecuteStepEvent TLifeThread<T>::OnExecuteStep() const
{
    std::lock_guard lock(FLock);
    return FOnExecuteStep;
}

template <class T>
void TLifeThread<T>::SetOnExecuteStep(TExecuteStepEvent AValue)
{
    std::lock_guard lock(FLock);
    FOnExecuteStep = std::move(AValue);
}

template <class T>
void TLifeThread<T>::DoStart()
{
    if (FStarted || FStop.stop_requested() || FTasks.empty())
        return;
    // The new thread's first step takes FLock, so it waits until this call has returned.
    FThread.Start([this] { Execute(); });
    FStarted = true;
}

template <class T>
void TLifeThread<T>::Execute()
{
    std::unique_lock lock(FLock);
    while (!FStop.stop_requested()) {
        const std::vector<T> pass = FTasks;
        lock.unlock();
        for (const T &task : pass) {
            if (FStop.stop_requested())
                break;
            DoOnExecute(task);
        }
        lock.lock();
        DoStop(lock);
    }
}

template <class T>
void TLifeThread<T>::DoStop(std::unique_lock<std::mutex> &ALock)
{
    if (FStop.stop_requested() || !FTasks.empty())
        return;
    ALock.unlock();
    DoOnPause();
    ALock.lock();
    FChanged.wait_for(ALock, IdlePause, [&] { return FStop.stop_requested() || !FTasks.empty(); });
}

template <class T>
void TLifeThread<T>::DoOnExecute(const T &ATask)
{
    if (FStop.stop_requested())
        return;
    TExecuteFunc work;
    {
        std::lock_guard lock(FLock);
        work = FOnExecute;
        FRunning = &ATask;
    }
    bool succeeded = false;
    try {
        succeeded = work && work(ATask);
    } catch (...) {
        // A task whose work raises has failed; the tasks after it still run.
        succeeded = false;
    }
    {
        std::lock_guard lock(FLock);
        FRunning = nullptr;
        // A forgotten task stays pending, and the next pass runs it again; so does one that
        // failed while the failed tasks were queued again.
        const bool againIfFailed = std::exchange(FRunAgainIfFailed, false);
        const bool again = std::exchange(FRunAgain, false) || (againIfFailed && !succeeded);
        if (!FStop.stop_requested() && !again) {
            (succeeded ? FSuccessTasks : FFailedTasks).push_back(ATask);
            const auto it = std::find(FTasks.begin(), FTasks.end(), ATask);
            if (it != FTasks.end())
                FTasks.erase(it);
        }
    }
    FChanged.notify_all();
    DoOnExecuteStep(ATask, succeeded);
}

template <class T>
void TLifeThread<T>::DoOnPause()
{
    const TNotifyEvent event = OnPause();
    if (!event)
        return;
    try {
        event(*this);
    } catch (...) {
        // An event handler's failure must not end the worker: the queue would stall.
    }
}

template <class T>
void TLifeThread<T>::DoOnExecuteStep(const T &ATask, bool ASucceeded)
{
    const TExecuteStepEvent event = OnExecuteStep();
    if (!event)
        return;
    try {
        event(ATask, ASucceeded);
    } catch (...) {
        // As in DoOnPause.
    }
}

} // namespace ci
