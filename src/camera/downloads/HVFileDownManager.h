#pragma once

#include "HVDownTask.h"

#include <QList>
#include <QObject>
#include <QPointer>

// The one download manager: the task list the download screens show and the
// queue of tasks waiting to start. Main thread only.
class HVFileDownManager : public QObject
{
    Q_OBJECT
public:
    static HVFileDownManager *sharedFileDownManager();

    QList<QPointer<HVDownTask>> &fileList() { return m_fileList; }
    QList<QPointer<HVDownTask>> &waitingQueue() { return m_waiting; }
    int unfinishedCount() const { return m_unfinished; }
    void setUnfinishedCount(int count) { m_unfinished = count; }
    bool canStartNext() const { return m_canStartNext; }

    // Stops the running download (back to waiting) and forgets the queue.
    void removeDownTask();

private:
    HVFileDownManager() = default;
    QList<QPointer<HVDownTask>> m_fileList;
    QList<QPointer<HVDownTask>> m_waiting;
    int m_unfinished = 0;
    bool m_canStartNext = true;
};
