/*
 * Keeps the shared download manager, created on first use, and resets its queue on request.
 */
#include "HVFileDownManager.h"

#include <QCoreApplication>

HVFileDownManager *HVFileDownManager::sharedFileDownManager()
{
    // Thread-safe one-time creation; the instance lives on the main thread.
    static HVFileDownManager *manager = [] {
        auto *m = new HVFileDownManager();
        if (QCoreApplication::instance())
            m->moveToThread(QCoreApplication::instance()->thread());
        return m;
    }();
    return manager;
}

void HVFileDownManager::removeDownTask()
{
    for (const QPointer<HVDownTask> &task : std::as_const(m_fileList)) {
        // The search ends at the first downloading task; with none found, m_canStartNext keeps its
        // value.
        if (task && task->status() == HVDownTask::Downloading) {
            task->setStatus(HVDownTask::Waiting);
            m_canStartNext = true;
            break;
        }
    }
    // Dropped tasks stay in m_fileList, so the screens still list them.
    m_waiting.clear();
    m_unfinished = 0;
}
