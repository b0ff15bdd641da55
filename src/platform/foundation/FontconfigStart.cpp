#include "FontconfigStart.h"

#include "Background.h"
#include "SerialWorker.h"

#include <QCoreApplication>
#include <condition_variable>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <mutex>

namespace FontconfigStart {

namespace {
struct Start
{
    std::mutex mutex;
    std::condition_variable finished;
    bool begun = false;
    bool done = false;
    // The start's thread, which then runs what waits for the start. Joined
    // with the application object once it ran jobs that use it, else at exit.
    std::unique_ptr<SerialWorker> thread;
    bool finishesWithApplication = false;
    bool threadFinished = false;
};

Start &start()
{
    static Start state;
    return state;
}

void run()
{
    FcInit();
    Start &state = start();
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        state.done = true;
    }
    state.finished.notify_all();
}

void finishWithApplication()
{
    Start &state = start();
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        state.threadFinished = true;
    }
    state.thread->finish();
}
} // namespace

void begin()
{
    Start &state = start();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.begun)
        return;
    state.begun = true;
    // A thread of its own starts sooner than the pool's first one.
    state.thread = std::make_unique<SerialWorker>();
    state.thread->post(run);
}

void ensure()
{
    Start &state = start();
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.begun) {
        state.begun = true;
        lock.unlock();
        run();
        return;
    }
    state.finished.wait(lock, [&state] { return state.done; });
}

void thenRun(std::function<void()> job)
{
    Start &state = start();
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        if (state.thread && !state.threadFinished) {
            // Jobs here use the application object: they end before it goes,
            // as the pool's do.
            if (!state.finishesWithApplication && QCoreApplication::instance()) {
                state.finishesWithApplication = true;
                qAddPostRoutine(finishWithApplication);
            }
            state.thread->post(std::move(job));
            return;
        }
    }
    Background::run([job = std::move(job)] {
        ensure();
        job();
    });
}

} // namespace FontconfigStart
