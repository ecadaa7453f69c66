#include "uThread.h"

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <system_error>

namespace ci {

void TInlineGuiBridge::post(std::function<void()> ACall)
{
    ACall();
}

bool TInlineGuiBridge::runSync(std::function<void()> ACall, std::stop_token AStop)
{
    if (AStop.stop_requested())
        return false;
    ACall();
    return true;
}

// One queued call. Its state changes under the bridge's lock: a caller that gives up cancels
// a call still waiting, so the GUI thread skips it; a call already running is waited for, as
// it may use what the caller holds.
struct TQueuedGuiBridge::TCall {
    enum class TState : std::uint8_t { Waiting, Running, Done, Cancelled };

    std::function<void()> call;
    TState state = TState::Waiting;
    std::condition_variable finished;
};

TQueuedGuiBridge::TQueuedGuiBridge(std::function<void()> AWake)
    : FGuiThread(std::this_thread::get_id()), FWake(std::move(AWake))
{
}

void TQueuedGuiBridge::Push(std::shared_ptr<TCall> ACall)
{
    {
        std::lock_guard lock(FLock);
        FCalls.push_back(std::move(ACall));
    }
    if (FWake)
        FWake();
}

void TQueuedGuiBridge::post(std::function<void()> ACall)
{
    auto call = std::make_shared<TCall>();
    call->call = std::move(ACall);
    Push(std::move(call));
}

bool TQueuedGuiBridge::runSync(std::function<void()> ACall, std::stop_token AStop)
{
    using TState = TCall::TState;
    if (AStop.stop_requested())
        return false;
    if (std::this_thread::get_id() == FGuiThread) {
        ACall();
        return true;
    }
    auto call = std::make_shared<TCall>();
    call->call = std::move(ACall);
    Push(call);
    // The callback takes the lock, so the wake-up cannot fall between the waiter's look at the
    // token and its wait. It is in place before the lock is taken and gone after the lock is let
    // go: a stop that came already runs it here at once, and one running on the stopping thread
    // is never waited for by a holder of the lock it needs.
    std::stop_callback onStop(AStop, [&] {
        std::lock_guard wake(FLock);
        call->finished.notify_all();
    });
    std::unique_lock lock(FLock);
    call->finished.wait(lock, [&] {
        return call->state == TState::Done || (call->state == TState::Waiting && AStop.stop_requested());
    });
    if (call->state == TState::Done)
        return true;
    call->state = TState::Cancelled;
    return false;
}

std::size_t TQueuedGuiBridge::ProcessPending()
{
    using TState = TCall::TState;
    std::deque<std::shared_ptr<TCall>> calls;
    {
        std::lock_guard lock(FLock);
        calls.swap(FCalls);
    }
    std::size_t count = 0;
    std::exception_ptr firstError;
    for (const auto &call : calls) {
        {
            std::lock_guard lock(FLock);
            if (call->state == TState::Cancelled)
                continue;
            call->state = TState::Running;
        }
        try {
            call->call();
        } catch (...) {
            // The other calls and their waiters must not be left behind by one that fails.
            if (!firstError)
                firstError = std::current_exception();
        }
        ++count;
        std::lock_guard lock(FLock);
        call->state = TState::Done;
        call->finished.notify_all();
    }
    if (firstError)
        std::rethrow_exception(firstError);
    return count;
}

TLargeStackThread::~TLargeStackThread()
{
    Join();
}

void *TLargeStackThread::Run(void *AThis)
{
    static_cast<TLargeStackThread *>(AThis)->FBody();
    return nullptr;
}

void TLargeStackThread::Start(std::function<void()> ABody, std::size_t AStackSize)
{
    if (FJoinable)
        throw std::logic_error("The thread was started already");
    FBody = std::move(ABody);
    pthread_attr_t attributes;
    if (const int rc = pthread_attr_init(&attributes); rc != 0)
        throw std::system_error(rc, std::generic_category(), "pthread_attr_init");
    int rc = pthread_attr_setstacksize(&attributes, AStackSize);
    if (rc == 0)
        rc = pthread_create(&FHandle, &attributes, &Run, this);
    pthread_attr_destroy(&attributes);
    if (rc != 0)
        throw std::system_error(rc, std::generic_category(), "pthread_create");
    FJoinable = true;
}

void TLargeStackThread::Join()
{
    if (!FJoinable)
        return;
    pthread_join(FHandle, nullptr);
    FJoinable = false;
}

} // namespace ci
