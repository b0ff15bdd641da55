/*
 * A boolean gate and a list of deferred calls: while the gate is held, run() appends to the list,
 * and release(), called directly or by the timer hold() starts, empties it in order.
 */
#include "FirstFrame.h"

#include "Clock.h"
#include "MainThread.h"

#include <QCoreApplication>
#include <QPointer>
#include <vector>

namespace FirstFrame {
namespace {

struct Waiting
{
    QPointer<QObject> context;
    std::function<void()> work;
};

bool g_held = false;
std::vector<Waiting> &waiting()
{
    static std::vector<Waiting> list;
    return list;
}

} // namespace

void hold(int fallbackMs)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    if (g_held)
        return;
    g_held = true;
    Clock::singleShot(fallbackMs, QCoreApplication::instance(), [] { release(); });
}

void release()
{
    ZORVIK_ASSERT_MAIN_THREAD();
    if (!g_held)
        return;
    g_held = false;
    // Work may hand in more work: it runs at once now that the gate is open.
    std::vector<Waiting> list;
    // Swapped out before the loop: if an item calls hold() and then run(), the new work goes into
    // the emptied list and waits for the next release().
    list.swap(waiting());
    for (Waiting &w : list) {
        if (w.context)
            w.work();
    }
}

bool isHeld()
{
    return g_held;
}

void run(QObject *context, std::function<void()> work)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    if (!g_held) {
        work();
        return;
    }
    waiting().push_back({context, std::move(work)});
}

} // namespace FirstFrame
