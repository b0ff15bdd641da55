/*
 * Creates one shared object on first use, moves it to the application's thread, and counts pause
 * and queue-removal calls.
 */
#include "HVDownServe.h"

#include <QCoreApplication>

HVDownServe *HVDownServe::sharedDownServe()
{
    static HVDownServe *serve = [] {
        auto *s = new HVDownServe();
        if (QCoreApplication::instance())
            s->moveToThread(QCoreApplication::instance()->thread());
        return s;
    }();
    return serve;
}

void HVDownServe::pause()
{
    ++m_pauses;
}

void HVDownServe::removeDownloadQueue()
{
    ++m_removes;
}
