/*
 * Runs a function on a new POSIX thread whose stack size the caller chooses, and blocks until that
 * thread ends. The function and any exception it throws travel through a Job on the caller's
 * stack. This is sound because the caller joins the thread before the Job goes out of scope. A
 * caught exception is rethrown on the calling thread after the join.
 */
#include "PasParser.Thread.h"

#include <pthread.h>

#include <exception>
#include <system_error>

namespace pas {
namespace {

// Links the two threads: fn points at the caller's function, and error receives an exception that
// escapes it. RunJob fills error, and only after the join does the caller read it.
struct Job {
    const std::function<void()> *fn;
    std::exception_ptr error;
};

void *RunJob(void *arg)
{
    auto *job = static_cast<Job *>(arg);
    try {
        (*job->fn)();
    } catch (...) {
        // An exception may not leave a thread's start routine, so it is stored here for the caller
        // to rethrow.
        job->error = std::current_exception();
    }
    return nullptr;
}

} // namespace

void RunWithLargeStack(const std::function<void()> &fn, std::size_t stackSize)
{
    Job job{&fn, nullptr};
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr); rc != 0)
        throw std::system_error(rc, std::generic_category(), "pthread_attr_init");
    // Destroys the attributes on every exit from this function, including the three throws below.
    struct AttrGuard {
        pthread_attr_t *a;
        ~AttrGuard() { pthread_attr_destroy(a); }
    } guard{&attr};
    if (int rc = pthread_attr_setstacksize(&attr, stackSize); rc != 0)
        throw std::system_error(rc, std::generic_category(), "pthread_attr_setstacksize");
    pthread_t thread;
    if (int rc = pthread_create(&thread, &attr, &RunJob, &job); rc != 0)
        throw std::system_error(rc, std::generic_category(), "pthread_create");
    // Waiting here keeps job and fn alive for the whole run of the thread.
    pthread_join(thread, nullptr);
    if (job.error)
        std::rethrow_exception(job.error);
}

} // namespace pas
