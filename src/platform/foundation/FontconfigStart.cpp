#include "FontconfigStart.h"

#include "SerialWorker.h"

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
    // Joined at exit, its one job long done.
    std::unique_ptr<SerialWorker> thread;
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

} // namespace FontconfigStart
